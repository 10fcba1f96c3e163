/* How a pixel shader's program was first drawn, so that a process of its own
   can draw it the same way ahead of the program. A GL driver may compile a
   program's machine code only at its first draw, for the state it is drawn
   with: llvmpipe keys that code on the target's format, each texture's
   format, size class and levels, the sampler states, the vertex layout and
   the depth buffer, and keeps it in Mesa's disk cache. A draw elsewhere with
   the same state puts it there before the program needs it.

   The device half reports each new program's first draw through the hook
   below; the compiler half sets it, since the halves never include each other. */
#ifndef LAYER_DRAW_RECIPE_H
#define LAYER_DRAW_RECIPE_H

#include <windows.h>

#include <string>
#include <vector>

/* The sampler states 0 to D3DSAMP_DMAPOFFSET, as the device keeps them. */
const int kRecipeSamplerStates = 14;

/* One sampler of the program and what its unit held. */
struct RecipeTexture {
    DWORD unit = 0;
    DWORD format = 0;  // a D3DFORMAT; 0: no texture, the unit reads the device's black one
    DWORD width = 1, height = 1, levels = 1;
    DWORD states[kRecipeSamplerStates] = {};
};

struct DrawRecipe {
    DWORD target_format = 0;  // a D3DFORMAT
    DWORD target_width = 1, target_height = 1;
    DWORD depth_format = 0;  // 0: no depth buffer
    DWORD fvf = 0;
    DWORD stride = 0;
    DWORD gl_mode = 0;  // the GL primitive drawn: GL_TRIANGLES, GL_TRIANGLE_STRIP, ...
    std::vector<RecipeTexture> textures;
};

/* A run of 32-bit numbers. Decoding refuses anything that is not one whole
   recipe, a size of 0 or beyond 65536, or more than 16 units. */
std::string encode_draw_recipe(const DrawRecipe &recipe);
bool decode_draw_recipe(const std::string &bytes, DrawRecipe *recipe);

/* What names a program to both halves: its fragment GLSL, hashed. */
size_t draw_recipe_key(const std::string &glsl);

using FirstDrawHook = void (*)(size_t key, const DrawRecipe &recipe);
/* Returns the hook it replaces. */
FirstDrawHook layer_set_first_draw_hook(FirstDrawHook hook);
void layer_first_draw(size_t key, const DrawRecipe &recipe);

#endif
