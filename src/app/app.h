/* The application shell: the window class and presentation records, the
   window, start-up, the message loop and shutdown. The GPU slots the shell
   fills and empties are render's (render.h). */
#ifndef APP_H
#define APP_H

#include "render.h"

#include <windows.h>

extern WNDCLASSEXA g_window_class;
extern D3DPRESENT_PARAMETERS g_present_params;

extern HWND g_window;

/* Registers the window class, opens and shows the window, and creates the
   Direct3D object and the device, at k_width x k_height. False when a step
   fails, after its line on the debugger channel; shut_down releases what was
   made. */
bool start_viewer();

/* start_viewer for tools that draw the viewer's frames and show none: a
   message-only window, which needs no display, and a device whose back buffer
   keeps each presented frame and whose Present does not wait for a refresh.
   The back buffer and the float target are width x height. */
enum class OffscreenStart {
    started,
    failed,
    size_refused,  // the device is made at k_width x k_height, not at the size asked
};
OffscreenStart start_offscreen_viewer(UINT width, UINT height);

/* Drains the window messages and draws a frame, until a pass meets WM_QUIT;
   its exit code (PostQuitMessage's), which the program returns. */
int run_loop();

/* Releases the GPU objects, then the device, then the Direct3D object. */
void shut_down();

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
