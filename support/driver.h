// What the driver on a display calls itself, read through a GLX context
// of the test's own.
#pragma once

#include <string>

struct DriverStrings {
    std::string vendor, renderer, version;
    int maxViewportWidth = 0, maxViewportHeight = 0; // GL_MAX_VIEWPORT_DIMS
};

DriverStrings driverStrings(const std::string& display);

// The console report the demo prints once its window exists.
std::string expectedReport(const DriverStrings& d);

// The farewell printed on Escape.
extern const char farewell[];
