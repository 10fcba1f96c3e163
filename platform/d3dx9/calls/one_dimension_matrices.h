/* The rules on 1x1, 1xN and Nx1 matrices, which the spellings give glslang
   as scalars and vectors: each reads the author's type words, so these
   passes run before the spellings. Each rewrite keeps every line and
   column: a name is replaced by one of its length. */
#ifndef LAYER_ONE_DIMENSION_MATRICES_H
#define LAYER_ONE_DIMENSION_MATRICES_H

#include "source/generated_names.h"
#include "source/text_tokens.h"

#include <string>

/* mul() with such a matrix on one side, both sides' types shown by the
   text, gets the name of a function of `preamble` that computes the
   platform's product. */
void one_dimension_mul_calls(TextTokens *code, std::string *preamble, GeneratedNames *names);

/* A matrix name next to such a matrix across + - * / % is read as its
   row 0 (against a 1xN) or column 0 (against an Nx1), through a macro of
   `preamble` named as long as it; 1xN against Nx1 is their first
   components. */
void one_dimension_matrix_operands(TextTokens *code, std::string *preamble, GeneratedNames *names);

/* transpose() of such a matrix is the value itself under the spellings. */
void one_dimension_transposes(TextTokens *code, std::string *preamble, GeneratedNames *names);

#endif
