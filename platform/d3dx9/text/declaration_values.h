/* Text passes over declarations' values before glslang parses them, where
   glslang decides at parse time what the platform's compiler does otherwise.
   Lines and columns stay. */
#ifndef LAYER_DECLARATION_VALUES_H
#define LAYER_DECLARATION_VALUES_H

#include "source/text_tokens.h"

/* `const` of a global that is not static becomes spaces. */
void unconst_uniforms(TextTokens *code);

/* The inner braces of a scalar's, vector's or matrix's brace initializer
   become spaces. */
void flatten_initializers(TextTokens *code);

#endif
