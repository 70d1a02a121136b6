// Prints what a top-level window shows as Windows itself holds it: its title,
// then each child control's class, style and text, one line each. For the
// end-to-end tests of the Windows build, which see only pixels through X.
//   window_text TITLE             exit 1 when no such window exists
//   window_text --restore TITLE   restores the window and brings it to the
//                                 foreground, as a click on its taskbar button
//                                 (of several, the minimised one)
//   window_text --state TITLE     prints "minimised" or "normal"
//   window_text --all TITLE       prints each window of that title as
//                                 "minimised" or "normal WxH+X+Y", in order
//   window_text --yes TITLE       answers Yes in every message box of that
//                                 title at once, as a click on its button
//   window_text --mode            prints the primary display's mode as
//                                 Windows reports it, "WxHxBITS"
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
BOOL CALLBACK printChild(HWND child, LPARAM)
{
    char className[256] = "";
    char text[1024] = "";
    GetClassNameA(child, className, sizeof className);
    GetWindowTextA(child, text, sizeof text);
    std::printf("%s|%08lx|%s\n", className,
                static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE)), text);
    return TRUE;
}
struct Search {
    const char* title;
    std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM lParam)
{
    Search* search = reinterpret_cast<Search*>(lParam);
    char title[1024] = "";
    GetWindowTextA(window, title, sizeof title);
    if (std::strcmp(title, search->title) == 0)
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> windowsTitled(const char* title)
{
    Search search = {title, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string describe(HWND window)
{
    if (IsIconic(window))
        return "minimised";
    RECT r = {};
    GetWindowRect(window, &r);
    char text[128];
    std::snprintf(text, sizeof text, "normal %ldx%ld+%ld+%ld", r.right - r.left, r.bottom - r.top,
                  r.left, r.top);
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    const bool restore = argc == 3 && std::strcmp(argv[1], "--restore") == 0;
    const bool state = argc == 3 && std::strcmp(argv[1], "--state") == 0;
    const bool all = argc == 3 && std::strcmp(argv[1], "--all") == 0;
    const bool yes = argc == 3 && std::strcmp(argv[1], "--yes") == 0;
    if (argc == 2 && std::strcmp(argv[1], "--mode") == 0) {
        DEVMODEA mode = {};
        mode.dmSize = sizeof mode;
        if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode))
            return 1;
        std::printf("%lux%lux%lu\n", mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel);
        return 0;
    }
    if (argc != 2 && !restore && !state && !all && !yes)
        return 2;
    const std::vector<HWND> windows = windowsTitled(argv[argc - 1]);
    if (windows.empty())
        return 1;
    if (yes) {
        // Each box's own Yes button, clicked through Windows in one go.
        for (HWND w : windows) {
            HWND button = GetDlgItem(w, IDYES);
            if (button == nullptr)
                return 3;
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
        }
        return 0;
    }
    if (all) {
        std::vector<std::string> lines;
        for (HWND w : windows)
            lines.push_back(describe(w));
        std::sort(lines.begin(), lines.end());
        for (const std::string& line : lines)
            std::printf("%s\n", line.c_str());
        return 0;
    }
    HWND window = windows.front();
    for (HWND w : windows) {
        if (restore && IsIconic(w))
            window = w;
    }
    if (restore) {
        ShowWindow(window, SW_RESTORE);
        return SetForegroundWindow(window) ? 0 : 3;
    }
    if (state) {
        std::printf("%s\n", IsIconic(window) ? "minimised" : "normal");
        return 0;
    }
    char title[1024] = "";
    GetWindowTextA(window, title, sizeof title);
    std::printf("%s\n", title);
    EnumChildWindows(window, printChild, 0);
    return 0;
}
