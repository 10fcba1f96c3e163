/* The platform's arithmetic rules on glslang's tree: |x| under sqrt, rsqrt,
   log and pow, ldexp and frexp. */
#ifndef LAYER_ARITHMETIC_RULES_H
#define LAYER_ARITHMETIC_RULES_H

#include "source/generated_names.h"
#include "source/hlsl_core.h"

#include <vector>

namespace glslang {
class TIntermediate;
}

/* One pass over the tree. Errors are added to `errors`. */
void apply_arithmetic_rules(glslang::TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names);

#endif
