/* A window and a device of the viewer's presentation parameters, shader
   helpers (hand-written GLSL or HLSL through the compiler) and read-back. */
#ifndef TESTS_D3D9_DEVICE_FIXTURE_H
#define TESTS_D3D9_DEVICE_FIXTURE_H

#include <d3d9.h>
#include <d3dx9.h>
#include <gtest/gtest.h>
#include <layer_test.h>
#include <windows.h>

#include <string>

struct ScreenVertex {
    float x, y, z, rhw, u, v;
};

/* The viewer's quad: pixel centres of a 640x480 target get texel centres. */
extern const ScreenVertex kScreenQuad[4];
const DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
const DWORD kClearAll = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;

D3DPRESENT_PARAMETERS viewer_present_parameters();
HWND create_test_window(int width = 640, int height = 480);

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /* A pixel shader from HLSL (entry "main", ps_3_0); NULL with the
       compiler's message reported as a test failure. */
    IDirect3DPixelShader9 *hlsl_shader(const std::string &source);
    /* The code buffer of that compile; NULL on failure. */
    ID3DXBuffer *compile_hlsl(const std::string &source);
    /* A float render-target texture and its level 0. */
    void make_float_target(UINT width, UINT height, IDirect3DTexture9 **texture, IDirect3DSurface9 **surface);
    /* Clears `target`, draws the viewer's quad into it with `shader` (may be
       NULL), and reads it back. */
    LayerImage draw_quad(IDirect3DSurface9 *target, IDirect3DPixelShader9 *shader,
                         const ScreenVertex *quad = kScreenQuad);
    /* A one-level dynamic float texture holding `rgba` (width x height texels). */
    IDirect3DTexture9 *float_texture(UINT width, UINT height, const float *rgba);
    void release_all();

    HWND window_ = nullptr;
    IDirect3D9 *d3d_ = nullptr;
    IDirect3DDevice9 *device_ = nullptr;
    int live_at_start_ = 0;
};

/* Pixel (x, y) of an image, row 0 at the top. */
inline const float *pixel(const LayerImage &image, UINT x, UINT y)
{
    return &image.rgba[((size_t)y * image.width + x) * 4];
}

#endif
