/*
 * Arranges and reads an X server's monitors through RandR, with a connection of its own for each
 * call. Most functions hold a Resources, whose lists are a snapshot taken when it is built, and
 * look modes and outputs up in it by name. Arranging goes in a fixed order: find outputs and
 * modes, turn the CRTCs off, resize the screen, turn the wanted ones on, then check the size from
 * the server's side.
 */
#include "monitors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {
// Owns the connection and the snapshot. Nothing is thrown on failure: `resources` stays null,
// whether the display did not open or RandR gave nothing, so callers test that one pointer before
// using either.
struct Resources {
    Display* display = nullptr;
    XRRScreenResources* resources = nullptr;
    explicit Resources(const std::string& name) : display(XOpenDisplay(name.c_str()))
    {
        if (display != nullptr)
            resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    }
    ~Resources()
    {
        if (resources != nullptr)
            XRRFreeScreenResources(resources);
        if (display != nullptr)
            XCloseDisplay(display);
    }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;
};

// Compares names only, so the first mode called "640x480" wins whatever its refresh rate. Modes
// created after the snapshot are not in this list.
RRMode modeNamed(XRRScreenResources* resources, int width, int height)
{
    const std::string name = std::to_string(width) + "x" + std::to_string(height);
    for (int i = 0; i < resources->nmode; ++i) {
        if (name == resources->modes[i].name)
            return resources->modes[i].id;
    }
    return None;
}

std::string modeName(XRRScreenResources* resources, RRMode mode)
{
    for (int i = 0; i < resources->nmode; ++i) {
        if (resources->modes[i].id == mode)
            return resources->modes[i].name;
    }
    // "" is kept for a CRTC that is off; "?" means a mode is set but the snapshot does not list
    // it.
    return mode == None ? "" : "?";
}

// Passes over outputs that no CRTC can drive. `crtc` receives the first CRTC the output can use,
// and is left untouched when None is returned.
RROutput outputNamed(Display* display, XRRScreenResources* resources, const std::string& name,
                     RRCrtc* crtc)
{
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output == nullptr)
            continue;
        // Worked out before the output's details are freed, since the name and the CRTC list live
        // in them.
        const bool found = name == output->name && output->ncrtc > 0;
        if (found)
            *crtc = output->crtcs[0];
        XRRFreeOutputInfo(output);
        if (found)
            return resources->outputs[i];
    }
    return None;
}

// Asks the server again rather than the snapshot, so it sees modes added to or deleted from the
// output since then.
bool outputHasMode(Display* display, XRRScreenResources* resources, RROutput output, RRMode mode)
{
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (info == nullptr)
        return false;
    const bool has =
        std::find(info->modes, info->modes + info->nmode, mode) != info->modes + info->nmode;
    XRRFreeOutputInfo(info);
    return has;
}

// The mode named "WIDTHxHEIGHT", made (60 Hz, blanking as CVT's reduced
// one) when the server has none: the dummy driver lists only the modes
// that fit its configured screen.
RRMode modeOrNew(Display* display, XRRScreenResources* resources, int width, int height)
{
    const RRMode known = modeNamed(resources, width, height);
    if (known != None)
        return known;
    std::string name = std::to_string(width) + "x" + std::to_string(height);
    XRRModeInfo info = {};
    info.width = static_cast<unsigned>(width);
    info.height = static_cast<unsigned>(height);
    // The blanking adds 160 pixels to each line and 27 lines to each frame. For 640x480 that gives
    // totals of 800 and 507, and a dot clock of 800 * 507 * 60 = 24336000 Hz.
    info.hSyncStart = info.width + 48;
    info.hSyncEnd = info.hSyncStart + 32;
    info.hTotal = info.hSyncEnd + 80;
    info.vSyncStart = info.height + 3;
    info.vSyncEnd = info.vSyncStart + 4;
    info.vTotal = info.vSyncEnd + 20;
    info.dotClock = static_cast<unsigned long>(info.hTotal) * info.vTotal * 60;
    // Points into the local string, which therefore has to live until XRRCreateMode has been
    // called.
    info.name = name.data();
    info.nameLength = static_cast<unsigned>(name.size());
    return XRRCreateMode(display, DefaultRootWindow(display), &info);
}

