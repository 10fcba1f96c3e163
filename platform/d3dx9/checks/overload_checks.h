/* Overloads the platform's compiler cannot tell apart: two functions whose
   parameters differ only by a one-component vector against its scalar
   (`g(float)` and `g(float1)`) or by a matrix against the vector of as many
   components (`g(float2x2)` and `g(float4)`). Both may be declared; a call
   is ambiguous. */
#ifndef LAYER_OVERLOAD_CHECKS_H
#define LAYER_OVERLOAD_CHECKS_H

#include "readers/declaration_words.h"
#include "source/hlsl_core.h"

#include <string>
#include <vector>

/* False with the refusal in `errors` at the first call to such a pair. */
bool check_overloads(const std::string &file, const HlslCode &code, const Scopes &scopes,
                     std::vector<HlslDiagnostic> *errors);

struct TextTokens;

/* The later definition of such a pair blanked, lines kept: nothing calls
   it (the check refuses a call), and glslang would read the two as one
   function defined twice. */
void blank_uncalled_overload_twins(TextTokens *code);

/* Rule: a call goes to the overload the platform ranks nearest its
   arguments: the same type (float1 is float), then a scalar widened to a
   vector of its type, a promotion (float to double), another component
   type, fewer components of the same type, fewer of another; an overload
   no worse for every argument and better for one. Where the text shows
   every argument's type and the choice takes a conversion, an overload of
   exactly those types is added before the calling function, converting
   each argument with a cast and calling the chosen one; lines and columns
   kept. */
void resolve_overloaded_calls(TextTokens *code);

#endif
