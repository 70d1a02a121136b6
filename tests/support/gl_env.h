// A real GL context for in-process tests, set up once per test executable:
// on Linux an Xvfb server of the test's own and a toolkit window on it; on
// Windows a toolkit window on the desktop it runs on.
#pragma once

#include <gtest/gtest.h>
#include <memory>

class GlEnvironment : public ::testing::Environment {
  public:
    static const int windowSize = 800; // pixels, room for every viewport tested
    void SetUp() override;
    void TearDown() override;
};
