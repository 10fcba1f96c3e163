/* The platform's constant-register rules on glslang's tree: every uniform
   block in one c-register file, bools in b- or c-registers, structs and the
   used columns of matrices, explicit registers first. */
#ifndef LAYER_CONSTANT_REGISTERS_H
#define LAYER_CONSTANT_REGISTERS_H

#include "registers/hlsl_registers.h"
#include "registers/register_uses.h"

/* Gives each used uniform its register (a c-register offset in the block, or
   a b-register that reads false) and hides the others from SPIR-V. */
void assign_constants(glslang::TIntermediate *tree, const RegisterSource &source, RegisterUses *uses,
                      HlslRegisterMap *map, std::vector<HlslDiagnostic> *errors);

#endif
