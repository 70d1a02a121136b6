// Soak: the real binary under a seeded random stream of key presses and
// window resizes, for about a minute under CI (15 s elsewhere).
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <thread>

#include "src/input/keys.h"
#include "support/demo.h"
#include "support/driver.h"
#include "support/frame_log.h"
#include "support/inert_keys.h"
#include "support/proc.h"
#include "support/xserver.h"

using namespace std::chrono_literals;

namespace {
TEST(SoakTest, SurvivesRandomKeysAndResizes)
{
    const auto duration = underCi() ? 60s : 15s;
    std::string why;
    auto server = XServer::startXvfb(&why, 1920, 1200, 24);
    ASSERT_TRUE(server) << why;
    const TempDir temp;
    const std::string& dir = temp.path();
    const std::string log = dir + "/frames";
    // Large blocks (the frame buffers of each new window size) are mapped
    // and unmapped one by one, so resident memory follows what is live
    // instead of what the allocator's heap has grown to hold.
    Demo demo(server->display(), {},
              {preloading({"libframe_probe.so"}), "TARAVELLE_PROBE_LOG=" + log,
               "MALLOC_MMAP_THRESHOLD_=131072"});
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    ASSERT_TRUE(demo.x().focus(w));

    // Every key but Escape, which would end the run, and the inert ones.
    std::vector<std::string> keys;
    for (const KeyCommand& command : keyCommands)
        if (command.key != keyEscape)
            keys.emplace_back(1, static_cast<char>(command.key));
    for (const InertKey& key : inertKeys())
        if (key.typed != nullptr)
            keys.emplace_back(key.typed);
    keys.insert(keys.end(), std::begin(inertSpecialKeys), std::end(inertSpecialKeys));
    std::mt19937 rng(20261222);
    auto resize = [&](int width, int height) {
        XResizeWindow(demo.x().get(), w, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        XSync(demo.x().get(), False);
    };
    // Resize to the start size and let some frames be drawn at that size
    // before a reading.
    auto frameCount = [&] { return readFrames(log).size(); };
    auto settledRss = [&] {
        resize(350, 350);
        const auto before = frameCount();
        EXPECT_TRUE(waitUntil(20s, [&] { return frameCount() > before + 20; })) << "no frames";
        return residentKiB(demo.process().pid());
    };

    const auto start = std::chrono::steady_clock::now();
    const auto warmEnd = start + duration / 4, end = start + duration;
    long rssAfterWarmUp = -1;
    int actions = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (rssAfterWarmUp < 0 && std::chrono::steady_clock::now() > warmEnd)
            rssAfterWarmUp = settledRss();
        const int pick = static_cast<int>(rng() % 10);
        if (pick < 7) {
            demo.x().key(keys[rng() % keys.size()]);
        } else if (pick == 7) {
            const bool narrow = rng() % 2, low = rng() % 2;
            resize(narrow ? 1 : 1600, low ? 1 : 1200); // the extremes
        } else {
            resize(1 + static_cast<int>(rng() % 1600), 1 + static_cast<int>(rng() % 1200));
        }
        ++actions;
        // The stream's own pacing, a user's rate of keys and drags; not a wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 25));
        if (actions % 50 == 0) {
            ASSERT_TRUE(demo.process().running()) << "died after " << actions << " actions\n"
                                                  << demo.process().err();
        }
    }
    const long rssAtEnd = settledRss();
    ASSERT_TRUE(demo.process().running()) << demo.process().err();
    EXPECT_GT(rssAfterWarmUp, 0);
#ifndef __SANITIZE_ADDRESS__
    // Under AddressSanitizer resident memory is mostly the sanitizer's own
    // quarantine of freed blocks, which fills for minutes; the plain build
    // holds the program to the limit.
    EXPECT_LE(rssAtEnd, rssAfterWarmUp * 1.02)
        << "resident memory grew from " << rssAfterWarmUp << " to " << rssAtEnd << " KiB";
#endif

    demo.expectQuitOnEscape();
    const std::string out = demo.process().out();
    EXPECT_TRUE(out.ends_with(farewell)) << out;

    // Every frame turned by angles in [0, 360).
    const std::vector<Frame> frames = readFrames(log);
    int outOfRange = 0;
    for (const Frame& f : frames) {
        for (const double a : f.angle)
            outOfRange += !(a >= 0.0 && a < 360.0);
    }
    EXPECT_GT(frames.size(), 100u);
    EXPECT_EQ(outOfRange, 0);
    std::printf("%d actions, %zu frames, resident %ld -> %ld KiB\n", actions, frames.size(),
                rssAfterWarmUp, rssAtEnd);
}
} // namespace
