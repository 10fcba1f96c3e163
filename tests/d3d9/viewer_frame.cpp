/* The viewer's loading and frame, reduced to their device calls. */
#include "viewer_frame.h"

#include <d3dx9.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

struct Vertex {
    float x, y, z, rhw, u, v;
};
const Vertex kQuad[4] = {
    {-0.5f, -0.5f, 0, 1, 0, 0}, {639.5f, -0.5f, 0, 1, 1, 0}, {-0.5f, 479.5f, 0, 1, 0, 1}, {639.5f, 479.5f, 0, 1, 1, 1}};
float g_constants[256][4];

IDirect3DPixelShader9 *compile(IDirect3DDevice9 *device, const char *file, const char *entry)
{
    ID3DXBuffer *code = NULL, *messages = NULL;
    IDirect3DPixelShader9 *shader = NULL;
    if (D3DXCompileShaderFromFileA(file, NULL, NULL, entry, "ps_3_0", 0x8400, &code, &messages, NULL) == 0)
        device->CreatePixelShader((const DWORD *)code->GetBufferPointer(), &shader);
    else
        fprintf(stderr, "%s\n", messages ? (const char *)messages->GetBufferPointer() : "compile failed");
    if (code)
        code->Release();
    if (messages)
        messages->Release();
    return shader;
}

void release(IUnknown **slot)
{
    if (*slot) {
        (*slot)->Release();
        *slot = NULL;
    }
}

}  // namespace

bool viewer_load(IDirect3DDevice9 *device, const char *hlsl, ViewerObjects *o)
{
    const char *file = "viewer_frame_shader.fx";
    FILE *out = fopen(file, "w");
    if (!out)
        return false;
    fputs(hlsl, out);
    fclose(out);
    o->ps_main = compile(device, file, "ps_main");
    o->ps_main_f = compile(device, file, "ps_main_f");
    remove(file);
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &o->back_buffer);
    device->CreateTexture(640, 480, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A32B32G32R32F, D3DPOOL_DEFAULT, &o->rt_texture,
                          NULL);
    if (o->rt_texture)
        o->rt_texture->GetSurfaceLevel(0, &o->rt_surface);
    device->CreateTexture(256, 256, 1, D3DUSAGE_DYNAMIC, D3DFMT_A32B32G32R32F, D3DPOOL_DEFAULT, &o->point_texture,
                          NULL);
    if (o->point_texture)
        o->point_texture->GetSurfaceLevel(0, &o->point_surface);
    device->SetTexture(1, o->point_texture);
    for (DWORD sampler = 0; sampler < 2; sampler++) {
        device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    return o->ps_main && o->ps_main_f && o->back_buffer && o->rt_surface && o->point_surface;
}

void viewer_release(ViewerObjects *o)
{
    release((IUnknown **)&o->ps_main);
    release((IUnknown **)&o->ps_main_f);
    release((IUnknown **)&o->back_buffer);
    release((IUnknown **)&o->rt_surface);
    release((IUnknown **)&o->rt_texture);
    release((IUnknown **)&o->point_surface);
    release((IUnknown **)&o->point_texture);
}

void viewer_frame(IDirect3DDevice9 *device, const ViewerObjects &o, float seconds)
{
    D3DLOCKED_RECT locked;
    if (o.point_surface && o.point_surface->LockRect(&locked, NULL, 0) == 0) {
        for (int row = 0; row < 256; row++)
            memset((char *)locked.pBits + row * locked.Pitch, 0, 4096);
        double phase = seconds * 0.1;
        for (int i = 0; i < 1000; i++) {
            int column = (int)((float)(sin(i * 0.3 + phase) * 3.0) * 128.0 + 128.0) & 255;
            int row = (int)((float)(cos(i * 0.5 + phase) * 4.0) * 128.0 + 128.0) & 255;
            float *texel = (float *)((char *)locked.pBits + row * locked.Pitch + column * 16);
            texel[0] = texel[1] = texel[2] = 1.0f;
        }
        o.point_surface->UnlockRect();
    }
    const DWORD clear = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if (device->BeginScene() == 0) {
        g_constants[0][0] = seconds;
        device->SetPixelShaderConstantF(0, &g_constants[0][0], 64);
        device->SetPixelShader(o.ps_main);
        device->SetRenderTarget(0, o.rt_surface);
        device->Clear(0, NULL, clear, 0, 1.0f, 0);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(Vertex));
        device->SetRenderTarget(0, o.back_buffer);
        device->Clear(0, NULL, clear, 0, 1.0f, 0);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        device->SetTexture(0, o.rt_texture);
        device->SetPixelShader(o.ps_main_f);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(Vertex));
        device->EndScene();
    }
    device->Present(NULL, NULL, NULL, NULL);
}
