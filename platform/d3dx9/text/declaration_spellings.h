/* Declarations the platform's compiler takes and glslang's parser does not:
   register offsets written as expressions, state blocks after a
   declaration, and struct inheritance. */
#ifndef LAYER_DECLARATION_SPELLINGS_H
#define LAYER_DECLARATION_SPELLINGS_H

#include "source/generated_names.h"
#include "source/text_tokens.h"

void fold_register_offsets(TextTokens *code);
void blank_declaration_state_blocks(TextTokens *code);
/* A derived struct gets its base's members through a macro defined on lines
   inserted before its line, with a #line after them. */
void inherit_struct_members(TextTokens *code, GeneratedNames *names);

#endif
