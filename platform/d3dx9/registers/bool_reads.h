/* Bool uniforms on glslang's tree: which reads static branching can test in
   a b-register, and the reads rewritten for the register each bool got. */
#ifndef LAYER_BOOL_READS_H
#define LAYER_BOOL_READS_H

#include "registers/register_uses.h"

#include <set>

/* Whether the read is the condition of an if, or of an if through a `!`. */
bool read_as_condition(const MemberAccess &access);

/* Reads in `in_b` become `false`; reads in `in_c` read a float member, as
   != 0; reads in `in_i` (of scalar ints in i-registers) become 0. */
void rewrite_bool_reads(glslang::TIntermediate *tree, const std::set<glslang::TIntermBinary *> &in_b,
                        const std::set<glslang::TIntermBinary *> &in_c, const std::set<glslang::TIntermBinary *> &in_i,
                        std::vector<HlslDiagnostic> *errors);

#endif
