/* The device's state calls: the render target, stage textures and their
   sampler states, the vertex format, the pixel shader and its constants. */
#include "device.h"

#include "faults.h"
#include "pixel_shader.h"
#include "sampler_states.h"
#include "texture.h"

#include <string.h>

namespace {

/* Sampler slot of a stage number: 0-15, then 256-260; -1 for anything else. */
int sampler_slot(DWORD stage)
{
    if (stage < (DWORD)kSamplerUnits)
        return (int)stage;
    if (stage >= 256 && stage <= 260)
        return kSamplerUnits + (int)(stage - 256);
    return -1;
}

}  // namespace

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9 *target)
{
    // One render target: the others of the platform's four may only be emptied.
    if (index >= 4 || (index > 0 && target))
        return D3DERR_INVALIDCALL;
    if (index > 0)
        return D3D_OK;
    Surface *surface = dynamic_cast<Surface *>(target);
    if (!surface || surface->device() != this || !surface->framebuffer)
        return D3DERR_INVALIDCALL;
    surface->bind_ref();
    target_->bind_release();
    target_ = surface;
    if (make_current()) {
        glBindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer);
        glViewport(0, 0, (GLsizei)surface->width(), (GLsizei)surface->height());
    }
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9 *base)
{
    int slot = sampler_slot(stage);
    if (slot < 0)
        return D3DERR_INVALIDCALL;
    Texture *texture = nullptr;
    if (base) {
        texture = dynamic_cast<Texture *>(base);
        if (!texture || texture->device() != this || !texture->bindable())
            return D3DERR_INVALIDCALL;
        texture->AddRef();
    }
    if (stages_[slot])
        stages_[slot]->Release();
    stages_[slot] = texture;
    if (slot < kSamplerUnits)
        bind_stage(slot);
    return D3D_OK;
}

void Device::bind_stage(int stage)
{
    if (!make_current())
        return;
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, stages_[stage] ? stages_[stage]->gl_texture() : unbound_[0]);
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    int slot = sampler_slot(sampler);
    if (slot < 0)
        return D3DERR_INVALIDCALL;
    // The platform accepts unknown state types; they have no effect.
    if ((unsigned)type >= (unsigned)kSamplerStates)
        return D3D_OK;
    sampler_states_[slot][type] = value;
    if (slot < kSamplerUnits && make_current())
        apply_sampler(slot);
    return D3D_OK;
}

void Device::apply_sampler(int slot) { sampler_apply_states(samplers_[slot], sampler_states_[slot], mirror_once_); }

HRESULT Device::SetFVF(DWORD fvf)
{
    vertex_layout_ = vertex_layout(fvf);
    fvf_ = fvf;
    return D3D_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9 *interface)
{
    PixelShader *shader = nullptr;
    if (interface) {
        shader = dynamic_cast<PixelShader *>(interface);
        if (!shader || shader->device() != this)
            return D3DERR_INVALIDCALL;
        shader->AddRef();
    }
    if (shader_)
        shader_->Release();
    shader_ = shader;
    return D3D_OK;
}

HRESULT Device::SetPixelShaderConstantF(UINT start, const float *data, UINT count)
{
    layer_count_call(LayerCall::SetPixelShaderConstantF);
    if ((count && !data) || start > (UINT)kConstantRegisters || count > (UINT)kConstantRegisters - start)
        return D3DERR_INVALIDCALL;
    if (count) {
        memcpy(constants_[start], data, (size_t)count * 4 * sizeof(float));
        constants_version_++;
    }
    return D3D_OK;
}
