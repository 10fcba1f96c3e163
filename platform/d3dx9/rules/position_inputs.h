/* SV_Position as a ps_3_0 input, on glslang's tree: the pixel position
   register, VPOS, rather than GLSL's gl_FragCoord. */
#ifndef LAYER_POSITION_INPUTS_H
#define LAYER_POSITION_INPUTS_H

namespace glslang {
class TIntermediate;
}

/* Each gl_FragCoord input becomes a plain input of semantic VPOS, whose
   value the GLSL gives (semantic_io.h). */
void position_inputs_as_vpos(glslang::TIntermediate *tree);

#endif
