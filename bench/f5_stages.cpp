/* The marks of one F5 (see the header). The compile call is linked through
   --wrap=D3DXCompileShaderFromFileA, so the viewer's call comes here first. */
#include "f5_stages.h"

#include "render.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <layer_test.h>
#include <string.h>

#include <chrono>

// Times one frame through three hooks that write into the single g_marks: the compile wrapper, the
// message sink and a replacement for the glDrawArrays pointer. marked_frame installs the hooks,
// arms the marks, draws, disarms them and puts the pointer back. It then checks that the expected
// events came and turns neighbouring moments into stage lengths.
extern "C" HRESULT WINAPI __real_D3DXCompileShaderFromFileA(LPCSTR file, const D3DXMACRO *defines,
                                                            LPD3DXINCLUDE include, LPCSTR entry, LPCSTR profile,
                                                            DWORD flags, LPD3DXBUFFER *code, LPD3DXBUFFER *messages,
                                                            LPD3DXCONSTANTTABLE *constants);

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const char *const k_f5_stage_names[kF5Stages] = {
    "ps_main in the server", "ps_main GL program",   "wait for ps_main_f", "ps_main_f GL program", "textures",
    "ps_main first draw",    "ps_main_f first draw", "finish and swap",
};

namespace {

/* The moments of one F5, in the order they happen. */
struct Marks {
    bool on = false;
    double start = 0;
    double compile_enter[2] = {0, 0}, compile_exit[2] = {0, 0};
    int compiles = 0;
    double loaded = 0;
    double draw_enter[2] = {0, 0}, draw_exit[2] = {0, 0};
    int draws = 0;
};

Marks g_marks;
PFNGLDRAWARRAYSPROC g_real_draw;  // the driver's: libepoxy's own may call through its pointer

void APIENTRY marked_draw(GLenum mode, GLint first, GLsizei count)
{
    // Decided once before the draw, and `draws` moves on only after it, so both moments land in
    // one slot. A third or later draw is passed on untimed.
    bool marked = g_marks.on && g_marks.draws < 2;
    if (marked)
        g_marks.draw_enter[g_marks.draws] = now_ms();
    g_real_draw(mode, first, count);
    if (marked)
        g_marks.draw_exit[g_marks.draws++] = now_ms();
}

void marked_message(const char *text)
{
    // Zero means not seen yet, so only the first such line of a frame is kept.
    if (g_marks.on && !g_marks.loaded && strncmp(text, "Load Shader.", 12) == 0)
        g_marks.loaded = now_ms();
}

}  // namespace

extern "C" HRESULT WINAPI __wrap_D3DXCompileShaderFromFileA(LPCSTR file, const D3DXMACRO *defines,
                                                            LPD3DXINCLUDE include, LPCSTR entry, LPCSTR profile,
                                                            DWORD flags, LPD3DXBUFFER *code, LPD3DXBUFFER *messages,
                                                            LPD3DXCONSTANTTABLE *constants)
{
    // The slot is claimed on entry and kept in a local for the exit mark; -1 forwards the call
    // unmarked, with marks off or both slots used.
    int at = g_marks.on && g_marks.compiles < 2 ? g_marks.compiles++ : -1;
    if (at >= 0)
        g_marks.compile_enter[at] = now_ms();
    HRESULT hr =
        __real_D3DXCompileShaderFromFileA(file, defines, include, entry, profile, flags, code, messages, constants);
    if (at >= 0)
        g_marks.compile_exit[at] = now_ms();
    return hr;
}

bool marked_frame(bool press_f5, F5Figures *figures)
{
    // The frame before left GL idle; the draws go through the mark while F5's frame is drawn.
    glFinish();
    g_real_draw = reinterpret_cast<PFNGLDRAWARRAYSPROC>(SDL_GL_GetProcAddress("glDrawArrays"));
    PFNGLDRAWARRAYSPROC epoxy_draw = glDrawArrays;
    if (!g_real_draw)
        return false;
    glDrawArrays = marked_draw;
    set_message_sink(marked_message);
    g_marks = Marks();
    g_marks.on = true;
    if (press_f5)
        layer_key_event(VK_F5, true);
    // Taken after the key event, so the time of that call falls in no stage.
    g_marks.start = now_ms();
    render_frame();
    glFinish();
    double end = now_ms();
    g_marks.on = false;
    if (press_f5)
        layer_key_event(VK_F5, false);
    set_message_sink(NULL);
    glDrawArrays = epoxy_draw;

    Marks &m = g_marks;
    // Both counters stop at 2, so this catches too few events but not extra ones; `figures` is
    // still untouched here.
    if (m.compiles != (press_f5 ? 2 : 0) || !m.loaded != !press_f5 || m.draws != 2)
        return false;
    // Without F5 the first four stages become 0, and kTextures holds all the time from the start
    // to the first draw.
    if (!press_f5)
        m.compile_exit[0] = m.compile_enter[1] = m.compile_exit[1] = m.loaded = m.start;
    // Each stage ends where the next begins, so the stages add up to the total: start 100 and
    // compile_exit[0] 112 give 12 for stage 0. The gap between the draws counts towards the
    // second, as draw_enter[1] is left out.
    const double bounds[kF5Stages + 1] = {m.start,           m.compile_exit[0], m.compile_enter[1],
                                          m.compile_exit[1], m.loaded,          m.draw_enter[0],
                                          m.draw_exit[0],    m.draw_exit[1],    end};
    for (int s = 0; s < kF5Stages; s++)
        figures->stage[s].push_back(bounds[s + 1] - bounds[s]);
    figures->total.push_back(end - m.start);
    return true;
}
