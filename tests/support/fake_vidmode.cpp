// Preloaded into the demo on a server without XF86VidMode (Xvfb): plays
// that extension for the toolkit and the program, so full screen can be
// tested without a real mode switch, and without root. The screen offers
// two modes, its own size and 640x480; a switch only changes what is
// reported back.
//   TARAVELLE_FAKE_VIDMODE_LOG=FILE   each switch adds a line: WIDTHxHEIGHT
//   TARAVELLE_FAKE_VIDMODE_LANDS=WxH  a switch to 640x480 lands on WxH
//                                     instead, as with a driver that lists a
//                                     mode it then does not set
#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
struct Size {
    int width, height;
};
Size modes[2] = {{0, 0}, {640, 480}}; // the first is the screen's, read on first use
Size current = {0, 0};

void readScreen(Display* dpy, int screen)
{
    if (modes[0].width != 0)
        return;
    modes[0] = {DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)};
    current = modes[0];
}

int dotClock(Size s)
{
    return s.width * s.height / 10; // kHz, a different one for every size
}

void fill(XF86VidModeModeInfo* info, Size s)
{
    std::memset(info, 0, sizeof *info);
    info->dotclock = static_cast<unsigned>(dotClock(s));
    info->hdisplay = info->hsyncstart = info->hsyncend = static_cast<unsigned short>(s.width);
    info->htotal = static_cast<unsigned short>(s.width + 1);
    info->vdisplay = info->vsyncstart = info->vsyncend = static_cast<unsigned short>(s.height);
    info->vtotal = static_cast<unsigned short>(s.height + 1);
}
} // namespace

extern "C" Bool XF86VidModeQueryExtension(Display*, int* eventBase, int* errorBase)
{
    *eventBase = *errorBase = 0;
    return True;
}

extern "C" Bool XF86VidModeGetAllModeLines(Display* dpy, int screen, int* count,
                                           XF86VidModeModeInfo*** list)
{
    readScreen(dpy, screen);
    // One block, as Xlib returns it: the caller frees it with one XFree.
    const size_t pointers = 2 * sizeof(XF86VidModeModeInfo*);
    char* block = static_cast<char*>(std::calloc(1, pointers + 2 * sizeof(XF86VidModeModeInfo)));
    if (block == nullptr)
        return False;
    auto** out = reinterpret_cast<XF86VidModeModeInfo**>(block);
    auto* infos = reinterpret_cast<XF86VidModeModeInfo*>(block + pointers);
    for (int i = 0; i < 2; ++i) {
        fill(&infos[i], modes[i]);
        out[i] = &infos[i];
    }
    *count = 2;
    *list = out;
    return True;
}

extern "C" Bool XF86VidModeGetModeLine(Display* dpy, int screen, int* clock,
                                       XF86VidModeModeLine* line)
{
    readScreen(dpy, screen);
    XF86VidModeModeInfo info;
    fill(&info, current);
    *clock = static_cast<int>(info.dotclock);
    std::memset(line, 0, sizeof *line);
    line->hdisplay = info.hdisplay;
    line->hsyncstart = info.hsyncstart;
    line->hsyncend = info.hsyncend;
    line->htotal = info.htotal;
    line->vdisplay = info.vdisplay;
    line->vsyncstart = info.vsyncstart;
    line->vsyncend = info.vsyncend;
    line->vtotal = info.vtotal;
    return True;
}

extern "C" Bool XF86VidModeSwitchToMode(Display* dpy, int screen, XF86VidModeModeInfo* mode)
{
    readScreen(dpy, screen);
    current = {mode->hdisplay, mode->vdisplay};
    const char* lands = std::getenv("TARAVELLE_FAKE_VIDMODE_LANDS");
    if (lands != nullptr && current.width == 640 && current.height == 480)
        std::sscanf(lands, "%dx%d", &current.width, &current.height);
    if (const char* path = std::getenv("TARAVELLE_FAKE_VIDMODE_LOG")) {
        if (std::FILE* log = std::fopen(path, "a")) {
            std::fprintf(log, "%dx%d\n", current.width, current.height);
            std::fclose(log);
        }
    }
    return True;
}

extern "C" Bool XF86VidModeGetViewPort(Display*, int, int* x, int* y)
{
    *x = *y = 0;
    return True;
}

extern "C" Bool XF86VidModeSetViewPort(Display*, int, int, int)
{
    return True;
}
