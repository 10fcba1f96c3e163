/* The packing of a matrix uniform as the author's text gives it: the
   #pragma pack_matrix in force where it is declared, or where the typedef
   it is declared with stands. */
#ifndef LAYER_MATRIX_PACKING_H
#define LAYER_MATRIX_PACKING_H

#include "registers/hlsl_registers.h"

#include <glslang/Include/Types.h>

/* glslang's names: ElmRowMajor is HLSL's column_major. `fallback` when the
   text says nothing. */
glslang::TLayoutMatrix matrix_packing_at(const RegisterSource &source, const glslang::TSourceLoc &loc,
                                         glslang::TLayoutMatrix fallback);

#endif
