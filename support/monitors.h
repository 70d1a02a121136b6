// The monitors of an X server, set and read through RandR 1.2: the dummy
// driver's outputs (DUMMY0, DUMMY1...) arranged as a test asks.
#pragma once

#include <string>
#include <vector>

// A monitor's place on the root window and its mode's size, pixels.
struct MonitorPlace {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool operator==(const MonitorPlace&) const = default;
};

// What one CRTC shows: its mode's name ("" when off), place and outputs.
struct CrtcState {
    unsigned long crtc = 0;
    std::string mode;
    MonitorPlace place;
    std::vector<std::string> outputs;
    bool operator==(const CrtcState&) const = default;
};

// A RandR monitor, as `xrandr --listmonitors` lists it.
struct ListedMonitor {
    std::string name;
    MonitorPlace place;
    bool primary = false;
    bool operator==(const ListedMonitor&) const = default;
};

// Shows output DUMMY<i> at places[i], with that mode and 640x480 among its
// modes, turns the other outputs off, sizes the screen to hold them all
// and makes DUMMY<primary> the primary output (none when `primary` is
// -1). False, with `whyNot` set, when the server refuses.
bool arrangeMonitors(const std::string& display, const std::vector<MonitorPlace>& places,
                     int primary, std::string* whyNot);

// Takes `width` x `height` off the modes output `output` offers (one
// arrangeMonitors added); false, with `whyNot` set, when it cannot.
bool withdrawMode(const std::string& display, const std::string& output, int width, int height,
                  std::string* whyNot);

// Every CRTC of the default screen, in the server's order.
std::vector<CrtcState> crtcStates(const std::string& display);
// The RandR monitors of the default screen.
std::vector<ListedMonitor> listedMonitors(const std::string& display);

std::string describe(const std::vector<CrtcState>& crtcs);
