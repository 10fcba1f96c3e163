/* Present: the back buffer into the window, and the pacing of interval one
   where the driver cannot wait for the refresh. */
#include "device.h"
#include "faults.h"

#include "texture.h"
#include "win32_window.h"

#include <SDL.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

namespace {

const long long kRefreshNs = 1000000000LL / 60;

long long monotonic_ns()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

/* For a benchmark that starts the program: with LAYER_REPORT_FIRST_PRESENT
   set, the first Present waits for the frame to be drawn and writes the
   monotonic clock as one line on standard error. */
void report_first_present()
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    if (!getenv("LAYER_REPORT_FIRST_PRESENT"))
        return;
    glFinish();
    fprintf(stderr, "layer: first present at %lld ns\n", monotonic_ns());
}

}  // namespace

HRESULT Device::Present(const RECT *source, const RECT *dest, HWND, const RGNDATA *)
{
    layer_count_call(LayerCall::Present);
    if (in_scene_)
        return D3DERR_INVALIDCALL;
    if ((source || dest) && params_.SwapEffect != D3DSWAPEFFECT_COPY)
        return D3DERR_INVALIDCALL;
    if (!make_current())
        return D3DERR_DEVICELOST;
    SDL_Window *sdl = win32_sdl_window(window_);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(sdl, &width, &height);
    // The only flip of the layer: GL's window rows run bottom up.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, back_buffer_->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, (GLint)back_buffer_->width(), (GLint)back_buffer_->height(), 0, height, width, 0,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(sdl);
    report_first_present();
    glBindFramebuffer(GL_FRAMEBUFFER, target_->framebuffer);
    pace();
    return D3D_OK;
}

void Device::pace()
{
    if (driver_syncs_ || !present_pacing_enabled() ||
        params_.PresentationInterval == (UINT)D3DPRESENT_INTERVAL_IMMEDIATE)
        return;
    long long now = monotonic_ns();
    // More than a refresh late: start the cadence again instead of catching up.
    if (next_present_ns_ == 0 || now - next_present_ns_ > kRefreshNs) {
        next_present_ns_ = now;
    } else if (now < next_present_ns_) {
        timespec until = {(time_t)(next_present_ns_ / 1000000000LL), (long)(next_present_ns_ % 1000000000LL)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
    next_present_ns_ += kRefreshNs;
}
