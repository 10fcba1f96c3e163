/* The shader pipeline: loading the shader file and every GPU object, drawing
   a frame in two passes, and the point figure drawn on the processor. */
#ifndef RENDER_H
#define RENDER_H

/* Releases every GPU object, then compiles "main.fx" and creates them anew. */
void load_shaders();

/* Releases the shaders, the back-buffer reference, the textures and their surfaces. */
void release_resources();

/* Measures the frame, reloads on F5, and draws both passes and presents. */
void render_frame();

/* Redraws the figure of points for elapsed time t into the point texture. */
void update_point_texture(float t);

/* printf to standard output, flushed at once so a console, a pipe or a log
   sees each message as it happens. */
void print_message(const char *format, ...);

#endif
