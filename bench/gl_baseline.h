/* The floor for the layer on this driver: the viewer's frame written directly
   against OpenGL 3.3 core and SDL, in a context and window of its own, with
   the GLSL the compiler makes of the same shader file. */
#ifndef BENCH_GL_BASELINE_H
#define BENCH_GL_BASELINE_H

#include <SDL.h>
#include <epoxy/gl.h>

#include <vector>

struct GlPass {
    GLuint program = 0;
    GLint constants = -1;
    GLsizei constant_count = 0;
};

struct GlBaseline {
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    GlPass passes[2];
    GLuint float_target = 0, float_framebuffer = 0;
    GLuint back_buffer = 0, back_framebuffer = 0;
    GLuint depth_stencil = 0;
    GLuint point_texture = 0;
    GLuint vertex_array = 0, vertices = 0;
    std::vector<float> point_memory;
    float constants[64][4] = {};
};

/* Builds everything from "ps_main" and "ps_main_f" of `shader_file`, with
   the swap interval the layer's context got. Leaves the baseline current. */
bool baseline_create(const char *shader_file, int swap_interval, GlBaseline *baseline);
/* Expects the baseline's context current. */
void baseline_destroy(GlBaseline *baseline);

/* One frame: the 1 MiB upload of a cleared figure, both passes, the flipped
   blit into the window and the swap. */
void baseline_frame(GlBaseline &baseline, float seconds);

#endif
