/* The platform's register rules applied to glslang's intermediate tree before
   SPIR-V is generated: c-registers for the globals, units for the samplers,
   and the input semantics a pixel shader may read. */
#ifndef LAYER_HLSL_REGISTERS_H
#define LAYER_HLSL_REGISTERS_H

#include "source/hlsl_messages.h"
#include "ps3_limits.h"

#include <string>
#include <vector>

namespace glslang {
class TIntermediate;
}  // namespace glslang

struct HlslRegisterMap {
    int constant_count = 0;          // c0 .. c(count-1) are uploaded; 0 when no global is used
    std::vector<std::string> lines;  // "c4-c7 m", "s1 noise": what went where, in register order
};

/* The author's text, for the rules that read declarations: the packing that
   #pragma pack_matrix and typedefs give a matrix. */
struct RegisterSource {
    const SourceFiles *files;
    std::string main_file;
    bool row_major;  // the compile's flags ask for row-major packing
};

/* Gives each uniform its c-register offset or b-register, and each used
   sampler its unit; false with `errors` filled when the shader breaks a rule. */
bool assign_hlsl_registers(glslang::TIntermediate *tree, const RegisterSource &source, HlslRegisterMap *map,
                           std::vector<HlslDiagnostic> *errors);

#endif
