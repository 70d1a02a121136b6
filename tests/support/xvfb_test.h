// A fixture for suites of the real binary: an Xvfb server of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "support/xserver.h"

// An Xvfb server in `server`, or the running test failed.
inline void startXvfbForTest(std::unique_ptr<XServer>* server)
{
    std::string why;
    *server = XServer::startXvfb(&why);
    ASSERT_TRUE(*server) << why;
}

class XvfbTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        startXvfbForTest(&server_);
    }
    const std::string& display() const
    {
        return server_->display();
    }

    std::unique_ptr<XServer> server_;
};
