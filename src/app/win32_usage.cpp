// --help on Windows: the options and keys of the Windows build; "/?" and
// "-?" ask for it too, as with Windows' own commands.
#include "app/usage.h"

#include <cstring>

// Holds the help text of the Windows build and the test for the arguments that ask for it. The
// text is one string joined from adjacent literals, so each line of it carries its own newline,
// and backslashes are doubled in the source: the device name reads \\.\DISPLAY2 once shown. The
// spellings tested below are also listed in the text, so a change to one needs the same change in
// the other.
const char usageText[] =
    "Usage: taravelle [--fullscreen | --window] [toolkit options]\n"
    "       taravelle --help | /? | --version\n"
    "\n"
    "A cube with six coloured faces turning about three axes, drawn with\n"
    "OpenGL. At start a message box asks whether to run full screen (640x480,\n"
    "16 bits per pixel) or in a 350x350 window: Return or Y for Yes, N for No.\n"
    "\n"
    "Keys:\n"
    "  Escape  quit (exit status 1)\n"
    "  1       antialiasing on/off\n"
    "  2       wireframe on/off\n"
    "\n"
    "In full screen, switching to another program (Alt+Tab) gives the desktop\n"
    "its display mode back and minimises the program; coming back to it\n"
    "switches to 640x480 again. Ctrl+C, Ctrl+Break or closing the console give\n"
    "the desktop its mode back before the program ends.\n"
    "\n"
    "Options:\n"
    "  --fullscreen      start full screen without asking\n"
    "  --window          start in a window without asking\n"
    "  --help, /?, -?    show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Toolkit options:\n"
    "  -display DEVICE   the display device, such as \\\\.\\DISPLAY2\n"
    "                    (default: the primary display)\n"
    "  -geometry WxH+X+Y size and position of the window (default: 350x350+100+100)\n"
    "  -iconic           start with the window minimised\n"
    "  -gldebug          report OpenGL errors after each frame\n"
    "\n"
    "Environment:\n"
    "  GLUT_FPS          print the frame rate every N milliseconds (e.g. 5000)\n";

// Compares the whole argument, case included: "/?" matches, "/?x" and "--Help" do not. `arg` must
// not be null, since strcmp reads it at once.
bool asksForHelp(const char* arg)
{
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "/?") == 0 ||
           std::strcmp(arg, "-?") == 0;
}
