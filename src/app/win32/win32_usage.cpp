// --help on Windows: the options and keys of the Windows build; "/?" and
// "-?" ask for it too, as with Windows' own commands.
#include "app/usage.h"

// Supplies the Windows wording that writeUsage fits between the shared parts, and the spellings
// asksForHelp compares with. Values go by position, so they must keep the order of the fields in
// UsagePieces; neighbouring literals without a comma join into one piece, as -iconic and -gldebug
// do. synopsisHelp has no line end because it sits mid-line: "taravelle --help | /? | --version".
const UsagePieces platformUsage = {
    {"--help", "/?", "-?"},
    "--help | /?",
    "OpenGL. At start a message box asks whether to run full screen (640x480,\n"
    "16 bits per pixel) or in a 350x350 window: Return or Y for Yes, N for No.\n",
    "In full screen, switching to another program (Alt+Tab) gives the desktop\n"
    "its display mode back and minimises the program; coming back to it\n"
    "switches to 640x480 again. Ctrl+C, Ctrl+Break or closing the console give\n"
    "the desktop its mode back before the program ends.\n"
    "\n",
    "  --help, /?, -?    show this help and exit\n",
    "  -display DEVICE   the display device, such as \\\\.\\DISPLAY2\n"
    "                    (default: the primary display)\n",
    "  -geometry WxH+X+Y the window's size in pixels and position (default: 350x350\n"
    "                    times the display's scale, 700x700 at 200 %, at +100+100)\n",
    "  -iconic           start with the window minimised\n"
    "  -gldebug          report OpenGL errors after each frame\n",
    "  GLUT_FPS          print the frame rate every N milliseconds (e.g. 5000)\n",
};
