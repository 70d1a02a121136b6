// Preloaded into the demo: RandR says every CRTC switch succeeded, and none
// happens, as with a driver that takes a mode it cannot show.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

extern "C" Status XRRSetCrtcConfig(Display*, XRRScreenResources*, RRCrtc, Time, int, int, RRMode,
                                   Rotation, RROutput*, int)
{
    return RRSetConfigSuccess;
}
