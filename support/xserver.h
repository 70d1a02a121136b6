// Virtual X servers started and stopped by the tests themselves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "process.h"

class XServer {
  public:
    // Xvfb with one screen of the given size and depth, and `options` of its own.
    static std::unique_ptr<XServer> startXvfb(std::string* whyNot, int width = 1024,
                                              int height = 768, int depth = 24,
                                              const std::vector<std::string>& options = {});
    // Xvfb as CI systems and xvfb-run start it: it resets itself whenever
    // its last client leaves.
    static std::unique_ptr<XServer> startResettingXvfb(std::string* whyNot);
    // Xorg with the dummy video driver, 16 bits per pixel, 1024x768 with a
    // 640x480 mode to switch to, and 800x600, 800x480 and 640x400 for other
    // programs' switches, at `depth` bits instead of 16 when given. With
    // `screens` above 1, as many X screens of that kind in a row, each of
    // its own dummy card, right of the one before. Needs root.
    static std::unique_ptr<XServer> startXorgDummy(std::string* whyNot, int depth = 16,
                                                   int screens = 1);

    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const
    {
        return display_;
    } // ":N"
    // The server's own log, where it keeps one (Xorg).
    const std::string& log() const
    {
        return log_;
    }
    void stop(); // ends the server and waits for it
    // Sends the server `sig`: SIGSTOP leaves its clients unanswered,
    // SIGCONT lets it go on.
    void signal(int sig);
    // Removes the server's files (its log) while it runs on, for a server
    // left to end with the test process.
    void removeFiles();

  private:
    XServer() = default;
    static std::unique_ptr<XServer> launch(const std::string& program,
                                           const std::vector<std::string>& extra,
                                           const std::string& dir, std::string* whyNot);
    std::unique_ptr<Process> process_;
    std::string display_;
    std::string dir_;
    std::string log_;
};

// True when the tests run under CI, where nothing may be skipped.
bool underCi();
