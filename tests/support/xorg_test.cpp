#include "xorg_test.h"

#include <gtest/gtest.h>

#include "support/x11.h"

namespace {
// A server that stops answering fails the running test, on the test's own
// thread (x11.h).
const bool silentServersFail = [] {
    onSilentServer([](const std::string& what) { ADD_FAILURE() << what; });
    return true;
}();
} // namespace

void startXorgDummyForTest(std::unique_ptr<XServer>* server, int depth, int screens)
{
    std::string why;
    *server = XServer::startXorgDummy(&why, depth, screens);
    if (*server)
        return;
    if (underCi())
        FAIL() << "CI must run the game-mode tests: " << why;
    GTEST_SKIP() << "no Xorg dummy server here: " << why;
}
