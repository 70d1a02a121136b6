// A fixture for suites of the real binary: an Xvfb server of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "xserver.h"

class XvfbTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::string why;
        server_ = XServer::startXvfb(&why);
        ASSERT_TRUE(server_) << why;
    }
    const std::string& display() const
    {
        return server_->display();
    }

    std::unique_ptr<XServer> server_;
};
