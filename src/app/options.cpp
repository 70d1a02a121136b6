#include "app/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/display_mode.h"
#include "app/exit_status.h"
#include "app/usage.h"
#include "app/window.h"

namespace {
struct ToolkitOption {
    const char* name;
    bool takesValue; // the next argument is its value, whatever it looks like
};
// The toolkit's own options, as glutInit reads them.
const ToolkitOption toolkitOptions[] = {
    {"-display", true},   {"-geometry", true}, {"-iconic", false},  {"-direct", false},
    {"-indirect", false}, {"-sync", false},    {"-gldebug", false},
};

bool is(const char* arg, const char* name)
{
    return std::strcmp(arg, name) == 0;
}

const ToolkitOption* toolkitOption(const char* arg)
{
    for (const ToolkitOption& option : toolkitOptions) {
        if (is(arg, option.name))
            return &option;
    }
    return nullptr;
}

// Ends the reading with `before`, `argument` and `after` as its message.
CommandLine& refuse(CommandLine& line, const char* before, const char* argument, const char* after)
{
    line.outcome = CommandLine::refused;
    line.before = before;
    line.argument = argument;
    std::snprintf(line.after, sizeof line.after, "%s", after);
    return line;
}

// --fullscreen or --window; both at once cannot be.
bool choose(CommandLine& line, StartChoice choice)
{
    if (line.options.start != StartChoice::ask && line.options.start != choice) {
        refuse(line, "", "--fullscreen and --window",
               " cannot go together; try 'taravelle --help'");
        return false;
    }
    line.options.start = choice;
    return true;
}

// -geometry's value: one the toolkit cannot read, and sizes no X server
// makes, are refused before anything opens.
bool takeGeometry(CommandLine& line, const char* value, int at)
{
    const WindowGeometry g = readGeometry(value);
    if (!g.readable) {
        refuse(line, "-geometry '", value, "': give WxH, +X+Y or WxH+X+Y; try 'taravelle --help'");
        return false;
    }
    if (g.sized && (g.width > largestWindow || g.height > largestWindow)) {
        refuse(line, "-geometry ", value, "");
        std::snprintf(line.after, sizeof line.after, ": a window can be at most %lux%lu pixels",
                      largestWindow, largestWindow);
        return false;
    }
    line.options.geometry = value;
    line.geometryAt = at;
    return true;
}

// Ends after --help or --version; a text that cannot be written is an
// error, as with GNU tools.
[[noreturn]] void answered(bool written)
{
    if (!written) {
        std::fprintf(stderr, "taravelle: write error: %s\n", std::strerror(errno));
        endProgram(exitWriteError, nullptr);
    }
    endProgram(exitAnswered, nullptr);
}

// Takes every -display and its value out of a command line read without
// fault, for a last value of "": the default display, which Xlib takes ""
// for, while Windows' toolkit complains of it in two lines.
void dropDisplayOptions(int* argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const ToolkitOption* option = toolkitOption(argv[i]);
        const bool takesValue = option != nullptr && option->takesValue && i + 1 < *argc;
        if (takesValue && is(argv[i], "-display")) {
            ++i;
            continue;
        }
        argv[kept++] = argv[i];
        if (takesValue)
            argv[kept++] = argv[++i];
    }
    *argc = kept;
    argv[kept] = nullptr;
}

[[noreturn]] void refuseToStart(const char* before, const char* argument, const char* after)
{
    std::fprintf(stderr, "taravelle: %s%s%s\n", before, argument, after);
    endProgram(exitBadCommandLine, nullptr);
}
} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    bool direct = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (asksForHelp(arg)) {
            line.outcome = CommandLine::help;
            return line;
        }
        if (is(arg, "--version")) {
            line.outcome = CommandLine::version;
            return line;
        }
        if (is(arg, "--fullscreen") || is(arg, "--window")) {
            if (!choose(line, is(arg, "--window") ? StartChoice::window : StartChoice::fullScreen))
                return line;
            continue;
        }
        const ToolkitOption* option = toolkitOption(arg);
        if (option == nullptr)
            return refuse(line, "unknown argument '", arg, "'; try 'taravelle --help'");
        direct = direct || is(arg, "-direct");
        line.options.indirect = (line.options.indirect || is(arg, "-indirect")) && !direct;
        if (!option->takesValue)
            continue;
        if (i + 1 >= argc)
            return refuse(line, "", arg, " needs a value; try 'taravelle --help'");
        const char* value = argv[++i]; // the toolkit's, whatever it looks like
        if (is(arg, "-display"))       // "" is $DISPLAY, for Xlib as for us
            line.options.displayName = *value != '\0' ? value : nullptr;
        else if (!takeGeometry(line, value, i))
            return line;
    }
    return line;
}

