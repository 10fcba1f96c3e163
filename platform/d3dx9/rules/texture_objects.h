/* Texture objects (Texture2D, TextureCube, ...) sampled with their methods
   in ps_3_0: each pair of texture and sampler state is one sampler. */
#ifndef LAYER_TEXTURE_OBJECTS_H
#define LAYER_TEXTURE_OBJECTS_H

#include "source/hlsl_core.h"

#include <vector>

namespace glslang {
class TIntermediate;
}

/* One pass over the tree, before the registers are given. */
void apply_texture_objects(glslang::TIntermediate *tree, std::vector<HlslDiagnostic> *errors);

#endif
