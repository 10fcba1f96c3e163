/* The conditional branches of a file that its own text shows the
   preprocessor leaves out, for the refusals read from the text: glslang's
   preprocessor never shows them the code, and the platform's compiler never
   sees what they hold. */
#ifndef LAYER_PREPROCESSOR_BRANCHES_H
#define LAYER_PREPROCESSOR_BRANCHES_H

#include "source/hlsl_code.h"

#include <string>
#include <utility>
#include <vector>

/* One directive: its keyword and the tokens after it. */
struct Directive {
    std::string keyword;
    std::vector<std::string> words;  // the tokens' texts
    size_t begin, end;               // the directive's line(s)
};
/* The directives of the text, in order. */
std::vector<Directive> preprocessor_directives(const std::string &text);

/* The [begin, end) offsets of the branches left out: `#if 0`, `#if N` of a
   name the file defines as a number before it, `#ifdef`, `#ifndef` and
   `defined()` of a name the file defines before it, and the `#else` and
   `#elif` branches after one that is taken. A condition the text does not
   decide (a name defined elsewhere, an expression) leaves its branches in. */
std::vector<std::pair<size_t, size_t>> inactive_branches(const std::string &text);

/* `code` without the tokens of those branches. */
HlslCode active_code(const HlslCode &code, const std::vector<std::pair<size_t, size_t>> &inactive);

/* Whether `offset` stands in one of those branches. */
bool in_inactive_branch(const std::vector<std::pair<size_t, size_t>> &inactive, size_t offset);

/* The branches of the text's conditionals, taken or not: each branch's
   [begin, end) offsets and its conditional's (the offset of its #if). */
struct ConditionalBranch {
    size_t begin, end, conditional;
};
std::vector<ConditionalBranch> conditional_branches(const std::string &text);

/* The branches that hold `offset`: each one's conditional and begin, in
   the order of the conditionals. */
using BranchPath = std::vector<std::pair<size_t, size_t>>;
BranchPath branches_holding(const std::vector<ConditionalBranch> &branches, size_t offset);

/* Whether two offsets, given by the branches that hold them, stand in two
   branches of one conditional, so that the preprocessor never passes both on. */
bool in_exclusive_branches(const BranchPath &a, const BranchPath &b);

#endif
