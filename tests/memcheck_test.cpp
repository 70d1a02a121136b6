// The real binary under valgrind's memcheck, with the clock frozen: a few
// keys, then Escape. No invalid access and no definite leak may come from
// the program's own code.
#include <gtest/gtest.h>

#include "support/demo.h"
#include "support/driver.h"
#include "support/frame_log.h"
#include "support/xserver.h"

using namespace std::chrono_literals;

namespace {
// The <error> blocks of a valgrind XML report.
std::vector<std::string> errorBlocks(const std::string& xml)
{
    std::vector<std::string> blocks;
    size_t at = 0;
    while ((at = xml.find("<error>", at)) != std::string::npos) {
        const size_t end = xml.find("</error>", at);
        if (end == std::string::npos)
            break;
        blocks.push_back(xml.substr(at, end - at));
        at = end;
    }
    return blocks;
}

// Whether the innermost frame of an error's first stack, past valgrind's
// own allocator wrappers, lies in code under `dir`: the access was made,
// or the leaked block allocated, by that code itself.
bool innermostFrameIn(const std::string& error, const std::string& dir)
{
    const size_t stack = error.find("<stack>");
    const size_t end = error.find("</stack>", stack);
    size_t at = stack;
    while ((at = error.find("<frame>", at)) != std::string::npos && at < end) {
        const size_t close = error.find("</frame>", at);
        const std::string frame = error.substr(at, close - at);
        at = close;
        if (frame.find("vgpreload") != std::string::npos)
            continue;
        return frame.find(dir) != std::string::npos;
    }
    return false;
}

TEST(MemcheckTest, OwnCodeHasNoInvalidAccessOrLeak)
{
    std::string why;
    auto server = XServer::startXvfb(&why);
    ASSERT_TRUE(server) << why;
    const TempDir temp, runtime;
    const std::string& dir = temp.path();
    const std::string report = dir + "/memcheck.xml", frames = dir + "/frames";
    const std::string console = expectedReport(driverStrings(server->display()));

    XConnection x(server->display());
    Process p({"/usr/bin/valgrind", "--tool=memcheck", "--leak-check=full",
               "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite", "--num-callers=40",
               "--xml=yes", "--xml-file=" + report, buildDir() + "/taravelle"},
              {"DISPLAY=" + server->display(), preloading({"libframe_probe.so"}),
               "TARAVELLE_PROBE_LOG=" + frames, "TARAVELLE_PROBE_POSE_MS=5000",
               // A runtime folder of its own and no session bus, as every run.
               "XDG_RUNTIME_DIR=" + runtime.path(), "DBUS_SESSION_BUS_ADDRESS"});
    const Window box = x.waitForWindow(questionTitle, 120s);
    ASSERT_NE(box, 0u) << p.err();
    ASSERT_TRUE(x.focus(box));
    x.key("alt+n");
    const Window w = x.waitForWindow(windowTitle, 120s);
    ASSERT_NE(w, 0u) << p.err();
    ASSERT_TRUE(waitUntil(120s, [&] { return !readFrames(frames).empty(); })) << "no frame drawn";
    ASSERT_TRUE(x.focus(w));
    // Each key, then a frame drawn after it: valgrind runs every callback.
    for (const char* key : {"1", "2", "a", "2", "1"}) {
        const size_t before = readFrames(frames).size();
        x.key(key);
        ASSERT_TRUE(waitUntil(120s, [&] { return readFrames(frames).size() > before + 1; }))
            << "no frame after " << key;
    }
    x.key("Escape");
    const ProcessResult r = p.wait(180s);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(p.out(), console + farewell);

    const std::string xml = readFile(report);
    ASSERT_NE(xml.find("</valgrindoutput>"), std::string::npos) << "incomplete report";
    const std::string ownCode = "<dir>" + std::string(TARAVELLE_SOURCE_DIR) + "/src";
    int own = 0, others = 0;
    std::string first;
    for (const std::string& e : errorBlocks(xml)) {
        if (!innermostFrameIn(e, ownCode)) {
            ++others; // made by the driver, the toolkit or the loader
            continue;
        }
        if (own++ == 0)
            first = e;
    }
    std::printf("memcheck: %d errors from the program's own code, %d from libraries\n", own,
                others);
    EXPECT_EQ(own, 0) << first;
}
} // namespace
