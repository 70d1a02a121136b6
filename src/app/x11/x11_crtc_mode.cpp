/*
 * Reads one CRTC through RandR, picks a mode for it and sets it. readCrtc fills the CrtcState that
 * the other functions work from, and freeCrtc ends it. Setting a mode leaves that state as it was,
 * so crtcShows tells of the new mode only after readCrtcAgain.
 */
#include "app/x11/x11_crtc_mode.h"

#include <algorithm>

#include "app/x11/x11_errors.h"

namespace {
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

bool readCrtc(Display* display, RRCrtc crtc, CrtcState* state)
{
    *state = {};
    state->resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (state->resources == nullptr)
        return false;
    state->id = crtc;
    const RRCrtc* crtcs = state->resources->crtcs;
    if (std::find(crtcs, crtcs + state->resources->ncrtc, crtc) !=
            crtcs + state->resources->ncrtc &&
        readCrtcAgain(display, state))
        return true;
    // Reached for an unlisted CRTC and for one whose info could not be read; freeCrtc accepts the
    // null info of both.
    freeCrtc(state);
    return false;
}

bool readCrtcAgain(Display* display, CrtcState* state)
{
    if (state->info != nullptr)
        XRRFreeCrtcInfo(state->info);
    // On failure this leaves info null, which the functions below check before they use it.
    state->info = XRRGetCrtcInfo(display, state->resources, state->id);
    return state->info != nullptr;
}

void freeCrtc(CrtcState* state)
{
    if (state->info != nullptr)
        XRRFreeCrtcInfo(state->info);
    if (state->resources != nullptr)
        XRRFreeScreenResources(state->resources);
    *state = {};
}

RRMode crtcModeOfSize(Display* display, const CrtcState& crtc, int width, int height)
{
    if (crtc.info == nullptr)
        return None;
    for (int m = 0; m < crtc.resources->nmode; ++m) {
        const XRRModeInfo& mode = crtc.resources->modes[m];
        // Several modes may share a size: the first in the server's list that passes wins.
        if (static_cast<int>(mode.width) != width || static_cast<int>(mode.height) != height ||
            (mode.modeFlags & RR_Interlace) != 0)
            continue;
        // With no outputs this starts false, otherwise the loop would accept a mode that nothing
        // offers.
        bool everywhere = crtc.info->noutput > 0;
        for (int o = 0; o < crtc.info->noutput && everywhere; ++o)
            everywhere = offers(display, crtc.resources, crtc.info->outputs[o], mode.id);
        if (everywhere)
            return mode.id;
    }
    return None;
}

bool setCrtcMode(Display* display, const CrtcState& crtc, RRMode mode)
{
    if (crtc.info == nullptr)
        return false;
    // Starts as failed, so only an answer from the server can make it a success.
    Status status = RRSetConfigFailed;
    // An error: the mode or an output went between the look and the switch.
    const bool accepted = withoutXError(display, [&] {
        status = XRRSetCrtcConfig(display, crtc.resources, crtc.id, CurrentTime, crtc.info->x,
                                  crtc.info->y, mode, crtc.info->rotation, crtc.info->outputs,
                                  crtc.info->noutput);
    });
    return status == RRSetConfigSuccess && accepted;
}

bool crtcShows(const CrtcState& crtc, int width, int height)
{
    if (crtc.info == nullptr)
        return false;
    for (int m = 0; m < crtc.resources->nmode; ++m) {
        const XRRModeInfo& mode = crtc.resources->modes[m];
        // Compares the mode's own size, before rotation: a monitor turned on its side in a 640x480
        // mode still matches 640 and 480.
        if (mode.id == crtc.info->mode)
            return static_cast<int>(mode.width) == width && static_cast<int>(mode.height) == height;
    }
    return false;
}
