// --help on X11: the toolkit options and environment of the X11 build.
#include "app/usage.h"

const UsagePieces platformUsage = {
    {"--help", nullptr, nullptr},
    "--help",
    "OpenGL. At start it asks whether to run full screen (640x480, at the\n"
    "depth the X server already runs at) or in a 350x350 window, scaled as\n"
    "the desktop scales X11 programs that scale themselves (Xft.dpi).\n",
    "",
    "  --help            show this help and exit\n",
    "  -display NAME     the X display to use (default: $DISPLAY)\n",
    "  -geometry WxH+X+Y size in pixels and position of the window (default:\n"
    "                    350x350+100+100, the size scaled by the desktop's Xft.dpi,\n"
    "                    the offsets from the monitor the user is on)\n",
    "  -iconic           start with the window iconified\n"
    "  -direct, -indirect  ask for a direct or an indirect GL context\n"
    "  -sync             synchronous X calls, for debugging\n"
    "  -gldebug          report GL errors after each frame\n",
    "  DISPLAY           the X display, unless -display is given\n"
    "  GLUT_FPS          print the frame rate every N milliseconds (e.g. 5000)\n"
    "  vblank_mode       Mesa: 0 draws as fast as possible, 1 or more waits\n"
    "                    for vertical sync\n",
};
