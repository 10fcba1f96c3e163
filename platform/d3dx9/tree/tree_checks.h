/* Refusals of the platform's compiler that glslang's HLSL front end lets
   through and that only its tree shows: writes through a swizzle that repeats
   a component, out and inout arguments that are no l-values, entry point
   outputs without a semantic, and a return ps_3_0's flow control cannot
   build. */
#ifndef LAYER_TREE_CHECKS_H
#define LAYER_TREE_CHECKS_H

#include "source/hlsl_core.h"

#include <string>
#include <vector>

namespace glslang {
class TIntermediate;
}

/* False with `errors` filled at the first refusal, in HLSL terms. */
bool check_tree(glslang::TIntermediate *tree, const std::string &entry, std::vector<HlslDiagnostic> *errors);

#endif
