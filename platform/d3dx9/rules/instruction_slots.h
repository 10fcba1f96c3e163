/* The platform's size limit: the code a shader becomes, its loops unrolled
   as the platform's compiler must unroll them and its functions inlined,
   fits in ps_3_0's instruction slots. */
#ifndef LAYER_INSTRUCTION_SLOTS_H
#define LAYER_INSTRUCTION_SLOTS_H

#include "source/hlsl_core.h"

#include <string>
#include <vector>

namespace glslang {
class TIntermediate;
}

/* ps_3_0's instruction slots: every ps_3_0 device has at least 512 and at
   most 32768 (D3DCAPS9.MaxPixelShader30InstructionSlots). Code past the
   most runs on no ps_3_0 device; code between the two runs on devices with
   the slots for it, which the GL driver behind the layer has. */
const double kInstructionSlots = 32768;

/* The fewest instruction slots the entry point's code can take: every loop
   kept a loop where ps_3_0's rep and loop can hold it, unrolled where it
   must be, and each operation one slot at least. */
double fewest_instruction_slots(glslang::TIntermediate *tree, const SourceFiles &files);

/* Refuses, at the entry point `entry`, code that cannot fit in the slots. */
bool check_instruction_slots(glslang::TIntermediate *tree, const SourceFiles &files, const std::string &entry,
                             std::vector<HlslDiagnostic> *errors);

#endif
