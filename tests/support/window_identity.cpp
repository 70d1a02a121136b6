#include <gtest/gtest.h>

#include "window_identity.h"

#include <X11/Xatom.h>
#include <climits>
#include <cstring>
#include <sstream>
#include <unistd.h>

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

void expectDemoIdentity(Display* dpy, Window w, pid_t pid)
{
    // The program names its window just after the toolkit has made and
    // mapped it, the icon last: the window can be found before that.
    EXPECT_TRUE(waitUntil(std::chrono::seconds(10), [&] {
        return !cardinalsOf(dpy, w, "_NET_WM_ICON").empty();
    })) << "the window never got its icon";
    const std::string entryClass = desktopEntryWindowClass();
    EXPECT_EQ(entryClass, "org.example.dorvane_quillemet.taravelle")
        << "the entry's own name, so desktops that ignore StartupWMClass match it too";
    EXPECT_EQ(stringsOf(dpy, w, "WM_CLASS"), (std::vector<std::string>{"taravelle", entryClass}));
    EXPECT_EQ(cardinalsOf(dpy, w, "_NET_WM_PID"),
              std::vector<unsigned long>{static_cast<unsigned long>(pid)});
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(stringsOf(dpy, w, "WM_CLIENT_MACHINE"), std::vector<std::string>{host});

    // The icon at every size task lists use, each width, height, pixels.
    const std::vector<unsigned long> icon = cardinalsOf(dpy, w, "_NET_WM_ICON");
    std::vector<unsigned long> sizes;
    size_t at = 0, big = 0;
    while (at + 2 <= icon.size()) {
        EXPECT_EQ(icon[at], icon[at + 1]) << "square icons";
        sizes.push_back(icon[at]);
        if (icon[at] == 128)
            big = at + 2;
        at += 2 + icon[at] * icon[at + 1];
    }
    EXPECT_EQ(at, icon.size()) << "sizes and pixels add up";
    EXPECT_EQ(sizes, (std::vector<unsigned long>{16, 22, 24, 32, 48, 64, 128}));
    ASSERT_NE(big, 0u);
    // The cube drawn in the 128-pixel icon: blue top, green front, yellow
    // right, opaque; the corners clear.
    auto pixel = [&](int x, int y) {
        return icon[big + static_cast<size_t>(y * 128 + x)] & 0xffffffffu; // 32 bits in a long
    };
    EXPECT_EQ(pixel(64, 30), 0xff0000ffu);
    EXPECT_EQ(pixel(38, 75), 0xff00ff00u);
    EXPECT_EQ(pixel(90, 75), 0xffffff00u);
    EXPECT_EQ(pixel(2, 2) >> 24, 0u);
    EXPECT_EQ(pixel(125, 125) >> 24, 0u);
}
