// Preloaded into the demo: every XF86VidMode mode switch fails, as on a
// display whose driver refuses the mode it listed. The toolkit warns and
// carries on, as if it had switched.
#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>

extern "C" Bool XF86VidModeSwitchToMode(Display*, int, XF86VidModeModeInfo*)
{
    return False;
}
