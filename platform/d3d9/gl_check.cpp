/* The GL checker's context (see the header; gl_check_program is in
   checker_draw.cpp). EGL's surfaceless platform
   needs neither a window nor an X connection, so a process forked from the
   viewer opens a driver of its own and shares nothing with the viewer's. */
#include "gl_check.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace {

bool failed(const char *what, std::string *why)
{
    *why = what;
    return false;
}

/* The surfaceless display, initialised; EGL_NO_DISPLAY with the reason in `why`. */
EGLDisplay surfaceless_display(std::string *why)
{
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        *why = "no EGL surfaceless platform";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        *why = "EGL does not start";
        return EGL_NO_DISPLAY;
    }
    return display;
}

}  // namespace

void gl_load_driver()
{
    // Kept, not terminated: that would unload the driver the window loads next.
    std::string why;
    surfaceless_display(&why);
}

bool gl_check_context(std::string *why)
{
    EGLDisplay display = surfaceless_display(why);
    if (display == EGL_NO_DISPLAY)
        return false;
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") ||
        !epoxy_has_egl_extension(display, "EGL_KHR_no_config_context") || !eglBindAPI(EGL_OPENGL_API))
        return failed("no surfaceless GL context", why);
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return failed("no GL 3.3 core context", why);
    return true;
}
