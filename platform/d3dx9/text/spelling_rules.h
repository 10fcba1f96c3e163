/* Spellings the platform's compiler takes and glslang's parser does not:
   one-component types, register expressions, state blocks after a
   declaration, keyword spellings, literal suffixes, typedefs named like types
   and struct inheritance, each rewritten in the text glslang parses. */
#ifndef LAYER_SPELLING_RULES_H
#define LAYER_SPELLING_RULES_H

#include "source/text_tokens.h"

#include <string>

/* Every rewrite on one file's text. Lines and the columns of the author's
   tokens stay; a derived struct gets its base's members through a macro on
   lines of its own, with a #line after them. */
void plain_spellings(TextTokens *code);

/* A name the rewrites gave in a message as the author wrote it. */
std::string spelling_hlsl_names(const std::string &message);

#endif
