/* The GL checker's context and the driver's early start (see the header;
   gl_check_program is in checker_draw.cpp). EGL's surfaceless platform
   needs neither a window nor an X connection, so a process forked from the
   viewer opens a driver of its own and shares nothing with the viewer's. */
#include "gl_check.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace {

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

/* A GL 3.3 core context on `display`, current on this thread with no
   surface; EGL_NO_CONTEXT with the reason in `why`. */
EGLContext current_context(EGLDisplay display, std::string *why)
{
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") ||
        !epoxy_has_egl_extension(display, "EGL_KHR_no_config_context") || !eglBindAPI(EGL_OPENGL_API)) {
        *why = "no surfaceless GL context";
        return EGL_NO_CONTEXT;
    }
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return context;
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    *why = "no GL 3.3 core context";
    return EGL_NO_CONTEXT;
}

void compile_into(GLuint program, GLenum kind, const char *text)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
}

/* Mesa builds its GLSL compiler's built-in functions at a process's first
   compile (some 4 ms on llvmpipe) and keeps them while a context that
   compiled lives: a small program linked on the current context, so that the
   first real one does not wait for that. */
void start_compiler()
{
    GLuint program = glCreateProgram();
    compile_into(program, GL_VERTEX_SHADER, "#version 330\nvoid main() { gl_Position = vec4(0.0); }\n");
    compile_into(program, GL_FRAGMENT_SHADER,
                 "#version 330\nout vec4 color;\nvoid main() { color = sin(gl_FragCoord); }\n");
    glLinkProgram(program);
    glDeleteProgram(program);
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
    if (display == EGL_NO_DISPLAY || current_context(display, why) == EGL_NO_CONTEXT)
        return false;
    start_compiler();
    return true;
}
