/* CreatePixelShader, and the pixel shader objects it makes: a code buffer
   decoded, checked against the register files, and linked. */
#include "pixel_shader.h"

#include "draw_recipe.h"
#include "faults.h"

namespace {

const IID kIID_IDirect3DPixelShader9 = {0x6d3bdbdc, 0x5b02, 0x4415, {0xb8, 0x52, 0xce, 0x5e, 0x8b, 0xcc, 0xb2, 0x89}};
const size_t kMaxShaderTokens = (size_t)1 << 26;

}  // namespace

HRESULT Device::CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!function)
        return D3DERR_INVALIDCALL;
    if (layer_fault(LayerCall::CreatePixelShader))
        return E_OUTOFMEMORY;
    ShaderCode code;
    if (!decode_shader_code(function, kMaxShaderTokens, &code) || code.constant_count > kConstantRegisters)
        return D3DERR_INVALIDCALL;
    for (const ShaderSampler &sampler : code.samplers)
        if (sampler.unit < 0 || sampler.unit >= kSamplerUnits)
            return D3DERR_INVALIDCALL;
    if (!make_current())
        return D3DERR_DEVICELOST;
    ShaderProgram program;
    if (!program_build(code, "CreatePixelShader", &program))
        return D3DERR_INVALIDCALL;
    *out = new PixelShader(this, program, draw_recipe_key(code.glsl));
    return D3D_OK;
}

PixelShader::PixelShader(Device *device, const ShaderProgram &linked, size_t key)
    : ComObject<IDirect3DPixelShader9>(kIID_IDirect3DPixelShader9), DeviceChild(device), program(linked),
      recipe_key(key)
{
}

PixelShader::~PixelShader() { detach(); }

void PixelShader::delete_gl() { program_delete(&program); }
