/* The platform's trigonometric rules on glslang's tree: sin, cos and tan
   through the sincos instruction's range reduction, and asin, acos, atan and
   atan2 as the platform compiler's polynomial expansions. */
#ifndef LAYER_TRIG_RULES_H
#define LAYER_TRIG_RULES_H

#include "source/generated_names.h"
#include "source/hlsl_core.h"

#include <vector>

namespace glslang {
class TIntermediate;
}

/* One pass over the tree. Errors are added to `errors`. Runs before the arithmetic rules, whose |x| under sqrt
   the expansions rely on. */
void apply_trig_rules(glslang::TIntermediate *tree, std::vector<HlslDiagnostic> *errors, GeneratedNames *names);

#endif
