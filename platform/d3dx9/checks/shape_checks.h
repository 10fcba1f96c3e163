/* Refusals of argument and value shapes the platform's compiler reads from
   the author's types, which glslang is given otherwise once the spellings
   make a 1xN or Nx1 matrix a vector and a 1x1 a scalar: matrices given to
   the vector intrinsics, implicit conversions that widen a matrix, and
   noise(), which only texture-fill shaders compute. */
#ifndef LAYER_SHAPE_CHECKS_H
#define LAYER_SHAPE_CHECKS_H

#include "readers/declaration_words.h"
#include "source/hlsl_core.h"

#include <string>
#include <vector>

/* False with the first refusal in `errors`; `entry` names the entry point,
   whose calls decide which noise() calls are reached. */
bool check_shapes(const std::string &file, const HlslCode &code, const Scopes &scopes, const std::string &entry,
                  std::vector<HlslDiagnostic> *errors);

#endif
