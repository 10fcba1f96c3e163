/* What a loop's count is when compiling: a counted for loop followed as the
   platform counts, and the n of an [unroll(n)] in the author's text. */
#ifndef LAYER_LOOP_COUNTS_H
#define LAYER_LOOP_COUNTS_H

#include "source/hlsl_source.h"

#include <glslang/MachineIndependent/localintermediate.h>

#include <string>
#include <vector>

const int kUnknownCount = -1;

/* The count of `for (v = a; v OP b; v += s)` with constants a, b and s, v a
   local that nothing else in the loop writes (a break may leave earlier),
   followed in floats as ps_3_0 counts: up to `follow`, follow + 1 for more.
   `before` is the statement ahead of the loop, where glslang puts the
   initialiser. kUnknownCount for any other loop. */
int known_count(glslang::TIntermLoop *loop, TIntermNode *before, int follow);

/* The value of a one-component constant, a bool as 1 or 0; false for any
   other node. */
bool scalar_constant(glslang::TIntermTyped *node, double *value);

/* The n of an [unroll(n)] among the attributes just before the loop keyword
   at offset `at` of `text`, whose code tokens (no comments, no directives) are
   `tokens`; 0 when there is none or n is not a plain number. `bare` tells
   whether the attribute is written without a count, `[unroll]`. */
int unroll_count(const std::string &text, const std::vector<HlslToken> &tokens, size_t at, bool *bare);

#endif