Options readCommandLine(int* argc, char** argv)
{
    const CommandLine line = parseCommandLine(*argc, argv);
    switch (line.outcome) {
    case CommandLine::help:
        answered(writeUsage(stdout));
    case CommandLine::version: {
        char text[256];
        std::snprintf(text, sizeof text,
                      "taravelle %s\n%s\n"
                      "Licence zlib: free to use, change and redistribute; no warranty.\n",
                      TARAVELLE_VERSION, TARAVELLE_COPYRIGHT);
        answered(std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0);
    }
    case CommandLine::refused:
        refuseToStart(line.before, line.argument, line.after);
    case CommandLine::start:
        break;
    }
    static char filledGeometry[64]; // read by the toolkit with the rest of argv
    if (line.geometryAt > 0)
        argv[line.geometryAt] = const_cast<char*>(
            geometryForToolkit(line.options.geometry, filledGeometry, sizeof filledGeometry));
    if (line.options.displayName == nullptr)
        dropDisplayOptions(argc, argv);
    return line.options;
}

namespace {
// Reads a run of digits as a count; false when there is none. Counts stop
// growing past a million: anything that large is too large anyway.
bool readCount(const char** text, unsigned long* count)
{
    const char* p = *text;
    *count = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (*count < 1000000)
            *count = *count * 10 + static_cast<unsigned long>(*p - '0');
    }
    const bool any = p != *text;
    *text = p;
    return any;
}

bool isSign(char c)
{
    return c == '+' || c == '-';
}
} // namespace

WindowGeometry readGeometry(const char* value)
{
    WindowGeometry g;
    if (value == nullptr)
        return g;
    const char* p = value;
    if (*p == '=')
        ++p;
    unsigned long width = 0, height = 0, offset = 0;
    const bool hasSize = !isSign(*p);
    if (hasSize) {
        if (!readCount(&p, &width) || (*p != 'x' && *p != 'X'))
            return g;
        ++p;
        if (!readCount(&p, &height) || width == 0 || height == 0)
            return g;
    }
    // Each offset: a sign, then a number that may carry a sign of its own
    // ("+-5" is 5 to the left of the left edge).
    const char* offsets = p;
    if (isSign(*p) || !hasSize) {
        for (int i = 0; i < 2; ++i) {
            if (!isSign(*p++))
                return g;
            if (isSign(*p))
                ++p;
            if (!readCount(&p, &offset))
                return g;
        }
    }
    if (*p != '\0')
        return g;
    g.readable = true;
    g.sized = hasSize;
    g.width = width;
    g.height = height;
    g.offsets = offsets;
    return g;
}

const char* geometryForToolkit(const char* value, char* buffer, std::size_t size)
{
    const WindowGeometry g = readGeometry(value);
    if (!g.readable || g.sized)
        return value;
    const int n =
        std::snprintf(buffer, size, "%dx%d%s", defaultWindowSize, defaultWindowSize, g.offsets);
    return n > 0 && static_cast<std::size_t>(n) < size ? buffer : value;
}

void refuseWindowsTheDriverCannotDraw(const Options& options)
{
    const WindowGeometry g = readGeometry(options.geometry);
    char limit[32] = "";
    if (g.sized && !driverDrawsWindowOf(static_cast<int>(g.width), static_cast<int>(g.height),
                                        limit, sizeof limit)) {
        char why[sizeof limit + 48]; // the sentence around the limit fits whole
        std::snprintf(why, sizeof why, ": the GL driver draws at most %s pixels", limit);
        refuseToStart("-geometry ", options.geometry, why);
    }
}
