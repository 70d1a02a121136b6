#include "window_properties.h"

#include <X11/Xatom.h>
#include <cstring>
#include <sstream>

#include "process.h"

namespace {
std::vector<unsigned char> propertyBytes(Display* dpy, Window w, const char* property, Atom type,
                                         int* format, unsigned long* count)
{
    std::vector<unsigned char> bytes;
    Atom actual;
    unsigned long after;
    unsigned char* data = nullptr;
    *count = 0;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, property, False), 0, 1 << 20, False, type,
                           &actual, format, count, &after, &data) != Success ||
        data == nullptr)
        return bytes;
    // Format 32 arrives as longs, whatever their size.
    const size_t unit = *format == 32 ? sizeof(long) : static_cast<size_t>(*format / 8);
    bytes.assign(data, data + *count * unit);
    XFree(data);
    return bytes;
}
} // namespace

std::vector<std::string> stringsOf(Display* dpy, Window w, const char* property)
{
    int format = 0;
    unsigned long count = 0;
    const std::vector<unsigned char> bytes =
        propertyBytes(dpy, w, property, AnyPropertyType, &format, &count);
    std::vector<std::string> out;
    std::string current;
    for (unsigned char c : bytes) {
        if (c == '\0') {
            out.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(c);
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

std::vector<unsigned long> cardinalsOf(Display* dpy, Window w, const char* property)
{
    int format = 0;
    unsigned long count = 0;
    const std::vector<unsigned char> bytes =
        propertyBytes(dpy, w, property, XA_CARDINAL, &format, &count);
    std::vector<unsigned long> out(count);
    if (format == 32 && count > 0)
        std::memcpy(out.data(), bytes.data(), count * sizeof(long));
    return out;
}

std::vector<std::string> atomNamesOf(Display* dpy, Window w, const char* property)
{
    int format = 0;
    unsigned long count = 0;
    const std::vector<unsigned char> bytes =
        propertyBytes(dpy, w, property, XA_ATOM, &format, &count);
    std::vector<std::string> out;
    if (format != 32)
        return out;
    for (unsigned long i = 0; i < count; ++i) {
        Atom atom;
        std::memcpy(&atom, bytes.data() + i * sizeof(long), sizeof atom);
        char* name = XGetAtomName(dpy, atom);
        out.push_back(name != nullptr ? name : "");
        if (name != nullptr)
            XFree(name);
    }
    return out;
}

std::string desktopEntryWindowClass()
{
    std::istringstream in(
        readFile(TARAVELLE_SOURCE_DIR "/data/org.example.dorvane_quillemet.taravelle.desktop"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("StartupWMClass=", 0) == 0)
            return line.substr(15);
    }
    return "";
}
