// Another program going full screen as Windows games do, for the end-to-end
// tests of the Windows build: switches the display to WIDTH x HEIGHT at
// DEPTH bits per pixel, prints "switched" and waits to be ended, with a
// hidden window titled "mode switcher" that `window_text --restore` brings
// to the foreground.
//   mode_switcher WIDTH HEIGHT DEPTH   exit 1 when the switch fails
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(std::atoi(argv[1]));
    mode.dmPelsHeight = static_cast<DWORD>(std::atoi(argv[2]));
    mode.dmBitsPerPel = static_cast<DWORD>(std::atoi(argv[3]));
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    if (ChangeDisplaySettingsExA(nullptr, &mode, nullptr, CDS_FULLSCREEN, nullptr) !=
        DISP_CHANGE_SUCCESSFUL)
        return 1;
    if (CreateWindowExA(0, "STATIC", "mode switcher", WS_POPUP, 0, 0,
                        static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr) == nullptr)
        return 3;
    std::printf("switched\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}
