/* The words of HLSL declarations (storage and packing qualifiers, sampler
   types) and where each token of a text stands: in a function's body or
   parameter list. */
#ifndef LAYER_DECLARATION_WORDS_H
#define LAYER_DECLARATION_WORDS_H

#include "source/hlsl_code.h"
#include "source/hlsl_words.h"

#include <string>
#include <string_view>
#include <vector>

/* static, uniform, const, in, out, row_major and the other storage, packing
   and interpolation qualifiers. */
bool is_qualifier(std::string_view word);

bool is_sampler_type(std::string_view word);

/* A parameter's type as the platform tells overloads apart: a
   one-component vector is its scalar (float1 is float). */
std::string overload_type(std::string_view type);

/* Per token of a text: whether it is in a function's body, or in a function
   declaration's parameter list. */
struct Scopes {
    std::vector<bool> body, params;
};
Scopes scopes_of(const HlslCode &code);

/* A function declared at file scope: its name's token, its parameters'
   types as written, and whether a body follows (else it is a prototype). */
struct FunctionDeclaration {
    size_t name;
    std::vector<std::string> types;
    bool body;
};
std::vector<FunctionDeclaration> function_declarations(const HlslCode &code, const Scopes &scopes);

#endif
