/* HLSL legalisation through SPIRV-Tools, with a chosen subset of the passes
   glslang runs when its own optimizer is on. */
#include "glsl/spirv_legalize.h"

#include <spirv-tools/optimizer.hpp>

bool legalize_spirv(std::vector<uint32_t> *words)
{
    spvtools::Optimizer optimizer(SPV_ENV_OPENGL_4_5);
    // Inlining needs single-return functions, and OpKill wrapped first.
    optimizer.RegisterPass(spvtools::CreateWrapOpKillPass())
        .RegisterPass(spvtools::CreateDeadBranchElimPass())
        .RegisterPass(spvtools::CreateMergeReturnPass())
        .RegisterPass(spvtools::CreateInlineExhaustivePass())
        .RegisterPass(spvtools::CreateEliminateDeadFunctionsPass())
        // Structs and arrays holding samplers split, then each local that
        // holds a sampler replaced by what was stored into it.
        .RegisterPass(spvtools::CreateScalarReplacementPass())
        .RegisterPass(spvtools::CreateLocalAccessChainConvertPass())
        .RegisterPass(spvtools::CreateLocalSingleBlockLoadStoreElimPass())
        .RegisterPass(spvtools::CreateLocalSingleStoreElimPass())
        .RegisterPass(spvtools::CreateAggressiveDCEPass())
        .RegisterPass(spvtools::CreateInterpolateFixupPass());
    spvtools::OptimizerOptions options;
    options.set_run_validator(false);
    std::vector<uint32_t> legal;
    if (!optimizer.Run(words->data(), words->size(), &legal, options))
        return false;
    words->swap(legal);
    return true;
}
