/* What the files of the Win32 half share: the class and window tables, the
   message queue, the key state, the X11 side and the idle timer. */
#ifndef LAYER_WIN32_INTERNAL_H
#define LAYER_WIN32_INTERNAL_H

#include <windows.h>

#include <SDL.h>

/* classes.cpp */
struct WindowClass {
    ATOM atom;
    WNDPROC proc;
    char name[257];
};
const WindowClass *find_class(LPCSTR name_or_atom);
/* A class named by its atom (MAKEINTATOM) rather than a string. */
bool is_atom(LPCSTR name);
void classes_reset();

/* window.cpp */
struct WindowSlot {
    bool alive;
    bool visible;
    bool message_only;  // parent HWND_MESSAGE: never shown, never focused
    WNDPROC proc;
    SDL_Window *sdl;
    bool gone;               // its X window was destroyed from outside
    unsigned long x_window;  // 0 when not on X11
};
WindowSlot *window_slot(HWND window);
HWND window_from_sdl_id(Uint32 id);
HWND window_from_x_window(unsigned long x_window);
HWND focus_window();
HWND any_window();  // the focus window, else the first one alive
void set_focus(HWND window);
LRESULT send_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void destroy_window(HWND window);
bool video_up();
void windows_reset();

/* messages.cpp */
void queue_key(HWND window, int vk, bool down, bool repeat, bool alt);
void messages_reset();

/* keyboard.cpp */
int vk_from_sdl_key(SDL_Keycode key);
int vk_from_keysym(unsigned long keysym);
void key_state_set(int vk, bool down);
int key_state_watch(void *, SDL_Event *event);  // an SDL event watch
void keyboard_reset();

/* timer.cpp */
DWORD tick_now();
void timer_reset();

/* screensaver.cpp: asks the window procedure when the display has been idle
   for the screen-saver timeout. */
void screensaver_poll();
void screensaver_note_input();
void screensaver_allow(bool start_now);
void screensaver_reset();

/* x11.cpp: the X11 side, only when SDL runs on its x11 driver. */
bool x11_attach(SDL_Window *window, unsigned long *x_window);
bool x11_raw_keys();
void x11_poll();
bool x11_lost();
bool x11_saver_timeout(DWORD *timeout_ms);
void x11_start_saver();

#endif
