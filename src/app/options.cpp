#include "app/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

StartChoice startChoice = askAtStart;
const char* displayName = nullptr;
const char* geometry = nullptr;

namespace {
const char usage[] =
    "Usage: taravelle [--fullscreen | --window] [toolkit options]\n"
    "       taravelle --help | --version\n"
    "\n"
    "A cube with six coloured faces turning about three axes, drawn with\n"
    "OpenGL. At start it asks whether to run full screen (640x480, 16 bits\n"
    "per pixel) or in a 350x350 window.\n"
    "\n"
    "Keys:\n"
    "  Escape  quit (exit status 1)\n"
    "  1       antialiasing on/off\n"
    "  2       wireframe on/off\n"
    "\n"
    "Options:\n"
    "  --fullscreen      start full screen without asking\n"
    "  --window          start in a window without asking\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Toolkit options:\n"
    "  -display NAME     the X display to use (default: $DISPLAY)\n"
    "  -geometry WxH+X+Y size and position of the window (default: 350x350+100+100)\n"
    "  -iconic           start with the window iconified\n"
    "  -direct, -indirect  ask for a direct or an indirect GL context\n"
    "  -sync             synchronous X calls, for debugging\n"
    "  -gldebug          report GL errors after each frame\n"
    "\n"
    "Environment:\n"
    "  DISPLAY           the X display, unless -display is given\n"
    "  GLUT_FPS          print the frame rate every N milliseconds (e.g. 5000)\n"
    "  vblank_mode       Mesa: 0 draws as fast as possible, 1 or more waits\n"
    "                    for vertical sync\n";

bool is(const char* arg, const char* name)
{
    return std::strcmp(arg, name) == 0;
}
} // namespace

void readCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (is(argv[i], "--help")) {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        if (is(argv[i], "--version")) {
            std::printf("taravelle %s\n", TARAVELLE_VERSION);
            std::exit(0);
        }
        // The toolkit's options that take a value: the value is not ours.
        if ((is(argv[i], "-display") || is(argv[i], "-geometry")) && i + 1 < argc) {
            (is(argv[i], "-display") ? displayName : geometry) = argv[i + 1];
            ++i;
        }
    }
}

namespace {
// Reads a run of digits as a count; false when there is none.
bool readCount(const char** text, unsigned long* count)
{
    const char* p = *text;
    *count = 0;
    while (*p >= '0' && *p <= '9' && *count < 100000)
        *count = *count * 10 + static_cast<unsigned long>(*p++ - '0');
    const bool any = p != *text;
    *text = p;
    return any;
}
} // namespace

bool geometryGivesSize(const char* value)
{
    if (value == nullptr)
        return false;
    if (*value == '=')
        ++value;
    unsigned long width = 0, height = 0;
    if (!readCount(&value, &width) || (*value != 'x' && *value != 'X'))
        return false;
    ++value;
    return readCount(&value, &height) && width > 0 && height > 0;
}

void readOwnOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (is(argv[i], "--fullscreen")) {
            startChoice = fullScreenAtStart;
        } else if (is(argv[i], "--window")) {
            startChoice = windowAtStart;
        } else {
            std::fprintf(stderr, "taravelle: unknown argument '%s'; try 'taravelle --help'\n",
                         argv[i]);
            std::exit(2);
        }
    }
}
