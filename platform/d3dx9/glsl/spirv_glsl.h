/* SPIR-V from glslang's HLSL front end to the GLSL 330 core the device runs,
   through SPIRV-Cross: the c-register file as one vec4 array, samplers without
   bindings, inputs named by semantic, VPOS and VFACE mapped. */
#ifndef LAYER_SPIRV_GLSL_H
#define LAYER_SPIRV_GLSL_H

#include "shader_code.h"

#include <stdint.h>
#include <string>
#include <vector>

/* The name of the c-register array in the GLSL. */
extern const char *const kConstantArrayName;

/* Fills `code` (glsl, constants, samplers, inputs). `constant_count` is the
   size of the register file the shader reads, `constant_extent` the
   registers its globals' whole types span, which the GLSL array holds. False with `error` set when
   SPIRV-Cross refuses the module. */
bool spirv_to_glsl(const std::vector<uint32_t> &words, int constant_count, int constant_extent, ShaderCode *code,
                   std::string *error);

#endif
