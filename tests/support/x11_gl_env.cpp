#include "gl_env.h"
#include "gl_window.h"

#include <GL/freeglut.h>
#include <cstdlib>

#include "gl_hooks.h"
#include "support/xserver.h"

namespace {
// Never deleted: the server ends with this process (see TearDown).
XServer* xserver = nullptr;
} // namespace

void GlEnvironment::SetUp()
{
    std::string why;
    xserver = XServer::startXvfb(&why).release();
    ASSERT_TRUE(xserver != nullptr) << why;
    setenv("DISPLAY", xserver->display().c_str(), 1);

    createGlWindow();
}

void GlEnvironment::TearDown()
{
    if (xserver != nullptr)
        xserver->removeFiles();
    // The window, the toolkit and the server go with the process, as in the
    // demo itself: closing the display here would unload the GL driver
    // before the sanitizer build's leak checker can name it, and stopping
    // the server would break the toolkit's exit. The server ends when this
    // process does.
}
