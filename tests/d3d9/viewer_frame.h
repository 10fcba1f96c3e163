/* The viewer's GPU objects and one frame of its calls, for the steady-frame
   test and the timing program. */
#ifndef TESTS_D3D9_VIEWER_FRAME_H
#define TESTS_D3D9_VIEWER_FRAME_H

#include <d3d9.h>

struct ViewerObjects {
    IDirect3DPixelShader9 *ps_main = nullptr;
    IDirect3DPixelShader9 *ps_main_f = nullptr;
    IDirect3DSurface9 *back_buffer = nullptr;
    IDirect3DTexture9 *rt_texture = nullptr;
    IDirect3DSurface9 *rt_surface = nullptr;
    IDirect3DTexture9 *point_texture = nullptr;
    IDirect3DSurface9 *point_surface = nullptr;
};

/* The objects as the viewer loads them, with both shaders compiled from
   `hlsl` (entry points ps_main and ps_main_f); false if any is missing. */
bool viewer_load(IDirect3DDevice9 *device, const char *hlsl, ViewerObjects *objects);
void viewer_release(ViewerObjects *objects);
/* One frame: the point texture locked and refilled, both passes, Present. */
void viewer_frame(IDirect3DDevice9 *device, const ViewerObjects &objects, float seconds);

#endif