// The size at 96 dots per inch, rounded to the nearest: 1920 pixels give 508 mm, 640 give 169.
int millimetres(int pixels)
{
    return static_cast<int>(std::lround(pixels * 25.4 / 96.0));
}
} // namespace

bool arrangeMonitors(const std::string& display, const std::vector<MonitorPlace>& places,
                     int primary, std::string* whyNot)
{
    Resources r(display);
    if (r.resources == nullptr) {
        *whyNot = "no RandR 1.2 on " + display;
        return false;
    }
    Display* d = r.display;
    struct Wanted {
        RROutput output;
        RRCrtc crtc;
        RRMode mode;
    };
    // Filled for every place before any CRTC is touched, so a missing output or mode returns with
    // the current layout still showing.
    std::vector<Wanted> wanted;
    int width = 0, height = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const MonitorPlace& place = places[i];
        Wanted w = {};
        w.output = outputNamed(d, r.resources, "DUMMY" + std::to_string(i), &w.crtc);
        w.mode = modeOrNew(d, r.resources, place.width, place.height);
        // Only looked up, not created: a server that does not list 640x480 is refused.
        const RRMode small = modeNamed(r.resources, 640, 480);
        if (w.output == None || w.mode == None || small == None) {
            *whyNot = "no output DUMMY" + std::to_string(i) + " or no mode for it";
            return false;
        }
        for (const RRMode mode : {w.mode, small}) {
            // Checked anew for each mode, so a place that is itself 640x480 has the mode added
            // only once.
            if (!outputHasMode(d, r.resources, w.output, mode))
                XRRAddOutputMode(d, w.output, mode);
        }
        wanted.push_back(w);
        // The screen reaches to the furthest right and bottom edges: two 1920x1080 monitors at x =
        // 0 and x = 1920 need 3840x1080.
        width = std::max(width, place.x + place.width);
        height = std::max(height, place.y + place.height);
    }
    // Every CRTC off first, so that none lies outside the new screen size.
    for (int i = 0; i < r.resources->ncrtc; ++i) {
        // A failure from here on leaves the layout half changed; the CRTCs already turned off are
        // not restored.
        if (XRRSetCrtcConfig(d, r.resources, r.resources->crtcs[i], CurrentTime, 0, 0, None,
                             RR_Rotate_0, nullptr, 0) != RRSetConfigSuccess) {
            *whyNot = "a CRTC could not be turned off";
            return false;
        }
    }
    XRRSetScreenSize(d, DefaultRootWindow(d), width, height, millimetres(width),
                     millimetres(height));
    // Outputs beyond the given places get no CRTC back and so stay dark.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        Wanted& w = wanted[i];
        if (XRRSetCrtcConfig(d, r.resources, w.crtc, CurrentTime, places[i].x, places[i].y, w.mode,
                             RR_Rotate_0, &w.output, 1) != RRSetConfigSuccess) {
            *whyNot = "DUMMY" + std::to_string(i) + " could not be set";
            return false;
        }
    }
    // An index past the last place clears the primary output, just as -1 does.
    XRRSetOutputPrimary(d, DefaultRootWindow(d),
                        primary >= 0 && static_cast<std::size_t>(primary) < wanted.size()
                            ? wanted[static_cast<std::size_t>(primary)].output
                            : None);
    // Resizing the screen and choosing the primary output bring no reply. The round trip makes
    // sure the server has handled both before the size is checked over another connection.
    XSync(d, False);
    if (DisplayWidth(d, DefaultScreen(d)) != width ||
        DisplayHeight(d, DefaultScreen(d)) != height) {
        // The root's size as this connection knows it comes with the next
        // event; ask a fresh connection instead.
        Display* fresh = XOpenDisplay(display.c_str());
        // A new connection is told the root's size as it opens, so its figures are the server's
        // present ones.
        const bool sized = fresh != nullptr && DisplayWidth(fresh, DefaultScreen(fresh)) == width &&
                           DisplayHeight(fresh, DefaultScreen(fresh)) == height;
        if (fresh != nullptr)
            XCloseDisplay(fresh);
        if (!sized) {
            *whyNot = "the screen was not resized";
            return false;
        }
    }
    return true;
}

