// gtest first: the X11 headers behind demo.h define macros it cannot take.
#include <gtest/gtest.h>

#include "demo.h"

using namespace std::chrono_literals;

void Demo::answer(const std::string& keys)
{
    EXPECT_TRUE(DemoRun::answer(keys)) << "the window never held the focus";
}

void Demo::type(Window w, const std::string& keys)
{
    EXPECT_TRUE(DemoRun::type(w, keys)) << "the window never held the focus";
}

void Demo::expectOrdinaryWindow(Window w)
{
    int left, top, width, height;
    x().geometry(w, &left, &top, &width, &height);
    EXPECT_EQ(width, 350);
    EXPECT_EQ(height, 350);
    // The position is the frame's, where a window manager put one around it.
    x().geometry(x().frameOf(w), &left, &top, &width, &height);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(top, 100);
}

void Demo::expectQuitOnEscape(Window w)
{
    EXPECT_TRUE(x().focus(w)) << "the window never held the focus";
    expectQuitOnEscape();
}

void Demo::expectQuitOnEscape()
{
    x().key("Escape");
    const ProcessResult r = process().wait(20s);
    ASSERT_FALSE(r.timedOut) << "Escape must end the program";
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << process().err();
    EXPECT_EQ(r.exitCode, 1);
}
