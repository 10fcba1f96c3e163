/* Reads of the c-registers that the flattened register array cannot take as
   written: a run-time component index, and a whole array. */
#ifndef LAYER_CONSTANT_INDEXING_H
#define LAYER_CONSTANT_INDEXING_H

#include "source/hlsl_core.h"

#include <vector>

namespace glslang {
class TIntermediate;
}

/* One pass over the tree; `next_id` numbers the temporaries. */
void apply_constant_indexing(glslang::TIntermediate *tree, std::vector<HlslDiagnostic> *errors, long long *next_id);

#endif
