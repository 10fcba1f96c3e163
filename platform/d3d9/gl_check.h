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

/* Loads the GL driver stack in this process (EGL, the driver, its compiler's
   start) by starting the surfaceless display, which is kept: for the early
   start's thread, so that the window finds the driver loaded. */
void gl_load_driver();

/* Compiles and links `code` as CreatePixelShader would: the GL program, or
   0 with GL's words in `log` when the driver refuses it. */
unsigned gl_check_program(const ShaderCode &code, std::string *log);

/* Draws `program`, linked from `code`, once as `recipe` says
   (checker_draw.cpp); false when GL refuses the draw. */
bool gl_draw_program(unsigned program, const ShaderCode &code, const DrawRecipe &recipe);

void gl_release_program(unsigned program);

#endif
