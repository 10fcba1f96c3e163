/* The layer's Direct3D 9 tests on the viewer's own window and device, with
   shader helpers (HLSL through the compiler) and read-back. */
#ifndef TESTS_D3D9_DEVICE_FIXTURE_H
#define TESTS_D3D9_DEVICE_FIXTURE_H

#include "com_ref.h"
#include "viewer_fixture.h"

#include <string>

/* The viewer's quad and vertex format, under the names these tests use. */
const ScreenVertex *const kScreenQuad = g_screen_quad;
const DWORD kScreenFvf = k_screen_fvf;
const DWORD kClearAll = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;

class DeviceTest : public ViewerFixture {
protected:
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
    /* The viewer's shutdown, ahead of the fixture's. */
    void release_all() { shut_down(); }

    // The viewer's slots, under the names these tests use.
    HWND &window_ = g_window;
    IDirect3D9 *&d3d_ = g_d3d;
    IDirect3DDevice9 *&device_ = g_device;
};

/* Pixel (x, y) of an image, row 0 at the top. */
inline const float *pixel(const LayerImage &image, UINT x, UINT y)
{
    return &image.rgba[((size_t)y * image.width + x) * 4];
}

#endif
