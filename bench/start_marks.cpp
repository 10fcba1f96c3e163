/* Marks of the viewer's start-up, for frame_bench: loaded into the viewer
   with LD_PRELOAD, it passes the SDL calls that make the video, the window
   and the GL context on to SDL and writes the monotonic clock around each on
   standard error ("start mark NAME NS"), with SDL_GL_LoadLibrary called
   just before the window (as SDL_CreateWindow would call it first) to tell
   the GL driver stack's load and start from the window; and the time spent
   in dlopen within each,
   and a line for each library that takes dlopen 0.1 ms or more ("start
   dlopen FILE MS").
   GL's shader compiles and first draw are marked through libepoxy's dispatch
   pointers, from the context on. Nothing of the viewer or the layer changes
   for it. */
#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

long long now_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void mark(const char *name, long long ns) { fprintf(stderr, "start mark %s %lld\n", name, ns); }

template <class F>
F next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

/* Nanoseconds in dlopen on the program's first thread, the outermost calls
   only, since the last take. */
pthread_t g_first_thread;
long long g_dlopen_ns;
thread_local int t_dlopen_depth;

long long take_dlopen()
{
    long long spent = g_dlopen_ns;
    g_dlopen_ns = 0;
    return spent;
}

/* The GL shaders compiled and the first draw, each marked once. The marks
   call the driver's functions; libepoxy's pointers hold its own until the
   first draw, which puts them back. */
PFNGLCOMPILESHADERPROC g_compile, g_epoxy_compile;
PFNGLDRAWARRAYSPROC g_draw, g_epoxy_draw;
int g_compiles;

void APIENTRY marked_compile(GLuint shader)
{
    char name[32];
    snprintf(name, sizeof name, "gl-compile-%d", ++g_compiles);
    mark(name, now_ns());
    g_compile(shader);
}

void APIENTRY marked_draw(GLenum mode, GLint first, GLsizei count)
{
    mark("first-draw", now_ns());
    glDrawArrays = g_epoxy_draw;
    glCompileShader = g_epoxy_compile;
    g_draw(mode, first, count);
}

/* With START_MARKS_LOAD_DRIVER set to "start" (at the first constructor) or
   "video" (as SDL's video starts), a thread loads the GL driver stack the
   window will load, so that the window's dlopen finds it loaded: what
   loading the driver on a thread of its own would give. */
void *load_driver(void *)
{
    const char *libraries[] = {"libGL.so.1", "libGLX_mesa.so.0", "libEGL.so.1", "libEGL_mesa.so.0",
                               "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    long long start = now_ns();
    for (const char *library : libraries)
        dlopen(library, RTLD_NOW | RTLD_LOCAL);
    mark("driver-loaded", now_ns());
    fprintf(stderr, "start driver thread %.2f ms\n", (now_ns() - start) / 1e6);
    return nullptr;
}

void start_loading_driver(const char *when)
{
    const char *setting = getenv("START_MARKS_LOAD_DRIVER");
    pthread_t thread;
    if (setting && strcmp(setting, when) == 0 && pthread_create(&thread, nullptr, load_driver, nullptr) == 0)
        pthread_detach(thread);
}

__attribute__((constructor)) void loaded()
{
    mark("loaded", now_ns());
    g_first_thread = pthread_self();
    start_loading_driver("start");
}

}  // namespace

extern "C" {

void *dlopen(const char *file, int mode) noexcept
{
    static auto real = next<void *(*)(const char *, int)>("dlopen");
    long long start = now_ns();
    t_dlopen_depth++;
    void *handle = real(file, mode);
    if (--t_dlopen_depth == 0 && pthread_equal(pthread_self(), g_first_thread)) {
        long long spent = now_ns() - start;
        g_dlopen_ns += spent;
        if (file && spent >= 100000)
            fprintf(stderr, "start dlopen %s %.2f ms\n", file, spent / 1e6);
    }
    return handle;
}

int SDL_InitSubSystem(Uint32 flags)
{
    static auto real = next<int (*)(Uint32)>("SDL_InitSubSystem");
    mark("video-enter", now_ns());
    start_loading_driver("video");
    int result = real(flags);
    mark("video-exit", now_ns());
    return result;
}

SDL_Window *SDL_CreateWindow(const char *title, int x, int y, int w, int h, Uint32 flags)
{
    static auto real = next<SDL_Window *(*)(const char *, int, int, int, int, Uint32)>("SDL_CreateWindow");
    mark("window-enter", now_ns());
    take_dlopen();
    // The GL library first, as SDL_CreateWindow loads it before it makes the
    // window: the load and the driver's start apart from the window itself.
    // SDL counts the loads, and the window's finds it loaded.
    if (flags & SDL_WINDOW_OPENGL) {
        SDL_GL_LoadLibrary(nullptr);
        mark("gl-library-exit", now_ns());
        mark("gl-library-dlopen", take_dlopen());
    }
    SDL_Window *window = real(title, x, y, w, h, flags);
    mark("window-exit", now_ns());
    return window;
}

SDL_GLContext SDL_GL_CreateContext(SDL_Window *window)
{
    static auto real = next<SDL_GLContext (*)(SDL_Window *)>("SDL_GL_CreateContext");
    mark("context-enter", now_ns());
    take_dlopen();
    SDL_GLContext context = real(window);
    mark("context-exit", now_ns());
    mark("context-dlopen", take_dlopen());
    if (context && !g_draw) {
        g_compile = reinterpret_cast<PFNGLCOMPILESHADERPROC>(SDL_GL_GetProcAddress("glCompileShader"));
        g_draw = reinterpret_cast<PFNGLDRAWARRAYSPROC>(SDL_GL_GetProcAddress("glDrawArrays"));
        if (!g_compile || !g_draw)
            return context;
        g_epoxy_compile = glCompileShader;
        g_epoxy_draw = glDrawArrays;
        glCompileShader = marked_compile;
        glDrawArrays = marked_draw;
    }
    return context;
}

}  // extern "C"
