// A real Mesa context for in-process tests: an Xvfb server of the test's
// own and a toolkit window on it, set up once per test executable.
#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "xserver.h"

class GlEnvironment : public ::testing::Environment {
  public:
    static const int windowSize = 800; // pixels, room for every viewport tested
    void SetUp() override;
    void TearDown() override;
    static XServer* server();
};
