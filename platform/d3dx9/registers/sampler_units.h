/* The platform's sampler rules on glslang's tree: a unit for each used
   sampler, consecutive units for the elements of a sampler array, explicit
   registers first. */
#ifndef LAYER_SAMPLER_UNITS_H
#define LAYER_SAMPLER_UNITS_H

#include "registers/hlsl_registers.h"
#include "registers/register_uses.h"
#include "source/generated_names.h"

/* Gives each used sampler its unit; each read element of a sampler array
   becomes a sampler of its own on the array's unit plus its index. */
void assign_samplers(glslang::TIntermediate *tree, RegisterUses *uses, HlslRegisterMap *map,
                     std::vector<HlslDiagnostic> *errors, GeneratedNames *names);

#endif
