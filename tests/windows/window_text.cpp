// Prints what a top-level window shows as Windows itself holds it: its title,
// then each child control's class, style and text, one line each. For the
// end-to-end tests of the Windows build, which see only pixels through X.
//   window_text TITLE             exit 1 when no such window exists
//   window_text --restore TITLE   restores the window and brings it to the
//                                 foreground, as a click on its taskbar button
//   window_text --state TITLE     prints "minimised" or "normal"
#include <windows.h>

#include <cstdio>
#include <cstring>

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
} // namespace

int main(int argc, char** argv)
{
    const bool restore = argc == 3 && std::strcmp(argv[1], "--restore") == 0;
    const bool state = argc == 3 && std::strcmp(argv[1], "--state") == 0;
    if (argc != 2 && !restore && !state)
        return 2;
    HWND window = FindWindowA(nullptr, argv[argc - 1]);
    if (window == nullptr)
        return 1;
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
