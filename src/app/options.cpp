#include "app/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/window.h"

StartChoice startChoice = askAtStart;
const char* displayName = nullptr;
const char* geometry = nullptr;

namespace {
const unsigned long largestWindow = 32767; // pixels: X11 sizes are 16-bit, signed

char filledGeometry[64]; // -geometry as handed to the toolkit, when filled in

bool is(const char* arg, const char* name)
{
    return std::strcmp(arg, name) == 0;
}

// Writes the --help or --version text and exits; a text that cannot be
// written is an error, as with GNU tools.
[[noreturn]] void answerWith(const char* text)
{
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "taravelle: write error: %s\n", std::strerror(errno));
        std::exit(1);
    }
    std::exit(0);
}

// A one-line message, exit status 2.
[[noreturn]] void refuse(const char* what, const char* arg, const char* why)
{
    std::fprintf(stderr, "taravelle: %s%s%s\n", what, arg, why);
    std::exit(2);
}

// The toolkit's options that take no value.
bool isToolkitFlag(const char* arg)
{
    const char* const flags[] = {"-iconic", "-direct", "-indirect", "-sync", "-gldebug"};
    for (const char* flag : flags) {
        if (is(arg, flag))
            return true;
    }
    return false;
}
} // namespace

void readCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (asksForHelp(argv[i]))
            answerWith(usageText);
        if (is(argv[i], "--version")) {
            char text[64];
            std::snprintf(text, sizeof text, "taravelle %s\n", TARAVELLE_VERSION);
            answerWith(text);
        }
        // The toolkit's options that take a value: the value is not ours.
        if (is(argv[i], "-display") || is(argv[i], "-geometry")) {
            if (i + 1 >= argc)
                refuse("", argv[i], " needs a value; try 'taravelle --help'");
            if (is(argv[i], "-display")) // "" is $DISPLAY, for Xlib as for us
                displayName = *argv[i + 1] != '\0' ? argv[i + 1] : nullptr;
            if (is(argv[i], "-geometry")) {
                const WindowGeometry g = readGeometry(argv[i + 1]);
                if (g.sized && (g.width > largestWindow || g.height > largestWindow)) {
                    char why[64];
                    std::snprintf(why, sizeof why, ": a window can be at most %lux%lu pixels",
                                  largestWindow, largestWindow);
                    refuse("-geometry ", argv[i + 1], why);
                }
                geometry = argv[i + 1];
                argv[i + 1] = const_cast<char*>(
                    geometryForToolkit(geometry, filledGeometry, sizeof filledGeometry));
            }
            ++i;
            continue;
        }
        if (is(argv[i], "--fullscreen") || is(argv[i], "--window")) {
            const StartChoice choice = is(argv[i], "--window") ? windowAtStart : fullScreenAtStart;
            if (startChoice != askAtStart && startChoice != choice)
                refuse("", "--fullscreen and --window",
                       " cannot go together; try 'taravelle --help'");
            startChoice = choice;
        } else if (!isToolkitFlag(argv[i]))
            refuse("unknown argument '", argv[i], "'; try 'taravelle --help'");
    }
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
    bool hasWidth = false, hasHeight = false;
    if (!isSign(*p) && *p != 'x' && *p != 'X') {
        if (!readCount(&p, &width))
            return g;
        hasWidth = true;
    }
    if (*p == 'x' || *p == 'X') {
        ++p;
        if (!readCount(&p, &height))
            return g;
        hasHeight = true;
    }
    // Each offset: a sign, then a number that may carry a sign of its own
    // ("+-5" is 5 to the left of the left edge).
    const char* offsets = p;
    if (isSign(*p)) {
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
    g.sized = hasWidth && hasHeight && width > 0 && height > 0;
    g.width = g.sized ? width : 0;
    g.height = g.sized ? height : 0;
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

void refuseWindowsTheDriverCannotDraw()
{
    const WindowGeometry g = readGeometry(geometry);
    char limit[32] = "";
    if (g.sized && !driverDrawsWindowOf(static_cast<int>(g.width), static_cast<int>(g.height),
                                        limit, sizeof limit)) {
        char why[64];
        std::snprintf(why, sizeof why, ": the GL driver draws at most %s pixels", limit);
        refuse("-geometry ", geometry, why);
    }
}
