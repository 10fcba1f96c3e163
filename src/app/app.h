/* The application shell's records and the Renderer globals: every object of
   the program lives in one of these slots, each empty or holding one reference. */
#ifndef APP_H
#define APP_H

#include <windows.h>
#include <d3d9.h>

/* The window's outer size, the back buffer and the float target are one size;
   the point texture is square. */
const UINT k_width = 640;
const UINT k_height = 480;
const UINT k_point_texture_size = 256;

extern WNDCLASSEXA g_window_class;
extern D3DPRESENT_PARAMETERS g_present_params;

extern HWND g_window;
extern IDirect3D9 *g_d3d;
extern IDirect3DDevice9 *g_device;
extern IDirect3DPixelShader9 *g_ps_main;
extern IDirect3DPixelShader9 *g_ps_main_f;
extern IDirect3DSurface9 *g_back_buffer;
extern IDirect3DTexture9 *g_rt_texture;
extern IDirect3DSurface9 *g_rt_surface;
extern IDirect3DTexture9 *g_point_texture;
extern IDirect3DSurface9 *g_point_surface;

/* Pixel-shader constant registers, four floats each. c0.x holds the elapsed
   time in seconds; everything else stays 0. */
const int k_constant_vectors = 256;
const int k_uploaded_vectors = 64;
extern float g_ps_constants[k_constant_vectors * 4];

/* Registers the window class, opens and shows the window, and creates the
   Direct3D object and the device. False when a step fails, after its line on
   the debugger channel; shut_down releases what was made. */
bool start_viewer();

/* start_viewer for tools that draw the viewer's frames and show none: a
   message-only window, which needs no display, and a device whose back buffer
   keeps each presented frame and whose Present does not wait for a refresh. */
bool start_offscreen_viewer();

/* Drains the window messages and draws a frame, until a pass meets WM_QUIT. */
void run_loop();

/* Releases the GPU objects, then the device, then the Direct3D object. */
void shut_down();

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Releases a slot if it holds an object and empties it. */
template <class T>
inline void release(T *&slot)
{
    if (slot) {
        slot->Release();
        slot = NULL;
    }
}

#endif
