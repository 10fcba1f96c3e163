/* The platform's matrix rules on glslang's tree: multi-element matrix
   swizzles, compound assignments to them, and A * B element by element. */
#ifndef LAYER_MATRIX_RULES_H
#define LAYER_MATRIX_RULES_H

#include "source/generated_names.h"
#include "source/hlsl_core.h"

#include <vector>

namespace glslang {
class TIntermediate;
}

/* One pass over the tree; `files` are the sources as the author wrote them.
   Errors are added to `errors`. */
void apply_matrix_rules(glslang::TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors,
                        GeneratedNames *names);

#endif
