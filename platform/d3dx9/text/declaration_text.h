/* Text passes over declarations before glslang parses them, where glslang
   decides at parse time what the platform's compiler does otherwise: a const
   global without a value, and nested braces in an initializer. Lines and
   columns stay. */
#ifndef LAYER_DECLARATION_TEXT_H
#define LAYER_DECLARATION_TEXT_H

#include "source/text_tokens.h"

/* `const` of a global declared without a value becomes spaces, and so do the
   inner braces of a scalar's, vector's or matrix's brace initializer; the
   brace lists and casts of structs and arrays are laid out component by
   component (aggregate_text.h), with lines put before theirs. */
void plain_declaration_text(TextTokens *code);

#endif
