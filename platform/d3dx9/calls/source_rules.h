/* The platform's rules that act on the source text glslang parses, for valid
   shapes glslang's parser would crash on: a stage attribute without its
   arguments, mul() of a one-component vector, and calls on literals of the
   shader's functions named like intrinsics. Each keeps every line and
   column: a rewritten name is as long as the one it replaces. */
#ifndef LAYER_SOURCE_RULES_H
#define LAYER_SOURCE_RULES_H

#include "source/generated_names.h"
#include "source/text_tokens.h"

#include <string>

/* [numthreads] and the other stages' attributes written without arguments
   become spaces. */
void blank_bare_stage_attributes(TextTokens *code);

/* mul() with a one-component vector on one side gets the name of a preamble
   macro, `_1m` or `_m1`; the vectors are found by their declarations
   (`float1 v`). */
void one_component_mul_calls(TextTokens *code);

/* A call on literals of a function of the shader's own named like an
   intrinsic gets the name of a macro that casts the literals to its
   parameters' types; `preamble` receives the macros, and `layer_own_NAME`
   for each such function, which keeps the platform preamble's helper of that
   name out. */
void literal_calls_of_own_functions(TextTokens *code, std::string *preamble, GeneratedNames *names);

/* normalize() of a scalar or one-component vector, and noise() (every
   call left is one the entry point does not reach), get the names of
   functions of `preamble` that compute them. */
void scalar_vector_intrinsic_calls(TextTokens *code, std::string *preamble, GeneratedNames *names);

#endif
