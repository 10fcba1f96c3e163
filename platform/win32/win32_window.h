/* What the Direct3D 9 half needs from the windows of the Win32 half: the SDL
   window behind a window handle, whether the window can ever be seen, and
   whether the display is gone. */
#ifndef LAYER_WIN32_WINDOW_H
#define LAYER_WIN32_WINDOW_H

#include <windows.h>

struct SDL_Window;

/* NULL for an unknown or destroyed window, and for every window once the
   display connection is lost. */
SDL_Window *win32_sdl_window(HWND window);

/* True for a message-only window (parent HWND_MESSAGE), which is never shown. */
bool win32_message_only(HWND window);

/* True once the connection to the display has failed; from then on no X or
   GL call may be made. */
bool win32_display_lost();

#endif
