/*
 * Reads window properties into plain containers, and one key from the desktop entry in the source
 * tree. propertyBytes() does the fetching and copies the data out of Xlib's buffer; stringsOf()
 * splits those bytes, while itemsOf() turns them into longs for cardinalsOf() and atomNamesOf(). A
 * missing property gives an empty result.
 */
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
    // The length is counted in 32-bit units, so at most 4 MiB are read.
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, property, False), 0, 1 << 20, False, type,
                           &actual, format, count, &after, &data) != Success ||
        data == nullptr)
        return bytes;
    // Format 32 arrives as longs, whatever their size.
    const size_t unit = *format == 32 ? sizeof(long) : static_cast<size_t>(*format / 8);
    // Where a long has 8 bytes, three format 32 items take 24 bytes here, not 12.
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
    // Both "a\0b\0" and "a\0b" give {"a", "b"}; an empty string in the middle is kept as an entry.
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

namespace {
// A format 32 property's items (`type`, or any), as Xlib hands them over:
// one long each, whatever their size; none for another format.
std::vector<unsigned long> itemsOf(Display* dpy, Window w, const char* property, Atom type)
{
    int format = 0;
    unsigned long count = 0;
    const std::vector<unsigned char> bytes = propertyBytes(dpy, w, property, type, &format, &count);
    std::vector<unsigned long> items;
    if (format == 32 && count > 0) {
        items.resize(count);
        std::memcpy(items.data(), bytes.data(), count * sizeof(long));
    }
    return items;
}
} // namespace

std::vector<unsigned long> cardinalsOf(Display* dpy, Window w, const char* property)
{
    return itemsOf(dpy, w, property, XA_CARDINAL);
}

std::vector<std::string> atomNamesOf(Display* dpy, Window w, const char* property)
{
    std::vector<std::string> out;
    for (unsigned long atom : itemsOf(dpy, w, property, XA_ATOM)) {
        char* name = XGetAtomName(dpy, static_cast<Atom>(atom));
        // An atom without a name still adds an entry, so positions match those in the property.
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
        // Searching backwards from position 0 can match only at the line's start; the prefix is 15
        // characters long.
        if (line.rfind("StartupWMClass=", 0) == 0)
            return line.substr(15);
    }
    return "";
}
