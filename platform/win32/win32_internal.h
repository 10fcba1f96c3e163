/* What the files of the Win32 half share, one section per file, lowest first:
   a file calls only the files of the sections above its own. x11.cpp reports
   upward through the events it is given, as a platform backend does. */
#ifndef LAYER_WIN32_INTERNAL_H
#define LAYER_WIN32_INTERNAL_H

#include <windows.h>

#include <SDL.h>

/* timer.cpp */
DWORD tick_now();
void timer_reset();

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

/* x11.cpp: the X11 side, only when SDL runs on its x11 driver. */
struct X11Events {
    void (*key)(unsigned long keysym, bool down);  // any keyboard's, whichever window has the focus
    void (*input)();                               // a button or a motion of any device
    void (*window_gone)(unsigned long x_window);   // destroyed from outside
};
/* The events of our own connection go to `events` from the first window on. */
bool x11_attach(SDL_Window *window, unsigned long *x_window, const X11Events *events);
bool x11_raw_keys();
void x11_poll();
bool x11_lost();
bool x11_saver_timeout(DWORD *timeout_ms);
void x11_start_saver();

/* video.cpp */
/* False with the reason for the refusal when no display could be had. A
   message-only window needs none. */
bool start_video(bool message_only, const char **why, const char **detail);
bool video_started();
bool video_up();  // started, and the display not lost
/* SDL's start that comes before any subsystem's: every SDL_InitSubSystem
   call, whatever its flags, first starts SDL's D-Bus connection, looking up
   libdbus's functions through the dynamic loader (and, with no session bus,
   forking to launch one). The GL driver's loading thread holds the loader's
   lock through each library it loads (some 20 ms for the driver with LLVM),
   so a video start made while it loads waits for most of that load; made
   before the thread starts, it waits for nothing. */
void start_sdl_core();

/* keyboard.cpp */
int vk_from_sdl_key(SDL_Keycode key);
int vk_from_keysym(unsigned long keysym);
void key_state_set(int vk, bool down);
int key_state_watch(void *, SDL_Event *event);  // an SDL event watch
void keyboard_reset();

/* screensaver.cpp */
/* True once for each time the display has been idle for the timeout. */
bool screensaver_due();
void screensaver_note_input();
void screensaver_allow(bool start_now);
void screensaver_reset();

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
HWND focus_window();
HWND any_window();  // the focus window, else the first one alive
void set_focus(HWND window);
LRESULT send_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void destroy_window(HWND window);
void windows_reset();

/* messages.cpp */
void messages_reset();

#endif
