/*
 * Opens a small window with a GLX context current on it, reads the GL strings and viewport limits,
 * then takes everything down again. The GL queries need a current context, so they sit between the
 * two glXMakeCurrent calls.
 */
#include "driver.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <stdexcept>

#include "x11.h"

namespace {
std::string glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    // A std::string cannot be built from null, so a name the library does not give becomes "".
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}
} // namespace

DriverStrings driverStrings(const std::string& display, bool direct)
{
    XConnection x(display); // watched: a silent server fails the test
    Display* dpy = x.get();
    int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    XVisualInfo* vi = glXChooseVisual(dpy, DefaultScreen(dpy), attrs);
    if (vi == nullptr)
        throw std::runtime_error("no GLX visual on " + display);
    XSetWindowAttributes swa = {};
    // The chosen visual may differ from the root window's, and a window's colormap must match its
    // visual.
    swa.colormap = XCreateColormap(dpy, DefaultRootWindow(dpy), vi->visual, AllocNone);
    const Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 16, 16, 0, vi->depth,
                                   InputOutput, vi->visual, CWColormap, &swa);
    GLXContext ctx = glXCreateContext(dpy, vi, nullptr, direct ? True : False);
    glXMakeCurrent(dpy, w, ctx);
    DriverStrings d;
    d.vendor = glString(GL_VENDOR);
    d.renderer = glString(GL_RENDERER);
    d.version = glString(GL_VERSION);
    GLint largest[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    d.maxViewportWidth = largest[0];
    d.maxViewportHeight = largest[1];
    glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, w);
    XFreeColormap(dpy, swa.colormap);
    XFree(vi);
    return d;
}
