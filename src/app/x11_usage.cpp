// --help on X11: the toolkit options and environment of the X11 build.
#include "app/usage.h"

#include <cstring>

// Holds the X11 build's help as one string and recognises the argument that asks for it; nothing
// is printed here. The adjacent literals join into a single text, so each line carries its own
// newline. The three key lines repeat the usage strings of keyCommands in input/keys.h, so a
// change to a key's wording belongs in both.
const char usageText[] =
    "Usage: taravelle [--fullscreen | --window] [toolkit options]\n"
    "       taravelle --help | --version\n"
    "\n"
    "A cube with six coloured faces turning about three axes, drawn with\n"
    "OpenGL. At start it asks whether to run full screen (640x480, at the\n"
    "depth the X server already runs at) or in a 350x350 window.\n"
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

// Judges one argument by itself; arg must be a terminated string, never null, since strcmp reads
// it unchecked.
bool asksForHelp(const char* arg)
{
    // Zero means equal over the whole length, case included: "--help" matches, "-help" and
    // "--helpme" do not.
    return std::strcmp(arg, "--help") == 0;
}
