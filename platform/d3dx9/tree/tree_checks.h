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

/* Rule: a function the entry point reaches never calls itself, directly or
   through others (the platform's compiler inlines every call). False with
   the error at the call that closes the cycle; else the calls of the
   functions the entry point does not reach leave glslang's call graph, so
   that the link neither refuses their recursion nor keeps them. */
bool check_recursion(glslang::TIntermediate *parsed, std::vector<HlslDiagnostic> *errors);

#endif
