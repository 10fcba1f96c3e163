/* The helpers of the Direct3D 9 tests: shaders from HLSL, float targets and
   textures, and one quad drawn and read back. */
#include "device_fixture.h"

#include <string.h>

ID3DXBuffer *DeviceTest::compile_hlsl(const std::string &source)
{
    if (!folder_.write("shader.hlsl", source)) {
        ADD_FAILURE() << "cannot write shader.hlsl";
        return nullptr;
    }
    ID3DXBuffer *code = NULL;
    Ref<ID3DXBuffer> messages;
    HRESULT result =
        D3DXCompileShaderFromFileA("shader.hlsl", NULL, NULL, "main", "ps_3_0", 0, &code, messages.out(), NULL);
    if (result != D3D_OK)
        ADD_FAILURE() << "does not compile: " << (messages ? (const char *)messages->GetBufferPointer() : "") << "\n"
                      << source;
    return result == D3D_OK ? code : nullptr;
}

IDirect3DPixelShader9 *DeviceTest::hlsl_shader(const std::string &source)
{
    Ref<ID3DXBuffer> code(compile_hlsl(source));
    IDirect3DPixelShader9 *shader = NULL;
    if (code) {
        EXPECT_EQ(device_->CreatePixelShader((const DWORD *)code->GetBufferPointer(), &shader), D3D_OK) << source;
    }
    return shader;
}

void DeviceTest::make_float_target(UINT width, UINT height, IDirect3DTexture9 **texture, IDirect3DSurface9 **surface)
{
    ASSERT_EQ(device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A32B32G32R32F, D3DPOOL_DEFAULT,
                                     texture, NULL),
              D3D_OK);
    ASSERT_EQ((*texture)->GetSurfaceLevel(0, surface), D3D_OK);
}

IDirect3DTexture9 *DeviceTest::float_texture(UINT width, UINT height, const float *rgba)
{
    IDirect3DTexture9 *texture = NULL;
    Ref<IDirect3DSurface9> surface;
    D3DLOCKED_RECT locked;
    if (device_->CreateTexture(width, height, 1, D3DUSAGE_DYNAMIC, D3DFMT_A32B32G32R32F, D3DPOOL_DEFAULT, &texture,
                               NULL) != D3D_OK ||
        texture->GetSurfaceLevel(0, surface.out()) != D3D_OK || surface->LockRect(&locked, NULL, 0) != D3D_OK) {
        ADD_FAILURE() << "no dynamic texture";
        return texture;
    }
    for (UINT y = 0; y < height; y++)
        memcpy((char *)locked.pBits + y * locked.Pitch, rgba + y * width * 4, width * 16);
    surface->UnlockRect();
    return texture;
}

LayerImage DeviceTest::draw_quad(IDirect3DSurface9 *target, IDirect3DPixelShader9 *shader, const ScreenVertex *quad)
{
    LayerImage image;
    EXPECT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->Clear(0, NULL, kClearAll, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->SetPixelShader(shader), D3D_OK);
    EXPECT_EQ(device_->SetFVF(kScreenFvf), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_TRUE(layer_read_surface(target, &image));
    return image;
}
