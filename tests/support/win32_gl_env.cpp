// On Windows the tests draw on the desktop they run on (under Wine, the
// X server the runner chose).
#include "gl_env.h"
#include "gl_window.h"

void GlEnvironment::SetUp()
{
    createGlWindow();
}

void GlEnvironment::TearDown() {}
