#include "xorg_test.h"

#include <gtest/gtest.h>

void startXorgDummyForTest(std::unique_ptr<XServer>* server)
{
    std::string why;
    *server = XServer::startXorgDummy(&why);
    if (*server)
        return;
    if (underCi())
        FAIL() << "CI must run the game-mode tests: " << why;
    GTEST_SKIP() << "no Xorg dummy server here: " << why;
}
