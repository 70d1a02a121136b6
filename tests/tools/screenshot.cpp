// Takes a picture of the demo window for the README: starts its own Xvfb,
// runs the real binary, answers No, waits, and writes the window as PPM.
//   screenshot OUT.ppm [MILLISECONDS]
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/demo_run.h"
#include "support/xserver.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.ppm [MILLISECONDS]\n", argv[0]);
        return 2;
    }
    const int wait = argc > 2 ? std::atoi(argv[2]) : 1200;
    std::string why;
    auto server = XServer::startXvfb(&why, 640, 480, 24);
    if (!server) {
        std::fprintf(stderr, "screenshot: %s\n", why.c_str());
        return 1;
    }
    DemoRun demo(server->display());
    if (!demo.answer("alt+n")) {
        std::fprintf(stderr, "screenshot: the question box never held the focus\n");
        return 1;
    }
    const Window w = demo.waitForWindow();
    if (w == 0) {
        std::fprintf(stderr, "screenshot: no demo window\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    const Image img = demo.x().grab(w);
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", img.width, img.height);
    for (const Rgb& p : img.pixels)
        std::fwrite(&p, 3, 1, out);
    std::fclose(out);
    if (!demo.type(w, "Escape"))
        std::fprintf(stderr, "screenshot: the window never held the focus\n");
    demo.process().wait(std::chrono::seconds(10));
    return 0;
}
