/* Present: the back buffer into the window, and the pacing of interval one
   where the driver cannot wait for the refresh. */
#include "device.h"
#include "faults.h"
#include "gl_objects.h"
#include "monotonic_clock.h"

#include "texture.h"
#include "win32_window.h"

#include <SDL.h>
#include <errno.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

namespace {

const long long kRefreshNs = 1000000000LL / 60;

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

/* One triangle over the window, reading the back buffer at each pixel's
   centre through a nearest sampler, rows flipped: the texel GL's nearest
   blit takes. llvmpipe draws a texture read of an interpolated coordinate
   as fast as its blit, and faster than texelFetch of a computed texel. */
const char kPresentVertex[] = "#version 330\n"
                              "out vec2 layer_uv;\n"
                              "void main() {\n"
                              "    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
                              "    layer_uv = vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5;\n"
                              "    gl_Position = vec4(corner, 0.0, 1.0);\n"
                              "}\n";
const char kPresentFragment[] = "#version 330\n"
                                "in vec2 layer_uv;\n"
                                "uniform sampler2D layer_back_buffer;\n"
                                "out vec4 layer_color;\n"
                                "void main() { layer_color = texture(layer_back_buffer, layer_uv); }\n";

}  // namespace

bool Device::build_present()
{
    present_program_ = program_link(kPresentVertex, kPresentFragment, "CreateDevice");
    if (!present_program_)
        return false;
    glUseProgram(present_program_);
    glUniform1i(glGetUniformLocation(present_program_, "layer_back_buffer"), (GLint)(kScratchUnit - GL_TEXTURE0));
    glUseProgram(0);
    present_vertex_array_ = gl_create(kGlVertexArray);
    present_sampler_ = gl_create(kGlSampler);
    glSamplerParameteri(present_sampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(present_sampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(present_sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(present_sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

HRESULT Device::Present(const RECT *source, const RECT *dest, HWND, const RGNDATA *)
{
    layer_count_call(LayerCall::Present);
    if (in_scene_)
        return D3DERR_INVALIDCALL;
    if ((source || dest) && params_.SwapEffect != D3DSWAPEFFECT_COPY)
        return D3DERR_INVALIDCALL;
    if (!make_current())
        return D3DERR_DEVICELOST;
    // A message-only window is never shown: there is nothing to draw it into.
    // The back buffer keeps the frame for GetRenderTargetData.
    if (win32_message_only(window_)) {
        report_first_present();
        trim_after_compiles();
        pace();
        return D3D_OK;
    }
    SDL_Window *sdl = win32_sdl_window(window_);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(sdl, &width, &height);
    // The only flip of the layer: GL's window rows run bottom up. Drawn, not
    // blitted: llvmpipe compiles code for its first blit at every start, and
    // its shader cache keeps none of it, which made the first Present slow;
    // this draw's shaders come from the cache from the second start on. The
    // device's state needs no change but the depth test: no blending,
    // stencil or scissor, and the triangle faces front.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glUseProgram(present_program_);
    const GLuint scratch = kScratchUnit - GL_TEXTURE0;
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, back_texture_);
    glBindSampler(scratch, present_sampler_);
    glBindVertexArray(present_vertex_array_);
    if (depth_)
        glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (depth_)
        glEnable(GL_DEPTH_TEST);
    glBindVertexArray(vertex_array_);
    glBindSampler(scratch, 0);
    SDL_GL_SwapWindow(sdl);
    report_first_present();
    glBindFramebuffer(GL_FRAMEBUFFER, target_->framebuffer);
    glViewport(0, 0, (GLsizei)target_->width(), (GLsizei)target_->height());
    trim_after_compiles();
    pace();
    return D3D_OK;
}

/* The driver compiles a new program at its first draw, on this thread, while
   its own threads allocate and free beside it; glibc's allocator keeps what
   that frees in its arenas, where the pattern leaves most of it unused: the
   viewer grew by some 3 MB a reload after code edits (116 MB to 337 MB in
   60), and malloc_trim gave back all but a few MB of it. A trim costs the
   next reload as much again in page faults (its textures, about 3 ms), so
   once the frame after one with a new program's first draw is presented,
   the free memory goes back to the system only when it has grown beyond
   kKeptFreeBytes; before the wait for the next refresh (a trim took 1.7 ms,
   at most 3 ms, in 60 reloads). */
const size_t kKeptFreeBytes = (size_t)64 << 20;

void Device::trim_after_compiles()
{
    if (trim_due_ && mallinfo2().fordblks > kKeptFreeBytes)
        malloc_trim(0);
    trim_due_ = new_program_drawn_;
    new_program_drawn_ = false;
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
