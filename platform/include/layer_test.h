/* Test hooks of the Linux layer. Not a platform header: only tests and
   benchmarks include it, never the viewer's sources. */
#ifndef LAYER_TEST_H
#define LAYER_TEST_H

#include <windows.h>

#include <vector>

struct IDirect3DSurface9;

/* The calls a test can make fail or count. A failure is the one the platform
   reports for that call (D3DXCompileShaderFromFileA fails with an error
   message); CompileWithoutMessages makes the next compile that succeeds hand
   back no message buffer; fork fails the start of the compile server. The
   last three are counted only. */
enum class LayerCall {
    RegisterClassExA,
    CreateWindowExA,
    Direct3DCreate9,
    CreateDevice,
    CreateTexture,
    GetSurfaceLevel,
    GetBackBuffer,
    CreatePixelShader,
    BeginScene,
    LockRect,
    D3DXCompileShaderFromFileA,
    CompileWithoutMessages,
    fork,
    Present,
    SetPixelShaderConstantF,
    DefWindowProcA,
    Count,
};

/* Makes the next `count` calls of `call` fail. */
void layer_fail_next(LayerCall call, int count = 1);

/* Calls of `call` since the last reset, failed ones included. */
int layer_call_count(LayerCall call);

/* The window, message and parameters of the last DefWindowProcA call. */
void layer_last_default_message(MSG *message);

/* The last line the layer wrote for a refused call ("d3d9: CreateDevice:
   no window"); empty when none since the last reset. */
const char *layer_last_refusal();

/* Layer objects (Direct3D objects and compiler buffers) alive right now. */
int layer_live_objects();

/* Milliseconds added to what timeGetTime returns. */
void layer_set_tick_offset(DWORD milliseconds);

/* Holds timeGetTime at exactly `milliseconds` until the next reset, so that a
   test can give each frame an exact step. */
void layer_hold_tick(DWORD milliseconds);

/* A key press or release as if it came from the keyboard: it reaches
   GetAsyncKeyState and, as WM_KEYDOWN / WM_KEYUP, the window with the focus. */
void layer_key_event(int virtual_key, bool down);

/* Present with presentation interval one waits for the next refresh; off lets
   benchmarks measure the frame alone. On after every reset. */
void layer_set_present_pacing(bool on);

/* A surface's pixels, row 0 at the top, four floats per pixel in R, G, B, A
   order. 8-bit formats are given as value / 255 (X8R8G8B8 gives alpha 1). */
struct LayerImage {
    UINT width = 0;
    UINT height = 0;
    std::vector<float> rgba;
};
bool layer_read_surface(IDirect3DSurface9 *surface, LayerImage *image);

/* OpenGL objects the Direct3D 9 half has created and deleted since the
   process started: a steady frame creates none, and a released device leaves
   created == deleted. */
struct LayerGlCounts {
    long created = 0;
    long deleted = 0;
};
LayerGlCounts layer_gl_counts();

/* Each compile runs in a child process with a time limit, so that a crash or
   hang inside the compiler becomes an error message. Off compiles in the
   calling process, for a fuzzer that must see the crash. On after every reset. */
void layer_set_compile_isolation(bool on);

/* The process id of that child, the compile server, kept between compiles;
   0 before the first compile (or the first RegisterClassExA or
   Direct3DCreate9, which start it early) and after it crashed or was stopped. */
int layer_compile_server();

/* Makes every compile check its own pass list: the list's order against
   what each pass says it follows, and after each text pass that every token
   it did not rewrite keeps its line and column. A broken check fails the
   compile with a message that names the pass. Off when the process starts;
   the test programs turn it on before their first call, so that the compile
   server they start inherits it. */
void layer_check_compile_passes(bool on);

/* Forgets injected failures, call counts, key state, the tick offset and hold,
   and turns pacing and compile isolation back on. Objects still alive stay alive. */
void layer_reset();

#endif
