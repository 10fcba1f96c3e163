/* The platform's ps_3_0 rules where GLSL or glslang's HLSL front end differ,
   as functions the compile's stages call: HLSL helpers glslang reads before
   main.fx, rewrites of glslang's tree before SPIR-V is generated, a SPIR-V
   fix-up, and the inputs and outputs by semantic in the GLSL.
   docs/platform-rules.md lists them with their tests. */
#ifndef LAYER_PLATFORM_RULES_H
#define LAYER_PLATFORM_RULES_H

#include "source/hlsl_messages.h"

#include <stdint.h>
#include <string>
#include <vector>

namespace glslang {
class TIntermediate;
}

/* HLSL helper functions and the macros that route intrinsics and semantics
   to them; goes into glslang's preamble before any define of the caller. */
const char *platform_rules_preamble();

/* The tree rewrites: the texture objects, the int rules and the casts written
   to, the matrix, trigonometric
   and arithmetic rules, the constant reads, then the loop rules, sharing the
   temporaries' numbers. `files` are the sources as glslang read them. False
   with `errors` filled for a construct the translation cannot express, named
   as HLSL names it. */
bool apply_platform_rules(glslang::TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors);

/* The SPIR-V fix-ups, on glslang's module before SPIRV-Cross reads it. */
void truncate_float_remainders(std::vector<uint32_t> *words);
void zero_initialize_statics(std::vector<uint32_t> *words);

/* The GLSL value of an input the compiler maps itself (normalised "VPOS" or
   "VFACE"), for an input of `components` floats; empty for any other. */
std::string platform_input_value(const std::string &semantic, unsigned components);

/* The GL fragment output location for an output semantic ("COLOR0" ..
   "COLOR3", normalised); -1 when the semantic is not a colour. */
int platform_output_location(const std::string &semantic);

/* A helper's name in a message as the shader author wrote it ("layer_lit" ->
   "lit"). */
std::string platform_rules_hlsl_names(const std::string &message);

#endif
