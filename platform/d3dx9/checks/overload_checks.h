/* Overloads the platform's compiler cannot tell apart and glslang's HLSL
   front end takes: two functions whose parameters differ only by a
   one-component vector against its scalar (`g(float)` and `g(float1)`). */
#ifndef LAYER_OVERLOAD_CHECKS_H
#define LAYER_OVERLOAD_CHECKS_H

#include "source/declaration_words.h"
#include "source/hlsl_core.h"

#include <string>
#include <vector>

/* False with the refusal in `errors` at the second function's name. */
bool check_overloads(const std::string &file, const HlslCode &code, const Scopes &scopes,
                     std::vector<HlslDiagnostic> *errors);

#endif
