/* The screen saver: when the display has been idle for the screen-saver
   timeout, the window procedure is asked with WM_SYSCOMMAND SC_SCREENSAVE and
   SC_MONITORPOWER, as on the platform. Refused, SDL keeps the screen saver
   inhibited; passed on to DefWindowProcA, it is allowed until input comes. */
#include "win32_internal.h"

namespace {

/* Idle time is counted on the tick clock from the last input the layer saw
   (on X11 the raw events of every device): the server's own idle time cannot
   serve, SDL resets it every 30 s while it inhibits the screen saver. Where
   the X server gives no timeout, the platform's default of ten minutes. */
const DWORD kIdleTimeoutMs = 10 * 60 * 1000;
const DWORD kPollIntervalMs = 100;

DWORD g_last_input;
DWORD g_last_poll;
bool g_started;
bool g_asked;
bool g_allowed;

void inhibit()
{
    g_allowed = false;
    if (video_up())
        SDL_DisableScreenSaver();
}

}  // namespace

void screensaver_note_input() { g_last_input = tick_now(); }

void screensaver_allow(bool start_now)
{
    g_allowed = true;
    if (!video_up())
        return;
    SDL_EnableScreenSaver();
    /* SDL resets the server's idle timer as it lifts the inhibition, which
       would put the start off by a whole timeout; the platform starts the
       screen saver at once. */
    if (start_now)
        x11_start_saver();
}

void screensaver_reset()
{
    g_started = false;
    g_asked = false;
    if (g_allowed)
        inhibit();
}

void screensaver_poll()
{
    HWND window = any_window();
    if (!window || !video_up())
        return;
    DWORD now = tick_now();
    if (!g_started) {
        g_started = true;
        g_last_input = now;
    } else if (now - g_last_poll < kPollIntervalMs) {
        return;
    }
    g_last_poll = now;

    DWORD idle = now - g_last_input, timeout = kIdleTimeoutMs;
    if (x11_saver_timeout(&timeout) && timeout == 0)
        return;
    if (idle < timeout) {
        /* Input ended the idle time: the next timeout asks again. */
        g_asked = false;
        if (g_allowed)
            inhibit();
        return;
    }
    if (g_asked)
        return;
    g_asked = true;
    send_message(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    /* lParam 2: the display is being shut off. */
    send_message(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
}
