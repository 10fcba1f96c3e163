/* The platform's loop rules on glslang's tree: every loop leaves after the
   iterations ps_3_0's rep and loop instructions or [unroll(n)] allow, and the
   loops the platform's compiler cannot build are refused. */
#ifndef LAYER_LOOP_RULES_H
#define LAYER_LOOP_RULES_H

#include "source/generated_names.h"
#include "source/hlsl_core.h"

#include <vector>

namespace glslang {
class TIntermediate;
}

/* Runs after the other tree rules: the counters it adds are floats that no
   later rewrite retypes. `files` are the sources as glslang read them.
   Errors are added to `errors`. */
void apply_loop_rules(glslang::TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors,
                      GeneratedNames *names);

#endif
