// Prints what a top-level window shows as Windows itself holds it: its title,
// then each child control's class, style and text, one line each. For the
// end-to-end tests of the Windows build, which see only pixels through X.
//   window_text TITLE     exit 1 when no such window exists
#include <windows.h>

#include <cstdio>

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
    if (argc != 2)
        return 2;
    HWND window = FindWindowA(nullptr, argv[1]);
    if (window == nullptr)
        return 1;
    char title[1024] = "";
    GetWindowTextA(window, title, sizeof title);
    std::printf("%s\n", title);
    EnumChildWindows(window, printChild, 0);
    return 0;
}
