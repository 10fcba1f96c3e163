/* Texture objects (Texture2D, TextureCube, ...) sampled with their methods
   in ps_3_0: each pair of texture and sampler state is a sampler of its own. */
#ifndef LAYER_TEXTURE_OBJECTS_H
#define LAYER_TEXTURE_OBJECTS_H

#include "source/generated_names.h"
#include "source/hlsl_core.h"

#include <vector>

namespace glslang {
class TIntermediate;
}

/* Two walks over the tree, before the registers are given; `names` names
   the pairs' samplers. */
void apply_texture_objects(glslang::TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names);

#endif
