// The command line read, the -geometry reader and what it hands the
// toolkit, without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/usage.h"
#include "input/keys.h"

namespace {
// Checks the command line parser, the geometry reader and the usage text by running tables of
// cases through parameterised tests, with a few single tests beside them. A row holds an input and
// the result expected of it, and a test body builds the arguments, makes the call and compares.
// Parsing is checked first as a pure read that yields an outcome and options, then as the step
// that rewrites argc and argv before the toolkit sees them. Comparisons of plain pointers are
// deliberate where a value must be passed on as the same string, and text comparisons are used
// where new text is built.
struct CommandLineCase {
    const char* name;
    std::vector<const char*> args; // after the program's name
    CommandLine::Outcome outcome;
    // Compared only when the line is not refused, as are the display, the geometry and its index,
    // so what a refused row holds in them has no effect.
    StartChoice start;
    const char* displayName; // nullptr: none
    const char* geometry;    // nullptr: none
    // Index of the -geometry value in argv, counted with the program's name at 0. For --window
    // -geometry 200x100-0+5 the value is argument 3. It is 0 when no geometry is given, which
    // can't clash with a real value because index 0 is the program's name.
    int geometryAt;
    const char* message; // the whole refusal line, when refused
};

// Turns a C string into something EXPECT_EQ compares by content, and makes a null pointer
// printable. Null becomes "(null)" while an empty string stays empty, so the two still count as
// different: the row with an empty -display passes only if the parser reports null.
std::string text(const char* s)
{
    return s != nullptr ? s : "(null)";
}

// The fixture adds nothing of its own. It ties the test body to the table below, so a new row
// there is a new test without further code.
class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsWhatItAsks)
{
    const CommandLineCase& c = GetParam();
    std::vector<const char*> argv = {"taravelle"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // A real argv ends in a null pointer that argc doesn't count. The array gets the same ending
    // here, and the next call therefore passes the size less one.
    argv.push_back(nullptr);
    const CommandLine line = parseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
    EXPECT_EQ(line.outcome, c.outcome);
    if (c.outcome == CommandLine::refused) {
        // The refusal comes in three pieces, and the row holds the joined line. Comparing the
        // whole catches a missing space or quote at the seams, which checking the pieces one by
        // one could miss.
        EXPECT_EQ(std::string("taravelle: ") + line.before + line.argument + line.after, c.message);
        // The options of a refused line are not checked, so the parser is free to leave them in
        // whatever state it had reached.
        return;
    }
    EXPECT_EQ(line.options.start, c.start);
    EXPECT_EQ(text(line.options.displayName), text(c.displayName));
    EXPECT_EQ(text(line.options.geometry), text(c.geometry));
    EXPECT_EQ(line.geometryAt, c.geometryAt);
    if (c.geometryAt > 0) {
        // Both sides are char pointers, so EXPECT_EQ compares addresses and not text. The options
        // must point into argv itself, at the index the parser reported. Rows without a geometry
        // skip this, since their index is 0.
        EXPECT_EQ(line.options.geometry, argv[static_cast<std::size_t>(c.geometryAt)])
            << "the value itself, not a copy";
    }
}

// Short names for the values that recur in the table, to keep its rows readable.
const auto ask = StartChoice::ask;
const auto start = CommandLine::start;
const auto refused = CommandLine::refused;

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, start, ask, nullptr, nullptr, 0, ""},
        CommandLineCase{"FullScreen",
                        {"--fullscreen"},
                        start,
                        StartChoice::fullScreen,
                        nullptr,
                        nullptr,
                        0,
                        ""},
        CommandLineCase{
            "Window", {"--window"}, start, StartChoice::window, nullptr, nullptr, 0, ""},
        CommandLineCase{"WindowTwice",
                        {"--window", "--window"},
                        start,
                        StartChoice::window,
                        nullptr,
                        nullptr,
                        0,
                        ""},
        CommandLineCase{"FullScreenAndWindow",
                        {"--fullscreen", "-iconic", "--window"},
                        refused,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        "taravelle: --fullscreen and --window cannot go together; try 'taravelle "
                        "--help'"},
        CommandLineCase{"Display", {"-display", ":3"}, start, ask, ":3", nullptr, 0, ""},
        CommandLineCase{
            "EmptyDisplayIsTheVariable", {"-display", ""}, start, ask, nullptr, nullptr, 0, ""},
        CommandLineCase{"LastDisplayCounts",
                        {"-display", ":3", "-display", ":4"},
                        start,
                        ask,
                        ":4",
                        nullptr,
                        0,
                        ""},
        CommandLineCase{
            "ValueIsNeverAnOption", {"-display", "--help"}, start, ask, "--help", nullptr, 0, ""},
        CommandLineCase{"Geometry",
                        {"--window", "-geometry", "200x100-0+5"},
                        start,
                        StartChoice::window,
                        nullptr,
                        "200x100-0+5",
                        3,
                        ""},
        CommandLineCase{"LargestWindow",
                        {"-geometry", "32767x32767"},
                        start,
                        ask,
                        nullptr,
                        "32767x32767",
                        2,
                        ""},
        CommandLineCase{"WiderThanX11",
                        {"-geometry", "32768x1"},
                        refused,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        "taravelle: -geometry 32768x1: a window can be at most 32767x32767 pixels"},
        CommandLineCase{"TallerThanX11",
                        {"-geometry", "1x32768"},
                        refused,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        "taravelle: -geometry 1x32768: a window can be at most 32767x32767 pixels"},
        CommandLineCase{"SmallestWindow", {"-geometry", "1x1"}, start, ask, nullptr, "1x1", 2, ""},
        CommandLineCase{"OffsetsOnly", {"-geometry", "-0-0"}, start, ask, nullptr, "-0-0", 2, ""},
        CommandLineCase{"GeometryUnreadable",
                        {"-geometry", "800\u00d7600"},
                        refused,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        "taravelle: -geometry '800\u00d7600': give WxH, +X+Y or WxH+X+Y; try "
                        "'taravelle --help'"},
        CommandLineCase{"GeometryEmpty",
                        {"-geometry", ""},
                        refused,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        "taravelle: -geometry '': give WxH, +X+Y or WxH+X+Y; try 'taravelle "
                        "--help'"},
        CommandLineCase{"GeometryZeroSize",
                        {"--window", "-geometry", "0x0"},
                        refused,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        "taravelle: -geometry '0x0': give WxH, +X+Y or WxH+X+Y; try 'taravelle "
                        "--help'"},
        CommandLineCase{"EveryToolkitFlag",
                        {"-iconic", "-direct", "-indirect", "-sync", "-gldebug"},
                        start,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        ""},
        CommandLineCase{"DisplayWithoutValue",
                        {"--window", "-display"},
                        refused,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        "taravelle: -display needs a value; try 'taravelle --help'"},
        CommandLineCase{"GeometryWithoutValue",
                        {"-geometry"},
                        refused,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        "taravelle: -geometry needs a value; try 'taravelle --help'"},
        CommandLineCase{"Unknown",
                        {"--bogus"},
                        refused,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        "taravelle: unknown argument '--bogus'; try 'taravelle --help'"},
        CommandLineCase{"ToolkitFlagWithAValue",
                        {"-iconic", "yes"},
                        refused,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        "taravelle: unknown argument 'yes'; try 'taravelle --help'"},
        CommandLineCase{"UnknownBeforeHelp",
                        {"--bogus", "--help"},
                        refused,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        "taravelle: unknown argument '--bogus'; try 'taravelle --help'"},
        CommandLineCase{"HelpBeforeUnknown",
                        {"--help", "--bogus"},
                        CommandLine::help,
                        ask,
                        nullptr,
                        nullptr,
                        0,
                        ""},
        CommandLineCase{"HelpAfterToolkitOptions",
                        {"-display", ":1", "-sync", "--help"},
                        CommandLine::help,
                        ask,
                        ":1",
                        nullptr,
                        0,
                        ""},
        CommandLineCase{"Version",
                        {"--window", "--version"},
                        CommandLine::version,
                        StartChoice::window,
                        nullptr,
                        nullptr,
                        0,
                        ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What the toolkit is handed: -geometry filled in, every other argument as
// it was.
// -indirect is noted for the display's check, unless -direct comes with it
// (the toolkit refuses the two together) or it is another option's value.
struct IndirectCase {
    const char* name;
    std::vector<const char*> args;
    // What the parsed options must say. It is false both when -indirect is absent and when -direct
    // cancels it.
    bool indirect;
};

class IndirectOptionTest : public ::testing::TestWithParam<IndirectCase> {};

// No row here is refused, not even -direct with -indirect: the parser leaves that clash to the
// toolkit and merely doesn't note the request.
TEST_P(IndirectOptionTest, NotedOnlyAlone)
{
    std::vector<const char*> argv = {"taravelle"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    argv.push_back(nullptr);
    const CommandLine line = parseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
    EXPECT_EQ(line.outcome, CommandLine::start);
    EXPECT_EQ(line.options.indirect, GetParam().indirect);
}

// The two flags are tried in both orders, because a parser that only looked at what came before
// would pass one and fail the other. In -display -indirect the second word is the display's name,
// so nothing is noted.
INSTANTIATE_TEST_SUITE_P(
    Lines, IndirectOptionTest,
    ::testing::Values(IndirectCase{"None", {}, false},
                      IndirectCase{"Indirect", {"--window", "-indirect"}, true},
                      IndirectCase{"DirectFirst", {"-direct", "-indirect"}, false},
                      IndirectCase{"DirectAfter", {"-indirect", "-direct"}, false},
                      IndirectCase{"DisplayNamedSo", {"-display", "-indirect"}, false},
                      IndirectCase{"Direct", {"-direct"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole path for a geometry without a size: "-0-0" gives offsets only, so the toolkit gets the
// default 350x350 put in front, while the options keep the value the user typed. The argument
// count must not change, since one argument is replaced and none added.
TEST(ReadCommandLineTest, HandsTheToolkitTheGeometryFilledIn)
{
    // Writable arrays and not literals, because argv holds plain char pointers. Each has its own
    // address, which lets the checks below tell a slot left alone from one given equal text.
    char program[] = "taravelle", window[] = "--window", option[] = "-geometry", value[] = "-0-0",
         flag[] = "-sync";
    char* argv[] = {program, window, option, value, flag, nullptr};
    int argc = 5;
    const Options options = readCommandLine(&argc, argv);
    EXPECT_EQ(argc, 5);
    EXPECT_EQ(options.start, StartChoice::window);
    EXPECT_EQ(options.geometry, value) << "the value as given";
    // Compared as text, since this slot is expected to hold newly built text. The other slots are
    // compared as pointers and must not have been touched.
    EXPECT_STREQ(argv[3], "350x350-0-0");
    EXPECT_EQ(argv[0], program);
    EXPECT_EQ(argv[1], window);
    EXPECT_EQ(argv[2], option);
    EXPECT_EQ(argv[4], flag);
}

// -display "" is the default display: no -display reaches the toolkit, so
// Windows' says nothing of it; any other value reaches it as given.
struct DisplayArgumentsCase {
    const char* name;
    std::vector<const char*> args;   // after the program's name
    // The arguments expected to remain, in order, without the program's name.
    std::vector<const char*> handed; // after it, to the toolkit
};

class DisplayArgumentsTest : public ::testing::TestWithParam<DisplayArgumentsCase> {};

// Lets readCommandLine edit argv in place and then reads back what is left of it, by the count it
// has updated.
TEST_P(DisplayArgumentsTest, HandsTheToolkitNoEmptyDisplay)
{
    const DisplayArgumentsCase& c = GetParam();
    std::vector<std::string> storage = {"taravelle"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers are taken only once storage is complete. Adding a string later could move the
    // others and leave argv pointing at freed memory.
    for (std::string& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    readCommandLine(&argc, argv.data());
    std::vector<std::string> handed;
    // Starts at 1 to pass over the program's name, which the expected list leaves out.
    for (int i = 1; i < argc; ++i)
        handed.push_back(argv[static_cast<std::size_t>(i)]);
    EXPECT_EQ(handed, std::vector<std::string>(c.handed.begin(), c.handed.end()));
    // When arguments are removed the closing null must move down with them. With an empty -display
    // among others, argc goes from 7 to 5 and argv[5] must be null.
    EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr);
}

// The last -display decides for all of them. When it is empty each -display goes along with its
// value, even an earlier ":3", for leaving that one would open the wrong display. When the last
// one names a display nothing is removed, and an earlier empty one stays because the later value
// overrides it. In -display -display the second word is a value, so the pair is kept.
INSTANTIATE_TEST_SUITE_P(
    Lines, DisplayArgumentsTest,
    ::testing::Values(
        DisplayArgumentsCase{"Empty", {"-display", ""}, {}},
        DisplayArgumentsCase{"EmptyAmongOthers",
                             {"-sync", "-display", "", "--window", "-geometry", "9x9+1+1"},
                             {"-sync", "--window", "-geometry", "9x9+1+1"}},
        DisplayArgumentsCase{"EmptyLast", {"-display", ":3", "-display", ""}, {}},
        DisplayArgumentsCase{
            "EmptyFirst", {"-display", "", "-display", ":3"}, {"-display", "", "-display", ":3"}},
        DisplayArgumentsCase{"Named", {"-display", ":3"}, {"-display", ":3"}},
        DisplayArgumentsCase{
            "NamedLikeAnOption", {"-display", "-display"}, {"-display", "-display"}},
        DisplayArgumentsCase{"None", {"-iconic"}, {"-iconic"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    const char* value;
    // readable says the value as a whole makes sense, sized that it also gives a width and height.
    // Offsets alone are readable but not sized.
    bool readable, sized;
    // Both are 0 unless the value is sized, and a value that can't be read leaves no half result:
    // "200x" gives width 0, not 200.
    unsigned long width, height;
    // The tail of the value from its first offset sign on, or an empty string when there is none.
    // It is never expected to be null, not even for a null value, and EXPECT_STREQ would tell the
    // two apart.
    const char* offsets;
};

class GeometryReadTest : public ::testing::TestWithParam<ReadCase> {};

// Checks the reader alone. It doesn't apply the 32767 limit: 99999x99999 reads well here, while
// the command line refuses a size beyond the limit as a separate step.
TEST_P(GeometryReadTest, ReadsAsTheToolkitDoes)
{
    const ReadCase& c = GetParam();
    const WindowGeometry g = readGeometry(c.value);
    EXPECT_EQ(g.readable, c.readable);
    EXPECT_EQ(g.sized, c.sized);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_STREQ(g.offsets, c.offsets);
}

// A leading "=" is skipped, and x may be a capital. Offsets come in pairs, so "+10" alone is
// unreadable. In "+-5--5" the first sign of each offset names the edge and the second belongs to
// the number. A zero in either dimension makes the whole value unreadable, even with good offsets
// behind it. A very long number stops taking digits instead of overflowing: 12345678901234567890
// is read as 1234567, which is still far over the window limit and so can't wrap round to a size
// that looks valid.
INSTANTIATE_TEST_SUITE_P(
    Values, GeometryReadTest,
    ::testing::Values(
        ReadCase{"SizeAndOffsets", "350x350+100+100", true, true, 350, 350, "+100+100"},
        ReadCase{"LeadingEquals", "=200x150", true, true, 200, 150, ""},
        ReadCase{"CapitalX", "200X150-0-0", true, true, 200, 150, "-0-0"},
        ReadCase{"FromTheRightAndBottom", "-0-0", true, false, 0, 0, "-0-0"},
        ReadCase{"MixedSigns", "+20-30", true, false, 0, 0, "+20-30"},
        ReadCase{"SmallestSize", "1x1", true, true, 1, 1, ""},
        ReadCase{"EqualsAndOffsets", "=+5+5", true, false, 0, 0, "+5+5"},
        ReadCase{"SignedOffsets", "10x10+-5--5", true, true, 10, 10, "+-5--5"},
        ReadCase{"BeyondX11", "99999x99999", true, true, 99999, 99999, ""},
        ReadCase{"HugeCountsStopGrowing", "12345678901234567890x1", true, true, 1234567, 1, ""},
        ReadCase{"Garbage", "garbage", false, false, 0, 0, ""},
        ReadCase{"Empty", "", false, false, 0, 0, ""},
        ReadCase{"EqualsOnly", "=", false, false, 0, 0, ""},
        ReadCase{"XOnly", "x", false, false, 0, 0, ""},
        ReadCase{"MultiplicationSign", "800\u00d7600", false, false, 0, 0, ""},
        ReadCase{"WidthOnly", "200", false, false, 0, 0, ""},
        ReadCase{"NoHeightAfterX", "200x", false, false, 0, 0, ""},
        ReadCase{"NoWidthBeforeX", "x300", false, false, 0, 0, ""},
        ReadCase{"HeightOnlyWithOffsets", "x100+1+1", false, false, 0, 0, ""},
        ReadCase{"ZeroSize", "0x0+5+5", false, false, 0, 0, ""},
        ReadCase{"ZeroWidth", "0x1", false, false, 0, 0, ""},
        ReadCase{"ZeroHeight", "1x0", false, false, 0, 0, ""},
        ReadCase{"NegativeSize", "-1x-1", false, false, 0, 0, ""},
        ReadCase{"SignWithoutOffset", "800x600+", false, false, 0, 0, ""},
        ReadCase{"OneOffsetOnly", "+10", false, false, 0, 0, ""},
        ReadCase{"ThreeSigns", "+++5+5", false, false, 0, 0, ""},
        ReadCase{"TrailingText", "10x10+5+5px", false, false, 0, 0, ""},
        ReadCase{"None", nullptr, false, false, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ToolkitCase {
    const char* name;
    const char* value;
    const char* handed; // nullptr: the value itself, unchanged
};

class GeometryForToolkitTest : public ::testing::TestWithParam<ToolkitCase> {};

// The returned pointer tells which case applied: the value's own address when nothing had to
// change, the caller's buffer when a size was put in front. The caller must therefore keep both
// alive for as long as it uses the result.
TEST_P(GeometryForToolkitTest, FillsInTheDefaultSizeWhereNoneIsGiven)
{
    const ToolkitCase& c = GetParam();
    char buffer[64];
    const char* handed = geometryForToolkit(c.value, buffer, sizeof buffer);
    if (c.handed == nullptr) {
        EXPECT_EQ(handed, c.value) << "handed on as given";
    } else {
        EXPECT_EQ(handed, buffer);
        EXPECT_STREQ(handed, c.handed);
    }
}

// Only a readable value without a size is rewritten. "=+5+5" becomes "350x350+5+5", with the
// equals sign dropped because the size now comes first. Unreadable values such as "200" or
// "garbage" pass through unchanged, as does one that has a size already.
INSTANTIATE_TEST_SUITE_P(Values, GeometryForToolkitTest,
                         ::testing::Values(ToolkitCase{"FromTheRightAndBottom", "-0-0",
                                                       "350x350-0-0"},
                                           ToolkitCase{"FromTheRight", "-10+10", "350x350-10+10"},
                                           ToolkitCase{"FromTheBottom", "+20-30", "350x350+20-30"},
                                           ToolkitCase{"EqualsAndOffsets", "=+5+5", "350x350+5+5"},
                                           ToolkitCase{"WidthOnly", "200", nullptr},
                                           ToolkitCase{"ZeroSize", "=0x0+5+5", nullptr},
                                           ToolkitCase{"Sized", "500x400+10+20", nullptr},
                                           ToolkitCase{"Garbage", "garbage", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// The full text would be 7 characters of size, 22 of offsets and a closing null, 30 bytes against
// a buffer of 12. The value must then come back whole and not cut short, since a truncated offset
// would still read as a valid but different position.
TEST(GeometryForToolkitTest, ValueTooLongForTheBufferIsHandedOnAsGiven)
{
    char buffer[12];
    const char* value = "+1000000000-1000000000";
    EXPECT_EQ(geometryForToolkit(value, buffer, sizeof buffer), value);
}
// --help: the shared parts and the platform's pieces, each once and in
// their places, the keys as keys.h lists them.
std::string usage()
{
    char* text = nullptr;
    std::size_t size = 0;
    // A stream that writes into memory it allocates itself, so writeUsage can be tested through
    // the same FILE interface it uses for output.
    std::FILE* out = open_memstream(&text, &size);
    EXPECT_TRUE(writeUsage(out));
    // Closing comes before reading: text and size are only brought up to date by a flush or a
    // close. The buffer outlives the stream and belongs to the caller, hence the free once it has
    // been copied.
    std::fclose(out);
    std::string written(text, size);
    std::free(text);
    return written;
}

// Counts the places where part begins, moving on by one character each time, so overlapping
// matches count too. An empty part matches at every position and at the end, which gives the
// text's length plus one. A usage piece checked on its own therefore fails the "once" test if it
// is empty.
std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Rebuilds the expected help from the same pieces and key table that the program holds, so a
// changed wording needs no change here, but a changed order or heading does.
TEST(UsageTest, HoldsEveryPieceOnceInItsPlace)
{
    const std::string text = usage();
    const UsagePieces& p = platformUsage;
    std::string keys = "Keys:\n";
    for (const KeyCommand& command : keyCommands)
        keys += command.usage;
    // Pieces that must follow each other directly are joined into one part, so the search also
    // proves that nothing stands between them. The full screen notes sit inside such a part and
    // could be empty without upsetting the count.
    const std::string inOrder[] = {
        std::string("Usage: taravelle [--fullscreen | --window] [toolkit options]\n"
                    "       taravelle ") +
            p.synopsisHelp + " | --version\n\n",
        p.startQuestion,
        "\n" + keys + "\n" + p.fullScreenNotes + "Options:\n",
        p.helpOption,
        std::string("Toolkit options:\n") + p.displayOption + p.geometryOption + p.toolkitOptions +
            "\nEnvironment:\n" + p.environment,
    };
    // The end of the last part found. Each search starts there, so a part that stands before its
    // predecessor is not found and fails.
    std::size_t at = 0;
    for (const std::string& part : inOrder) {
        EXPECT_EQ(count(text, part), 1u) << part;
        const std::size_t found = text.find(part, at);
        // Stops the test at once, because adding to npos in the next step would wrap round and
        // make the later positions meaningless.
        ASSERT_NE(found, std::string::npos) << "in its place: " << part << "\nin:\n" << text;
        at = found + part.size();
    }
    EXPECT_EQ(at, text.size()) << "the environment ends it";
    // The trailing space picks out the option's own line. A second match would mean that another
    // piece, such as the list of toolkit options, describes -geometry as well.
    EXPECT_EQ(count(text, "-geometry "), 1u) << "one line for -geometry";
}

struct HelpSpellingCase {
    const char* arg;
    bool asks;
};

class HelpSpellingTest : public ::testing::TestWithParam<HelpSpellingCase> {};

// The match is exact: a shortened "--hel", a trailing "=" or a single dash doesn't ask for help.
// The argument is printed on failure to show which spelling went wrong.
TEST_P(HelpSpellingTest, AsksForHelpOnlyAsThePlatformSpellsIt)
{
    EXPECT_EQ(asksForHelp(GetParam().arg), GetParam().asks) << GetParam().arg;
}

// On X11, only --help: "/?" and "-?" are Windows' spellings.
INSTANTIATE_TEST_SUITE_P(
    X11, HelpSpellingTest,
    ::testing::Values(HelpSpellingCase{"--help", true}, HelpSpellingCase{"--hel", false},
                      HelpSpellingCase{"--help=", false}, HelpSpellingCase{"-help", false},
                      HelpSpellingCase{"/?", false}, HelpSpellingCase{"-?", false},
                      HelpSpellingCase{"", false}));
} // namespace
