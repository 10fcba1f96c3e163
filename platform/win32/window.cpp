/* Windows on SDL2: CreateWindowExA, ShowWindow, UpdateWindow, ShowCursor,
   DefWindowProcA, focus and destruction, what our X connection reports to
   them, and the SDL window behind each handle for the Direct3D 9 half. A
   message-only window (parent HWND_MESSAGE) is never shown: it has a hidden
   SDL window, so that a device can draw into it with no display. */
#include "early_start.h"
#include "faults.h"
#include "refusal.h"
#include "win32_internal.h"
#include "win32_window.h"

#include <layer_test.h>

#include <string.h>

namespace {

/* Slots are not reused before a reset, so a stale handle never names a new window. */
const int kMaxWindows = 16;

WindowSlot g_windows[kMaxWindows];
int g_window_count;
HWND g_focus;
int g_cursor_count;

HWND handle_of(int index) { return (HWND)&g_windows[index]; }

/* One line on standard error for a window that cannot be made, since the
   caller's own message cannot say why. */
HWND refuse(const char *why, const char *detail = nullptr)
{
    layer_refuse("win32", "CreateWindowExA", why, detail);
    return nullptr;
}

Uint32 sdl_flags(DWORD style)
{
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if ((style & WS_CAPTION) != WS_CAPTION && !(style & WS_THICKFRAME))
        flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    return flags;
}

/* Sends the size and position the platform reports after creation. */
void send_geometry(HWND window, SDL_Window *sdl)
{
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    SDL_GetWindowPosition(sdl, &x, &y);
    send_message(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, h));
    send_message(window, WM_MOVE, 0, MAKELPARAM(x, y));
}

/* The given size is the outer size. A window manager's frame is known only
   once the window is mapped; the client area then shrinks to what remains. */
void fit_frame(WindowSlot *slot, int outer_w, int outer_h)
{
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(slot->sdl, &top, &left, &bottom, &right) != 0)
        return;
    if (top + left + bottom + right == 0)
        return;
    SDL_SetWindowSize(slot->sdl, outer_w - left - right, outer_h - top - bottom);
}

HWND window_from_x_window(unsigned long x_window)
{
    for (int i = 0; i < g_window_count; i++)
        if (g_windows[i].alive && g_windows[i].x_window == x_window)
            return handle_of(i);
    return nullptr;
}

/* What our own X connection reports: the keys and input of every device, and
   windows destroyed from outside, which can take no more requests. */
void x11_key(unsigned long keysym, bool down)
{
    key_state_set(vk_from_keysym(keysym), down);
    screensaver_note_input();
}

void x11_window_gone(unsigned long x_window)
{
    if (HWND window = window_from_x_window(x_window)) {
        window_slot(window)->gone = true;
        destroy_window(window);
    }
}

const X11Events kX11Events = {x11_key, screensaver_note_input, x11_window_gone};

}  // namespace

WindowSlot *window_slot(HWND window)
{
    for (int i = 0; i < g_window_count; i++)
        if (handle_of(i) == window)
            return g_windows[i].alive ? &g_windows[i] : nullptr;
    return nullptr;
}

HWND window_from_sdl_id(Uint32 id)
{
    for (int i = 0; i < g_window_count; i++)
        if (g_windows[i].alive && SDL_GetWindowID(g_windows[i].sdl) == id)
            return handle_of(i);
    return nullptr;
}

HWND focus_window() { return g_focus; }

HWND any_window()
{
    if (window_slot(g_focus))
        return g_focus;
    for (int i = 0; i < g_window_count; i++)
        if (g_windows[i].alive)
            return handle_of(i);
    return nullptr;
}

/* The platform's order: the old window hears of the loss first, then the new
   one is activated and then gets the keyboard focus. */
void set_focus(HWND window)
{
    if (window == g_focus)
        return;
    HWND old = g_focus;
    g_focus = window;
    if (window_slot(old)) {
        send_message(old, WM_ACTIVATE, WA_INACTIVE, (LPARAM)window);
        send_message(old, WM_KILLFOCUS, (WPARAM)window, 0);
    }
    if (window_slot(window)) {
        send_message(window, WM_ACTIVATE, WA_ACTIVE, (LPARAM)old);
        send_message(window, WM_SETFOCUS, (WPARAM)old, 0);
    }
}

LRESULT send_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowSlot *slot = window_slot(window);
    return slot ? slot->proc(window, message, wParam, lParam) : 0;
}

/* The SDL window is only hidden: the Direct3D 9 half may still hold it, and
   after WM_DESTROY it learns from win32_sdl_window that it is gone. */
void destroy_window(HWND window)
{
    WindowSlot *slot = window_slot(window);
    if (!slot)
        return;
    if (g_focus == window)
        g_focus = nullptr;
    send_message(window, WM_DESTROY, 0, 0);
    send_message(window, WM_NCDESTROY, 0, 0);
    slot->alive = false;
    if (video_up() && !slot->gone)
        SDL_HideWindow(slot->sdl);
}

void windows_reset()
{
    for (int i = 0; i < g_window_count; i++) {
        g_windows[i].alive = false;
        if (g_windows[i].sdl && !g_windows[i].gone && video_up())
            SDL_DestroyWindow(g_windows[i].sdl);
    }
    memset(g_windows, 0, sizeof g_windows);
    g_window_count = 0;
    g_focus = nullptr;
    g_cursor_count = 0;
    if (video_up())
        SDL_ShowCursor(SDL_ENABLE);
}

SDL_Window *win32_sdl_window(HWND window)
{
    WindowSlot *slot = window_slot(window);
    return slot && !slot->gone && !x11_lost() ? slot->sdl : nullptr;
}