bool withdrawMode(const std::string& display, const std::string& output, int width, int height,
                  std::string* whyNot)
{
    Resources r(display);
    RRCrtc crtc = None;
    const RROutput named =
        r.resources != nullptr ? outputNamed(r.display, r.resources, output, &crtc) : None;
    const RRMode mode = r.resources != nullptr ? modeNamed(r.resources, width, height) : None;
    if (named == None || mode == None) {
        *whyNot = "no output " + output + " or no such mode";
        return false;
    }
    // Takes the mode off this output's list only; the server still knows the mode itself. The
    // request has no reply, hence the sync and the second look at the output.
    XRRDeleteOutputMode(r.display, named, mode);
    XSync(r.display, False);
    if (outputHasMode(r.display, r.resources, named, mode)) {
        *whyNot = output + " still offers the mode";
        return false;
    }
    return true;
}

// An empty result can also mean that the display did not open or has no RandR.
std::vector<CrtcState> crtcStates(const std::string& display)
{
    std::vector<CrtcState> states;
    Resources r(display);
    if (r.resources == nullptr)
        return states;
    for (int i = 0; i < r.resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(r.display, r.resources, r.resources->crtcs[i]);
        if (info == nullptr)
            continue;
        CrtcState state;
        state.crtc = r.resources->crtcs[i];
        state.mode = modeName(r.resources, info->mode);
        state.place = {info->x, info->y, static_cast<int>(info->width),
                       static_cast<int>(info->height)};
        for (int o = 0; o < info->noutput; ++o) {
            XRROutputInfo* output = XRRGetOutputInfo(r.display, r.resources, info->outputs[o]);
            // An output that cannot be read still takes a place in the list, so the count of
            // outputs stays right.
            state.outputs.push_back(output != nullptr ? output->name : "?");
            if (output != nullptr)
                XRRFreeOutputInfo(output);
        }
        XRRFreeCrtcInfo(info);
        states.push_back(state);
    }
    return states;
}

std::vector<ListedMonitor> listedMonitors(const std::string& display)
{
    std::vector<ListedMonitor> listed;
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr)
        return listed;
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* monitors = XRRGetMonitors(d, DefaultRootWindow(d), True, &count);
    for (int i = 0; i < count; ++i) {
        // Monitor names are atoms, so each one costs a round trip, and the string returned is the
        // caller's to free.
        char* name = XGetAtomName(d, monitors[i].name);
        listed.push_back({name != nullptr ? name : "?",
                          {monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height},
                          monitors[i].primary != 0});
        if (name != nullptr)
            XFree(name);
    }
    if (monitors != nullptr)
        XRRFreeMonitors(monitors);
    XCloseDisplay(d);
    return listed;
}

// One line for each CRTC in use, such as "CRTC 63: 1920x1080 at 0,0 on DUMMY0". Those that are off
// are left out, and an empty list reads the same as all of them off.
std::string describe(const std::vector<CrtcState>& crtcs)
{
    std::string text;
    for (const CrtcState& c : crtcs) {
        if (c.mode.empty())
            continue;
        text += "CRTC " + std::to_string(c.crtc) + ": " + c.mode + " at " +
                std::to_string(c.place.x) + "," + std::to_string(c.place.y) + " on";
        for (const std::string& o : c.outputs)
            text += " " + o;
        text += "\n";
    }
    return text.empty() ? "every CRTC off\n" : text;
}
