/* The platform's rules on glslang's SPIR-V, before SPIRV-Cross reads it:
   what GLSL would otherwise compute another way. */
#ifndef LAYER_SPIRV_FIXUPS_H
#define LAYER_SPIRV_FIXUPS_H

#include <stdint.h>
#include <vector>

/* Every OpFMod becomes the truncating OpFRem. */
void truncate_float_remainders(std::vector<uint32_t> *words);

/* Every Private variable without an initializer starts at zero. */
void zero_initialize_statics(std::vector<uint32_t> *words);

#endif
