/* The device fixture: a window, a Direct3D object and a device for each
   test, and the live-object count checked at the end. */
#include "device_fixture.h"

#include <stdio.h>
#include <unistd.h>
#include <string.h>

const ScreenVertex kScreenQuad[4] = {
    {-0.5f, -0.5f, 0.0f, 1.0f, 0.0f, 0.0f},
    {639.5f, -0.5f, 0.0f, 1.0f, 1.0f, 0.0f},
    {-0.5f, 479.5f, 0.0f, 1.0f, 0.0f, 1.0f},
    {639.5f, 479.5f, 0.0f, 1.0f, 1.0f, 1.0f},
};

D3DPRESENT_PARAMETERS viewer_present_parameters()
{
    D3DPRESENT_PARAMETERS params = {640, 480, D3DFMT_X8R8G8B8, 1, D3DMULTISAMPLE_NONE, 0, D3DSWAPEFFECT_DISCARD,
                                    NULL, TRUE, TRUE, D3DFMT_D24S8, 0, 0, D3DPRESENT_INTERVAL_ONE};
    return params;
}

namespace {

LRESULT CALLBACK test_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

HWND create_test_window(int width, int height)
{
    // layer_reset forgets classes and windows, so each test registers again.
    WNDCLASSEXA window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = test_window_proc;
    window_class.hInstance = GetModuleHandleA(NULL);
    window_class.lpszClassName = "d3d9test";
    RegisterClassExA(&window_class);
    return CreateWindowExA(0, "d3d9test", "d3d9test", WS_POPUP, 0, 0, width, height, NULL, NULL,
                           GetModuleHandleA(NULL), NULL);
}

void DeviceTest::SetUp()
{
    layer_reset();
    live_at_start_ = layer_live_objects();
    window_ = create_test_window();
    ASSERT_NE(window_, nullptr);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS params = viewer_present_parameters();
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &params, &device_),
              D3D_OK);
    ASSERT_NE(device_, nullptr);
}

void DeviceTest::release_all()
{
    if (device_) {
        device_->Release();
        device_ = nullptr;
    }
    if (d3d_) {
        d3d_->Release();
        d3d_ = nullptr;
    }
}

void DeviceTest::TearDown()
{
    release_all();
    EXPECT_EQ(layer_live_objects(), live_at_start_) << "objects left alive";
}

ID3DXBuffer *DeviceTest::compile_hlsl(const std::string &source)
{
    // One name per process: ctest runs the cases of this program side by side in one folder.
    char file[64];
    snprintf(file, sizeof file, "d3d9_test_shader_%d.hlsl", (int)getpid());
    FILE *out = fopen(file, "w");
    if (!out) {
        ADD_FAILURE() << "cannot write " << file;
        return nullptr;
    }
    fputs(source.c_str(), out);
    fclose(out);
    ID3DXBuffer *code = NULL, *messages = NULL;
    HRESULT result = D3DXCompileShaderFromFileA(file, NULL, NULL, "main", "ps_3_0", 0, &code, &messages, NULL);
    remove(file);
    if (result != D3D_OK)
        ADD_FAILURE() << "does not compile: " << (messages ? (const char *)messages->GetBufferPointer() : "")
                      << "\n" << source;
    if (messages)
        messages->Release();
    return result == D3D_OK ? code : nullptr;
}

IDirect3DPixelShader9 *DeviceTest::hlsl_shader(const std::string &source)
{
    ID3DXBuffer *code = compile_hlsl(source);
    IDirect3DPixelShader9 *shader = NULL;
    if (code) {
        EXPECT_EQ(device_->CreatePixelShader((const DWORD *)code->GetBufferPointer(), &shader), D3D_OK) << source;
        code->Release();
    }
    return shader;
}

void DeviceTest::make_float_target(UINT width, UINT height, IDirect3DTexture9 **texture,
                                   IDirect3DSurface9 **surface)
{
    ASSERT_EQ(device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A32B32G32R32F,
                                     D3DPOOL_DEFAULT, texture, NULL),
              D3D_OK);
    ASSERT_EQ((*texture)->GetSurfaceLevel(0, surface), D3D_OK);
}

IDirect3DTexture9 *DeviceTest::float_texture(UINT width, UINT height, const float *rgba)
{
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *surface = NULL;
    D3DLOCKED_RECT locked;
    if (device_->CreateTexture(width, height, 1, D3DUSAGE_DYNAMIC, D3DFMT_A32B32G32R32F, D3DPOOL_DEFAULT, &texture,
                               NULL) != D3D_OK ||
        texture->GetSurfaceLevel(0, &surface) != D3D_OK || surface->LockRect(&locked, NULL, 0) != D3D_OK) {
        ADD_FAILURE() << "no dynamic texture";
        return texture;
    }
    for (UINT y = 0; y < height; y++)
        memcpy((char *)locked.pBits + y * locked.Pitch, rgba + y * width * 4, width * 16);
    surface->UnlockRect();
    surface->Release();
    return texture;
}

LayerImage DeviceTest::draw_quad(IDirect3DSurface9 *target, IDirect3DPixelShader9 *shader,
                                 const ScreenVertex *quad)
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
