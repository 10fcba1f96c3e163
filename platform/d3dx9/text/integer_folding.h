/* Integer constant expressions of literals that leave the int range, folded
   as the platform's compiler folds them: without wrapping, clamped to the
   int range (`3000000000 + 3000000000` is -2147483648), where glslang's
   folding wraps (1705032704). */
#ifndef LAYER_INTEGER_FOLDING_H
#define LAYER_INTEGER_FOLDING_H

#include "source/hlsl_core.h"
#include "source/text_tokens.h"

#include <string>
#include <vector>

/* Each such expression that is a whole operand becomes its value, written
   at its first token as the unsuffixed literal glslang reads as that int.
   False, with the refusal in `errors`, for one whose value the layer does
   not know (see platform_int_value). */
bool fold_integer_constants(TextTokens *code, const std::string &file, std::vector<HlslDiagnostic> *errors);

#endif
