// The real taravelle binary driven as a user would (demo_run.h), with what
// the suites expect of it as GoogleTest checks.
#pragma once

#include <string>

#include "support/demo_run.h"

class Demo : public DemoRun {
  public:
    using DemoRun::DemoRun;

    // As DemoRun's, expecting the focus to hold.
    void answer(const std::string& keys);
    void type(Window w, const std::string& keys);
    // Expects `w` to be the ordinary 350x350 window at (100, 100).
    void expectOrdinaryWindow(Window w);
    // Types Escape into `w` and expects the program to exit with status 1.
    void expectQuitOnEscape(Window w);
    // The same where the program has the keyboard to itself (full screen).
    void expectQuitOnEscape();
};
