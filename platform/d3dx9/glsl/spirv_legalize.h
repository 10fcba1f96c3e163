/* The legalisation HLSL needs before SPIRV-Cross can read glslang's SPIR-V:
   calls inlined, so that samplers passed to functions and held in locals
   resolve to the globals they name, and the opaque copies removed. Nothing
   more: the GL driver optimizes the GLSL again. */
#ifndef LAYER_SPIRV_LEGALIZE_H
#define LAYER_SPIRV_LEGALIZE_H

#include <stdint.h>
#include <vector>

/* False when a pass fails; the module is then left as it was. */
bool legalize_spirv(std::vector<uint32_t> *words);

#endif
