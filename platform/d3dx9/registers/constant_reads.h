/* Reads of the c-registers that the flattened register array cannot take as
   written: a run-time component index, and a whole array. */
#ifndef LAYER_CONSTANT_READS_H
#define LAYER_CONSTANT_READS_H

#include "source/hlsl_messages.h"

#include <vector>

namespace glslang {
class TIntermediate;
}

/* One pass over the tree. */
void apply_constant_reads(glslang::TIntermediate *tree, std::vector<HlslDiagnostic> *errors);

#endif