bool win32_message_only(HWND window)
{
    WindowSlot *slot = window_slot(window);
    return slot && slot->message_only;
}

bool win32_display_lost() { return x11_lost(); }

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (layer_fault(LayerCall::CreateWindowExA))
        return refuse("a failure injected by a test");
    const WindowClass *window_class = find_class(class_name);
    if (!window_class)
        return refuse("the window class is not registered", class_name && !is_atom(class_name) ? class_name : nullptr);
    if (g_window_count == kMaxWindows)
        return refuse("too many windows");
    const bool message_only = parent == HWND_MESSAGE;
    const bool first = !video_started();
    const char *why = nullptr, *detail = nullptr;
    if (first && !message_only) {
        start_sdl_core();
        layer_start_driver_load();
    }
    bool video = start_video(message_only, &why, &detail);
    layer_wait_for_driver_load();
    if (!video)
        return refuse(why, detail);
    if (first) {
        /* The key state follows SDL's events as they arrive, and the cursor
           what ShowCursor was told before there was a video. */
        SDL_AddEventWatch(key_state_watch, nullptr);
        SDL_ShowCursor(g_cursor_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
    if (x11_lost())
        return refuse("the display connection is lost");
    if (x == CW_USEDEFAULT)
        x = y = SDL_WINDOWPOS_UNDEFINED;
    if (width == CW_USEDEFAULT)
        width = 640, height = 480;
    SDL_Window *sdl =
        SDL_CreateWindow(title ? title : "", x, y, width > 0 ? width : 1, height > 0 ? height : 1, sdl_flags(style));
    if (!sdl)
        return refuse("SDL_CreateWindow failed", SDL_GetError());

    int index = g_window_count++;
    HWND window = handle_of(index);
    WindowSlot *slot = &g_windows[index];
    slot->alive = true;
    slot->message_only = message_only;
    slot->proc = window_class->proc;
    slot->sdl = sdl;
    x11_attach(sdl, &slot->x_window, &kX11Events);

    CREATESTRUCTA create = {param, instance,           menu,    parent, height, width, y, x, (LONG)style,
                            title, window_class->name, ex_style};
    if (!send_message(window, WM_NCCREATE, 0, (LPARAM)&create)) {
        send_message(window, WM_NCDESTROY, 0, 0);
        slot->alive = false;
        return nullptr;
    }
    if (send_message(window, WM_CREATE, 0, (LPARAM)&create) == -1) {
        destroy_window(window);
        return nullptr;
    }
    send_geometry(window, sdl);
    if ((style & WS_VISIBLE) && !message_only)
        ShowWindow(window, SW_SHOW);
    return window;
}

BOOL WINAPI ShowWindow(HWND window, int command)
{
    WindowSlot *slot = window_slot(window);
    if (!slot || slot->message_only)
        return FALSE;
    BOOL was_visible = slot->visible;
    if (command == SW_HIDE) {
        if (was_visible) {
            send_message(window, WM_SHOWWINDOW, FALSE, 0);
            slot->visible = false;
            if (video_up())
                SDL_HideWindow(slot->sdl);
            if (g_focus == window)
                set_focus(nullptr);
        }
        return was_visible;
    }
    if (!was_visible) {
        send_message(window, WM_SHOWWINDOW, TRUE, 0);
        slot->visible = true;
        if (video_up()) {
            int w = 0, h = 0;
            SDL_GetWindowSize(slot->sdl, &w, &h);
            SDL_ShowWindow(slot->sdl);
            fit_frame(slot, w, h);
        }
    }
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
        if (video_up())
            SDL_MinimizeWindow(slot->sdl);
        return was_visible;
    }
    if (command == SW_MAXIMIZE && video_up())
        SDL_MaximizeWindow(slot->sdl);
    if (command != SW_SHOWNOACTIVATE) {
        /* Showing activates on the platform; without a window manager nobody
           else would give the window the keyboard focus. */
        if (video_up()) {
            SDL_RaiseWindow(slot->sdl);
            SDL_SetWindowInputFocus(slot->sdl);
        }
        set_focus(window);
    }
    return was_visible;
}

/* Nothing here keeps an update region, so there is never a WM_PAINT to send. */
BOOL WINAPI UpdateWindow(HWND window) { return window_slot(window) ? TRUE : FALSE; }

int WINAPI ShowCursor(BOOL show)
{
    g_cursor_count += show ? 1 : -1;
    if (video_up())
        SDL_ShowCursor(g_cursor_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursor_count;
}

namespace {
MSG g_last_default;
}

void layer_last_default_message(MSG *message) { *message = g_last_default; }

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    /* Counted and kept so tests can tell what a window procedure passed on;
       it has no failure to inject. */
    layer_count_call(LayerCall::DefWindowProcA);
    g_last_default.hwnd = window;
    g_last_default.message = message;
    g_last_default.wParam = wParam;
    g_last_default.lParam = lParam;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: destroy_window(window); return 0;
    case WM_SYSCOMMAND: {
        WindowSlot *slot = window_slot(window);
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: send_message(window, WM_CLOSE, 0, 0); break;
        case SC_SCREENSAVE: screensaver_allow(true); break;
        case SC_MONITORPOWER: screensaver_allow(false); break;
        case SC_MINIMIZE:
            if (slot && video_up())
                SDL_MinimizeWindow(slot->sdl);
            break;
        case SC_MAXIMIZE:
            if (slot && video_up())
                SDL_MaximizeWindow(slot->sdl);
            break;
        case SC_RESTORE:
            if (slot && video_up())
                SDL_RestoreWindow(slot->sdl);
            break;
        }
        return 0;
    }
    default: return 0;
    }
}
