/* The platform's integer rules on glslang's tree: every int and uint value is
   a float, int / and % are built from rcp and trunc, and the bitwise
   operators are refused. */
#ifndef LAYER_INT_RULES_H
#define LAYER_INT_RULES_H

#include "source/generated_names.h"
#include "source/hlsl_core.h"

#include <vector>

namespace glslang {
class TIntermediate;
}

/* One pass over the tree, before the other rules, reading literals in
   `files` where the constants glslang folded lost their values. Errors are
   added to `errors`. */
void apply_int_rules(glslang::TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors,
                     GeneratedNames *names);

#endif
