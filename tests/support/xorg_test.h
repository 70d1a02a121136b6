// Xorg with the dummy driver for a test that needs real mode switches.
#pragma once

#include <memory>

#include "support/xserver.h"

// The server in `server`, or the running test failed under CI and skipped
// elsewhere (gtest then runs no test body after SetUp; a body checks
// `server`).
void startXorgDummyForTest(std::unique_ptr<XServer>* server, int depth = 16, int screens = 1);
