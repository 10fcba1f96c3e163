/* The platform's rules that act on the source text glslang parses, for valid
   shapes glslang's parser would crash on: a stage attribute without its
   arguments, mul() of a one-component vector, and calls on literals of the
   shader's functions named like intrinsics. */
#ifndef LAYER_SOURCE_RULES_H
#define LAYER_SOURCE_RULES_H

#include "source/text_tokens.h"

#include <string>

/* The rules on one file's text; every line and column stays where it was,
   so the messages and the tree rules' reading of the source still agree.
   The macros the renamed calls need are added to `preamble`, and
   `layer_own_NAME` for each function named like an intrinsic, which keeps
   the platform preamble's helper of that name out; without one (an
   included file, read after the preamble) those calls are left. */
void apply_source_rules(TextTokens *code, std::string *preamble);

#endif
