// What the driver on a display calls itself, read through a GLX context
// of the test's own.
#pragma once

#include <string>

struct DriverStrings {
    std::string vendor, renderer, version;
    int maxViewportWidth = 0, maxViewportHeight = 0; // GL_MAX_VIEWPORT_DIMS
};

// `direct` false: through an indirect context, drawn by the X server, on a
// server that allows them (+iglx); a GL library that draws nothing through
// one names nothing.
DriverStrings driverStrings(const std::string& display, bool direct = true);

// The console report the demo prints once its window exists.
inline std::string expectedReport(const DriverStrings& d)
{
    return d.vendor + "\n" + d.renderer + "\n" + d.version + "\n" +
           "\nTouches :\n"
           "\tESC - Quitter\n"
           "\t1 - Activation/Arret de l'antialiasing\n"
           "\t2 - Activation/Arret du mode filaire\n";
}

// The farewell printed on Escape.
inline constexpr char farewell[] =
    "\nAuteur: Dorvane Quillemet\nhttps://dorvane-quillemet.example.org/\n";
