/* The platform's loop rules on glslang's tree: every loop leaves after the
   iterations ps_3_0's rep and loop instructions or [unroll(n)] allow, and the
   loops the platform's compiler cannot build are refused. */
#ifndef LAYER_LOOP_RULES_H
#define LAYER_LOOP_RULES_H

#include "rules/loop_counts.h"
#include "source/generated_names.h"
#include "source/hlsl_core.h"

#include <map>
#include <string>
#include <vector>

/* ps_3_0's rep and loop count to 255 and nest 4 deep; the compiler's
   unroller follows a loop for up to 1024 iterations (loop_rules.cpp). */
const int kRepCount = 255;
const int kLoopNesting = 4;
const int kUnrollLimit = 1024;

/* What the text and the tree tell of a loop before any rule rewrites it. */
struct LoopFacts {
    int count = kUnknownCount;  // known when compiling; kUnrollLimit + 1 for more than the unroller follows
    int unroll = 0;             // n of [unroll(n)]; 0 for none
    bool bare_unroll = false;   // [unroll] without a count
    std::string keyword;        // for, while or do, for messages
};

/* The facts of every loop in the tree. `files` are the sources as glslang
   read them. */
std::map<glslang::TIntermLoop *, LoopFacts> survey_loops(glslang::TIntermediate *tree, const SourceFiles &files);

/* Runs after the other tree rules: the counters it adds are floats that no
   later rewrite retypes. `files` are the sources as glslang read them.
   Errors are added to `errors`. */
void apply_loop_rules(glslang::TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors,
                      GeneratedNames *names);

#endif
