#include <gtest/gtest.h>

#include "window_identity.h"

#include <climits>
#include <unistd.h>

#include "support/process.h"

void expectDemoIdentity(Display* dpy, Window w, pid_t pid)
{
    // The window is named before it is first mapped; a window manager may
    // still be taking it on.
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
    EXPECT_EQ(sizes, std::vector<unsigned long>(std::begin(iconSizes), std::end(iconSizes)));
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
