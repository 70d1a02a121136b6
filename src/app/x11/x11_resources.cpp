// The desktop's scale from the X resources, as GTK and Qt read it.
#include "app/x11/x11_resources.h"

#include <cmath>
#include <cstdlib>

#include <X11/Xresource.h>

namespace {
const double standardDpi = 96; // 100 %
const double largestDpi = 480; // 500 %, the most desktops offer

// Xft.dpi from the resources the display had when it was opened; 96 when
// there is none, or it is no number. A number too large for a double is
// infinity: large, not missing.
double desktopDpi(Display* display)
{
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr)
        return standardDpi;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    double dpi = standardDpi;
    char* type = nullptr;
    XrmValue value = {};
    if (database != nullptr && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) &&
        value.addr != nullptr) {
        char* end = nullptr;
        const double read = std::strtod(value.addr, &end);
        while (end != value.addr && (*end == ' ' || *end == '\t'))
            ++end;
        if (end != value.addr && *end == '\0' && !std::isnan(read))
            dpi = read;
    }
    if (database != nullptr)
        XrmDestroyDatabase(database);
    return dpi;
}
} // namespace

int scaledByDesktop(Display* display, int pixels)
{
    double dpi = desktopDpi(display);
    if (dpi < standardDpi)
        dpi = standardDpi; // never smaller than at 100 %, as on Windows
    if (dpi > largestDpi)
        dpi = largestDpi;
    return static_cast<int>(std::floor(pixels * dpi / standardDpi + 0.5));
}
