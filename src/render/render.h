/* The shader pipeline: loading the shader file and every GPU object, drawing
   a frame in two passes, and the point figure drawn on the processor. */
#ifndef RENDER_H
#define RENDER_H

#include <d3d9.h>
#include <d3dx9.h>

/* A pre-transformed vertex of the screen quad, with one texture coordinate set. */
struct ScreenVertex {
    float x, y, z, rhw;
    float u, v;
};
const DWORD k_screen_fvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

/* The quad both passes draw, covering the k_width x k_height target. */
extern const ScreenVertex g_screen_quad[4];

/* D3DXCompileShaderFromFileA of one entry point with the viewer's profile and
   flags; the buffers are the caller's to release. */
HRESULT compile_shader(const char *file, const char *entry, ID3DXBuffer **code, ID3DXBuffer **messages);

/* Releases every GPU object, then compiles "main.fx" and creates them anew. */
void load_shaders();

/* Releases the shaders, the back-buffer reference, the textures and their surfaces. */
void release_resources();

/* Measures the frame, reloads on F5, and draws both passes and presents. */
void render_frame();

/* Sets the elapsed time to `t` and restarts the frame clock: the next frame
   draws at `t` and measures its step from its own tick. */
void reset_frame_clock(float t);

/* Redraws the figure of points for elapsed time t into the point texture. */
void update_point_texture(float t);

/* printf to standard output, flushed at once so a console, a pipe or a log
   sees each message as it happens. */
void print_message(const char *format, ...);

/* Hands each message's text to `sink` instead of standard output; NULL goes
   back to standard output. For tools that report the viewer's messages
   their own way. */
typedef void (*MessageSink)(const char *text);
void set_message_sink(MessageSink sink);

#endif
