/* What the register passes give and read: the register map, the author's
   text they read packing from, and the input semantics a pixel shader may
   read. */
#ifndef LAYER_HLSL_REGISTERS_H
#define LAYER_HLSL_REGISTERS_H

#include "source/hlsl_core.h"
#include "ps3_limits.h"

#include <string>
#include <vector>

namespace glslang {
class TIntermediate;
}  // namespace glslang

struct HlslRegisterMap {
    int constant_count = 0;          // c0 .. c(count-1) are uploaded; 0 when no global is used
    int constant_extent = 0;         // registers the used globals' whole types span, read or not
    std::vector<std::string> lines;  // "c4-c7 m", "s1 noise": what went where, in register order
};

/* The author's text, for the rules that read declarations: the packing that
   #pragma pack_matrix and typedefs give a matrix. */
struct RegisterSource {
    const SourceFiles *files;
    std::string main_file;
    bool row_major;  // the compile's flags ask for row-major packing
};

struct RegisterUses;

/* The inputs the device's vertex stage can feed: TEXCOORDn, COLOR0, COLOR1,
   and VPOS and VFACE; any other is refused at its declaration, but for a
   POSITION the entry point never reads, which leaves the shader. */
void check_input_semantics(glslang::TIntermediate *tree, RegisterUses *uses, std::vector<HlslDiagnostic> *errors);

#endif
