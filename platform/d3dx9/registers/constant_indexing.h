/* Reads of the c-registers that the flattened register array cannot take as
   written: a run-time component index, and a whole array. */
#ifndef LAYER_CONSTANT_INDEXING_H
#define LAYER_CONSTANT_INDEXING_H

#include "source/generated_names.h"
#include "source/hlsl_core.h"

#include <vector>

namespace glslang {
class TIntermediate;
}

/* One pass over the tree; `names` numbers the temporaries. */
void apply_constant_indexing(glslang::TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names);

#endif
