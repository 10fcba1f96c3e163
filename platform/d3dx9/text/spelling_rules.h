/* Spellings of types and words the platform's compiler takes and glslang's
   parser does not: typedefs named like types, one-row matrices,
   one-component types, and keyword spellings and literal suffixes, each
   rewritten in place in the text glslang parses (the declarations' are in
   declaration_spellings.h). Lines and the columns of the author's tokens
   stay. */
#ifndef LAYER_SPELLING_RULES_H
#define LAYER_SPELLING_RULES_H

#include "source/generated_names.h"
#include "source/text_tokens.h"

#include <string>
#include <string_view>

/* float, float4, dword, DWORD, matrix, vector and the other built-in type
   names, as spelled (matrix and vector in other cases are the built-in
   types only where no typedef took that spelling). */
bool is_built_in_type_name(std::string_view word);

/* A typedef in a body named like a built-in type gets a private name of the
   same length, from the typedef to the end of its block. */
void rename_typedefs_of_type_names(TextTokens *code, GeneratedNames *names);

/* A 1xN matrix becomes an N vector: its row index is dropped and a swizzle
   of row 0 becomes the vector's. */
void one_row_matrices_as_vectors(TextTokens *code);

/* A one-component vector and a 1x1 matrix become their scalar, an Nx1
   matrix an N vector. */
void one_component_types_as_scalars(TextTokens *code);

/* `String`, `unsigned` on int types, `single` before cbuffer, `export`, `precise` as a name, and the l, lu and
   ul suffixes of whole numbers, as glslang reads them. */
void respell_words(TextTokens *code);

/* A name the rewrites gave in a message as the author wrote it. */
std::string spelling_hlsl_names(const std::string &message);

#endif
