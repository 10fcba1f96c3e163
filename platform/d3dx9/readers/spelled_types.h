/* The numeric type of a value as its author spelled it, read from the text
   before the spellings make a 1xN or Nx1 matrix a vector and a 1x1 a scalar:
   for the rules on those matrices, which glslang never sees as such. */
#ifndef LAYER_SPELLED_TYPES_H
#define LAYER_SPELLED_TYPES_H

#include "source/hlsl_code.h"
#include "source/hlsl_words.h"

/* The type of the value tokens [first, end) stand for: a number, a name
   declared with a numeric type word before it (the nearest declaration
   before `first`), a numeric constructor or cast, any of them in
   parentheses. `scalar` NULL when the text does not show it. */
NumericType spelled_type(const HlslCode &code, size_t first, size_t end);

/* A matrix one of whose dimensions is 1 (1x1, 1xN, Nx1), which glslang is
   given as a scalar or a vector. */
inline bool one_dimension_matrix(const NumericType &type)
{
    return type.matrix() && (type.rows == 1 || type.columns == 1);
}

/* Whether the text names a 1x1, 1xN or Nx1 matrix type: the cheap first
   check of the passes on them. */
bool names_one_dimension_matrix(const HlslCode &code);

/* The arguments of the call whose parenthesis is token `open`, each as
   its [first, end) tokens; empty when the call does not close. */
std::vector<std::pair<size_t, size_t>> call_argument_ranges(const HlslCode &code, size_t open);

#endif
