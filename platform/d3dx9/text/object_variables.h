/* Texture variables that are not uniforms: `static Texture2D t = tex;`, a
   local `Texture2D t = tex;`, or `static Texture2D t;` given `t = tex;`
   in a function. ps_3_0 has no texture values, only the sampler registers
   of uniforms, so the platform's compiler reads each such variable as the
   uniform given to it; glslang keeps it a variable, which GLSL 330 cannot
   hold. */
#ifndef LAYER_OBJECT_VARIABLES_H
#define LAYER_OBJECT_VARIABLES_H

#include "source/generated_names.h"
#include "source/text_tokens.h"

/* Each use of such a variable becomes the uniform, when the text shows
   which it is: a texture uniform declared once in this text before it, of
   the same type, given to a variable declared once and given nothing else,
   whose uses all come after and within its function (given in the
   function's body, not in a block of it). The declaration and the
   assignment are blanked once every use is rewritten; a variable whose
   uniform the text does not show is left as it is, and refused later. A
   uniform's name longer than the use goes through a macro put before its
   line. */
void resolve_object_variables(TextTokens *code, GeneratedNames *names);

#endif
