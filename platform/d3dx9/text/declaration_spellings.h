/* Declarations the platform's compiler takes and glslang's parser does not:
   register offsets written as expressions, state blocks after a
   declaration, and struct inheritance. */
#ifndef LAYER_DECLARATION_SPELLINGS_H
#define LAYER_DECLARATION_SPELLINGS_H

#include "source/generated_names.h"
#include "source/text_tokens.h"

#include <string>

/* What a register offset `register(c2[1 + 1])` at token `at` reads as:
   not one (or not a constant expression, left to glslang), a constant
   (`folded` the register it names, `close` its ']'), or one refused. */
enum class OffsetValue { None, Constant, TooDeep, OutOfRange };
/* The register numbers an offset may reach: more than any register file. */
const double kRegisterNumbers = 65536;
OffsetValue register_offset(const HlslCode &code, size_t at, std::string *folded, size_t *close);
void fold_register_offsets(TextTokens *code);
/* Whether the '{' at token `open` starts a declarator's state block:
   `type name [dims] [: semantic | : register(...)] {`. */
bool state_block_at(const HlslCode &code, size_t open);
void blank_declaration_state_blocks(TextTokens *code);
/* A derived struct gets its base's members through a macro defined on lines
   inserted before its line, with a #line after them. */
void inherit_struct_members(TextTokens *code, GeneratedNames *names);

#endif
