/* SV_Position inputs renamed VPOS on glslang's tree. */
#include "rules/position_inputs.h"

#include <glslang/MachineIndependent/localintermediate.h>

namespace {

/* Rule: SV_Position as a ps_3_0 input is VPOS (the compiler maps the
   system-value name onto the Direct3D 9 register, vPos), so it holds whole
   pixel numbers. glslang makes it the built-in gl_FragCoord, the pixel's
   centre; renamed VPOS and made a plain input, it gets VPOS's value from
   platform_input_value. */
struct PositionInputs : public glslang::TIntermTraverser {
    void visitSymbol(glslang::TIntermSymbol *symbol) override
    {
        glslang::TQualifier &qualifier = symbol->getWritableType().getQualifier();
        if (qualifier.builtIn == glslang::EbvFragCoord && qualifier.storage == glslang::EvqVaryingIn) {
            qualifier.builtIn = glslang::EbvNone;
            qualifier.semanticName = "VPOS";
        }
    }
};

}  // namespace

void position_inputs_as_vpos(glslang::TIntermediate *tree)
{
    PositionInputs inputs;
    tree->getTreeRoot()->traverse(&inputs);
}
