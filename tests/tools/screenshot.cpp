// Takes a picture for the README: starts its own Xvfb, runs the real
// binary and writes as PPM either the demo window (answers No, waits) or,
// with --question, the question box in an openbox frame.
//   screenshot [--question] OUT.ppm [MILLISECONDS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/demo_run.h"
#include "support/window_manager.h"
#include "support/xserver.h"

namespace {

bool writePpm(const char* path, const Image& img)
{
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return false;
    }
    // One newline ends the header and raw bytes follow: a 350x350 picture is "P6", "350 350",
    // "255", then 367500 bytes.
    std::fprintf(out, "P6\n%d %d\n255\n", img.width, img.height);
    // Writing a pixel as 3 bytes relies on Rgb being just r, g, b in that order. The rows already
    // run top to bottom, as PPM wants them.
    for (const Rgb& p : img.pixels)
        std::fwrite(&p, 3, 1, out);
    // Closing writes out what is still buffered, so it can fail too.
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool question = argc > 1 && std::strcmp(argv[1], "--question") == 0;
    // With the flag dropped, argv[1] is the output and argv[2] the wait in both forms.
    if (question) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot [--question] OUT.ppm [MILLISECONDS]\n");
        return 2;
    }
    // Text that is not a number gives 0, so the picture is taken without a pause.
    const int wait = argc > 2 ? std::atoi(argv[2]) : 1200;
    std::string why;
    auto server = XServer::startXvfb(&why, 640, 480, 24);
    if (!server) {
        std::fprintf(stderr, "screenshot: %s\n", why.c_str());
        return 1;
    }
    // The box is shown as a desktop shows it, with its title bar.
    std::unique_ptr<WindowManager> wm;
    // The window manager has to run before the demo does, or the box could appear without a frame.
    if (question && !(wm = WindowManager::startOpenbox(server->display(), &why))) {
        std::fprintf(stderr, "screenshot: %s\n", why.c_str());
        return 1;
    }
    // Declared after the server and the window manager, so it is destroyed before them.
    DemoRun demo(server->display());
    if (question) {
        const Window box = demo.waitForQuestion();
        if (box == 0) {
            std::fprintf(stderr, "screenshot: no question box\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        // The picture comes before the answer, which closes the box. From here on only the picture
        // decides the exit status; trouble in ending the demo is just reported.
        const bool written = writePpm(argv[1], demo.x().grab(demo.x().frameOf(box)));
        if (!demo.answer("Escape"))
            std::fprintf(stderr, "screenshot: the question box never held the focus\n");
        // No window is fine here: there is then nothing to close.
        const Window w = demo.waitForWindow();
        if (w != 0 && !demo.type(w, "Escape"))
            std::fprintf(stderr, "screenshot: the window never held the focus\n");
        demo.process().wait(std::chrono::seconds(10));
        return written ? 0 : 1;
    }
    // The demo window opens only after the question is answered, so a failure here ends the run.
    if (!demo.answer("alt+n")) {
        std::fprintf(stderr, "screenshot: the question box never held the focus\n");
        return 1;
    }
    const Window w = demo.waitForWindow();
    if (w == 0) {
        std::fprintf(stderr, "screenshot: no demo window\n");
        return 1;
    }
    // The pause counts from the moment the window is found, not from the program's start.
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    const bool written = writePpm(argv[1], demo.x().grab(w));
    if (!demo.type(w, "Escape"))
        std::fprintf(stderr, "screenshot: the window never held the focus\n");
    demo.process().wait(std::chrono::seconds(10));
    return written ? 0 : 1;
}
