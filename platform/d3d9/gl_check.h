/* A GL context of this process's own, with no window and no display: the one
   the compile server's GL checker links programs on, so that a program whose
   compile would block the GL driver for long blocks that process, not the
   viewer's. It includes no GL header: the compiler's half calls it. */
#ifndef LAYER_D3D9_GL_CHECK_H
#define LAYER_D3D9_GL_CHECK_H

#include "draw_recipe.h"
#include "shader_code.h"

#include <string>

/* Makes the context current: EGL on its surfaceless platform, GL 3.3 core,
   with the driver's compiler started so that the first check does not wait
   for it. false, with the reason in `why`, where there is none. */
bool gl_check_context(std::string *why);

/* Loads the GL driver stack in this process (EGL, the driver) by starting
   the surfaceless display, which is kept: the early start's first step, so
   that the window finds the driver loaded. */
void gl_load_driver();

/* Its second step, while SDL makes the window: the driver's compiler
   started on a context of its own, which is kept, not current on any
   thread, so that the compiler stays built until the device's context
   holds it (the driver frees it with its last context). */
void gl_start_driver_compiler();

/* Destroys that context, once the device's context exists (or cannot be had). */
void gl_release_driver_context();

/* Compiles and links `code` as CreatePixelShader would: the GL program, or
   0 with GL's words in `log` when the driver refuses it. */
unsigned gl_check_program(const ShaderCode &code, std::string *log);

/* Draws `program`, linked from `code`, once as `recipe` says
   (checker_draw.cpp); false when GL refuses the draw. */
bool gl_draw_program(unsigned program, const ShaderCode &code, const DrawRecipe &recipe);

void gl_release_program(unsigned program);

#endif
