/* Calls of the component-wise intrinsics of two or three arguments on
   matrices, which glslang takes on one matrix shape only and cannot
   translate even then: renamed to functions read before main.fx. */
#ifndef LAYER_MATRIX_OVERLOADS_H
#define LAYER_MATRIX_OVERLOADS_H

#include "source/generated_names.h"
#include "source/text_tokens.h"

#include <string>

/* Each such call in `code` whose arguments' types the text shows gets the
   name of a function of the same length, which `preamble` receives. */
void matrix_intrinsic_calls(TextTokens *code, std::string *preamble, GeneratedNames *names);

#endif
