/* The marked out-of-range indices (index_marks.h) on glslang's tree: one in
   code that runs is refused with glslang's message at its bracket; one in
   code that never runs becomes index 0, which nothing reads. */
#ifndef LAYER_DEAD_INDICES_H
#define LAYER_DEAD_INDICES_H

#include "text/index_marks.h"

namespace glslang {
class TIntermediate;
}

/* False with `errors` filled when a marked index is in code the entry point
   runs. */
bool settle_index_marks(glslang::TIntermediate *tree, const IndexMarks &marks, std::vector<HlslDiagnostic> *errors);

#endif
