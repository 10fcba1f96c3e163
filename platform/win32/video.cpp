/* SDL's video, started once for the first window: a display for a normal
   window, SDL's headless driver for a message-only one, and the reason when
   neither can be had; and whether the video is still up. */
#include "win32_internal.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>

namespace {

bool g_video_up;
bool g_video_headless;  // started for a message-only window, on the offscreen driver

/* SDL's video on the given drivers (a comma-separated list), which hold for
   this start only; on SDL's own choice when `drivers` is null. */
bool init_video(const char *drivers)
{
    if (!drivers)
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return up;
}

/* libwayland-client connects to WAYLAND_SOCKET, else to WAYLAND_DISPLAY
   ("wayland-0" when unset) inside XDG_RUNTIME_DIR unless the name is a path.
   With neither an absolute path it cannot connect, and says so on standard
   error in a line of its own that names XDG_RUNTIME_DIR. */
bool wayland_reachable()
{
    if (getenv("WAYLAND_SOCKET"))
        return true;
    const char *display = getenv("WAYLAND_DISPLAY");
    const char *runtime_dir = getenv("XDG_RUNTIME_DIR");
    return (display && display[0] == '/') || (runtime_dir && runtime_dir[0] == '/');
}

/* Every driver SDL has, in its order of preference, but Wayland; false
   when that leaves none or does not fit. */
bool drivers_but_wayland(char *list, size_t size)
{
    size_t used = 0;
    list[0] = '\0';
    for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
        const char *name = SDL_GetVideoDriver(i);
        if (!name || strcmp(name, "wayland") == 0)
            continue;
        size_t length = strlen(name);
        if (used + length + 2 > size)
            return false;
        if (used)
            list[used++] = ',';
        memcpy(list + used, name, length + 1);
        used += length;
    }
    return used > 0;
}

/* SDL probes its drivers in turn until one starts. A Wayland probe that
   cannot connect would print libwayland's line before the layer's own
   reason, so it is left out then, unless a driver is asked for by name. */
bool start_display_video(bool named)
{
    char drivers[256];
    if (named || wayland_reachable() || !drivers_but_wayland(drivers, sizeof drivers))
        return init_video(nullptr);
    return init_video(drivers);
}

/* What SDL must find before any of its starts. */
void prepare_sdl()
{
    /* A write to a display that hung up must fail like any other call and
       take the lost-display path; the platform has no such signal. */
    struct sigaction pipe_action;
    if (sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL)
        signal(SIGPIPE, SIG_IGN);
    /* SDL would turn SIGINT and SIGTERM into a quit event nobody reads. */
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

}  // namespace

void start_sdl_core()
{
    prepare_sdl();
    SDL_InitSubSystem(0);
}

bool video_started() { return g_video_up; }

bool video_up() { return g_video_up && !x11_lost(); }

bool start_video(bool message_only, const char **why, const char **detail)
{
    if (g_video_up) {
        if (g_video_headless && !message_only) {
            *why = "the video was started without a display, for a message-only window";
            return false;
        }
        return true;
    }
    prepare_sdl();
    const bool named = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
    if (message_only) {
        /* SDL's headless driver, unless a driver is asked for by name. */
        if (!init_video(named ? nullptr : "offscreen")) {
            *why = "no video for a message-only window";
            *detail = SDL_GetError();
            return false;
        }
        g_video_headless = !named;
    } else if (!start_display_video(named)) {
        *why = "no video";
        *detail = SDL_GetError();
        return false;
    }
    /* Unless asked for by name, SDL falls back to its headless driver when
       there is no display; for a window that is no display at all. */
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!message_only && !named && driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const char *display = getenv("DISPLAY");
        if (display && *display) {
            *why = "cannot open the display named in DISPLAY";
            *detail = display;
        } else {
            *why = "no display: DISPLAY is not set";
        }
        return false;
    }
    g_video_up = true;
    SDL_DisableScreenSaver();
    return true;
}
