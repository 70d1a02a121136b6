#include "app/x11/x11_crtc_mode.h"

#include <algorithm>

namespace {
bool refused = false;

int noteRefusal(Display*, XErrorEvent*)
{
    refused = true; // the mode or an output went between the look and the switch
    return 0;
}

// The screen's resources and `crtc`'s state, both freed by the caller;
// false when the server tells nothing of it.
bool readCrtc(Display* display, RRCrtc crtc, XRRScreenResources** resources, XRRCrtcInfo** info)
{
    *info = nullptr;
    *resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (*resources == nullptr)
        return false;
    if (std::find((*resources)->crtcs, (*resources)->crtcs + (*resources)->ncrtc, crtc) !=
        (*resources)->crtcs + (*resources)->ncrtc)
        *info = XRRGetCrtcInfo(display, *resources, crtc);
    if (*info != nullptr)
        return true;
    XRRFreeScreenResources(*resources);
    *resources = nullptr;
    return false;
}

void freeCrtc(XRRScreenResources* resources, XRRCrtcInfo* info)
{
    XRRFreeCrtcInfo(info);
    XRRFreeScreenResources(resources);
}

bool offers(Display* display, XRRScreenResources* resources, RROutput output, RRMode mode)
{
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (info == nullptr)
        return false;
    const bool listed =
        std::find(info->modes, info->modes + info->nmode, mode) != info->modes + info->nmode;
    XRRFreeOutputInfo(info);
    return listed;
}
} // namespace

RRMode crtcModeOfSize(Display* display, RRCrtc crtc, int width, int height)
{
    XRRScreenResources* resources = nullptr;
    XRRCrtcInfo* info = nullptr;
    if (!readCrtc(display, crtc, &resources, &info))
        return None;
    RRMode found = None;
    for (int m = 0; m < resources->nmode && found == None; ++m) {
        const XRRModeInfo& mode = resources->modes[m];
        if (static_cast<int>(mode.width) != width || static_cast<int>(mode.height) != height ||
            (mode.modeFlags & RR_Interlace) != 0)
            continue;
        bool everywhere = info->noutput > 0;
        for (int o = 0; o < info->noutput && everywhere; ++o)
            everywhere = offers(display, resources, info->outputs[o], mode.id);
        if (everywhere)
            found = mode.id;
    }
    freeCrtc(resources, info);
    return found;
}

bool setCrtcMode(Display* display, RRCrtc crtc, RRMode mode)
{
    XRRScreenResources* resources = nullptr;
    XRRCrtcInfo* info = nullptr;
    if (!readCrtc(display, crtc, &resources, &info))
        return false;
    XSync(display, False);
    const auto before = XSetErrorHandler(noteRefusal);
    refused = false;
    const Status status = XRRSetCrtcConfig(display, resources, crtc, CurrentTime, info->x, info->y,
                                           mode, info->rotation, info->outputs, info->noutput);
    freeCrtc(resources, info);
    XSync(display, False);
    XSetErrorHandler(before);
    return status == RRSetConfigSuccess && !refused;
}

bool crtcShows(Display* display, RRCrtc crtc, int width, int height)
{
    XRRScreenResources* resources = nullptr;
    XRRCrtcInfo* info = nullptr;
    if (!readCrtc(display, crtc, &resources, &info))
        return false;
    bool shows = false;
    for (int m = 0; m < resources->nmode && !shows; ++m) {
        const XRRModeInfo& mode = resources->modes[m];
        shows = mode.id == info->mode && static_cast<int>(mode.width) == width &&
                static_cast<int>(mode.height) == height;
    }
    freeCrtc(resources, info);
    return shows;
}
