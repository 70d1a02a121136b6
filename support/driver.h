// What the driver on a display calls itself, read through a GLX context
// of the test's own.
#pragma once

#include <string>

#include "src/input/keys.h"

struct DriverStrings {
    std::string vendor, renderer, version;
    int maxViewportWidth = 0, maxViewportHeight = 0; // GL_MAX_VIEWPORT_DIMS
};

// `direct` false: through an indirect context, drawn by the X server, on a
// server that allows them (+iglx); a GL library that draws nothing through
// one names nothing.
DriverStrings driverStrings(const std::string& display, bool direct = true);

// The console report the demo prints once its window exists: the driver's
// strings, then the keys' legend (its text is checked against the README's
// by docs_test).
inline std::string expectedReport(const DriverStrings& d)
{
    std::string report = d.vendor + "\n" + d.renderer + "\n" + d.version + "\n" + keyLegendHeading;
    for (const KeyCommand& command : keyCommands)
        report += command.legend;
    return report;
}

// The farewell printed on Escape.
inline constexpr char farewell[] =
    "\nAuteur: Dorvane Quillemet\nhttps://dorvane-quillemet.example.org/\n";
