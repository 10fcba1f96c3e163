/* The message queue: PeekMessageA, TranslateMessage, DispatchMessageA and
   PostQuitMessage, with SDL's events translated into window messages and the
   screen saver's turn asked of the window procedure; and the keys tests type. */
#include "win32_internal.h"

#include <layer_test.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* Fixed storage: the queue is drained every frame and allocates nothing. */
const int kQueueSize = 256;

struct Queue {
    MSG messages[kQueueSize];
    int count;
};

Queue g_posted;
Queue g_input;
bool g_quit_waiting;
int g_quit_code;
bool g_loss_reported;

void push(Queue *queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    /* The platform drops what does not fit in a full queue, too. */
    if (queue->count == kQueueSize)
        return;
    MSG &m = queue->messages[queue->count++];
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = tick_now();
    m.pt.x = 0;
    m.pt.y = 0;
}

bool matches(const MSG &m, HWND window, UINT first, UINT last)
{
    if (window && m.hwnd != window)
        return false;
    return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

bool take(Queue *queue, MSG *out, HWND window, UINT first, UINT last, bool remove)
{
    for (int i = 0; i < queue->count; i++) {
        if (!matches(queue->messages[i], window, first, last))
            continue;
        *out = queue->messages[i];
        if (remove) {
            memmove(&queue->messages[i], &queue->messages[i + 1], (queue->count - i - 1) * sizeof(MSG));
            queue->count--;
        }
        return true;
    }
    return false;
}

/* The key-data bits of WM_KEYDOWN / WM_KEYUP: repeat count 1, bit 30 the
   previous state, bit 31 the transition. */
LPARAM key_data(bool down, bool repeat)
{
    LPARAM data = 1;
    if (!down || repeat)
        data |= (LPARAM)1 << 30;
    if (!down)
        data |= (LPARAM)1 << 31;
    return data;
}

void queue_key(HWND window, int vk, bool down, bool repeat, bool alt)
{
    if (!window)
        return;
    /* Alt, and F10, make system keys on the platform. */
    bool system = alt || vk == VK_MENU || vk == VK_F10;
    UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    push(&g_input, window, message, (WPARAM)vk, key_data(down, repeat));
}

void translate_key(const SDL_KeyboardEvent &key)
{
    int vk = vk_from_sdl_key(key.keysym.sym);
    if (vk == 0)
        return;
    screensaver_note_input();
    /* SDL names no window for a key event sent to our window while another
       has the focus (xdotool key --window); it can only be for ours. */
    HWND window = window_from_sdl_id(key.windowID);
    if (!window)
        window = any_window();
    queue_key(window, vk, key.type == SDL_KEYDOWN, key.repeat != 0, (key.keysym.mod & KMOD_ALT) != 0);
}

void translate_window_event(const SDL_WindowEvent &event)
{
    HWND window = window_from_sdl_id(event.windowID);
    if (!window)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        /* The close button is a system command; DefWindowProcA makes it WM_CLOSE. */
        send_message(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        send_message(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_MOVED: send_message(window, WM_MOVE, 0, MAKELPARAM(event.data1, event.data2)); break;
    case SDL_WINDOWEVENT_MINIMIZED: send_message(window, WM_SIZE, SIZE_MINIMIZED, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: set_focus(window); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (focus_window() == window)
            set_focus(nullptr);
        break;
    default: break;
    }
}

/* Brings in whatever happened outside: sent messages are delivered now,
   input is queued. */
void gather()
{
    if (video_up()) {
        SDL_Event event;
        while (video_up() && SDL_PollEvent(&event)) {
            if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
                translate_key(event.key);
            else if (event.type == SDL_WINDOWEVENT)
                translate_window_event(event.window);
            else if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN)
                screensaver_note_input();
        }
        x11_poll();
    }
    /* A lost display takes every window with it, and ends the program as a
       failure: once, a line that says so, and WM_QUIT with exit code 1,
       whatever the window procedure posted on WM_DESTROY. The platform has
       no such event; a program that closes normally still exits with 0. */
    if (x11_lost()) {
        while (HWND window = any_window())
            destroy_window(window);
        if (!g_loss_reported) {
            g_loss_reported = true;
            const char *display = getenv("DISPLAY");
            fprintf(stderr, "win32: the connection to the display %s was lost\n", display ? display : "");
            fflush(stderr);
            PostQuitMessage(1);
        }
    }
    /* An idle display asks the window procedure, which may refuse both, as
       on the platform. lParam 2: the display is being shut off. */
    HWND window = any_window();
    if (window && screensaver_due()) {
        send_message(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
        send_message(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    }
}

}  // namespace

void layer_key_event(int vk, bool down)
{
    key_state_set(vk, down);
    screensaver_note_input();
    queue_key(focus_window(), vk, down, false, false);
}

void messages_reset()
{
    g_posted.count = 0;
    g_input.count = 0;
    g_quit_waiting = false;
    g_quit_code = 0;
    g_loss_reported = false;
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove_flags)
{
    if (!message)
        return FALSE;
    gather();
    bool remove = (remove_flags & PM_REMOVE) != 0;
    if (take(&g_posted, message, window, first, last, remove) || take(&g_input, message, window, first, last, remove))
        return TRUE;
    /* WM_QUIT is not queued: it comes when nothing else waits, once however
       often PostQuitMessage was called. */
    if (g_quit_waiting && ((first == 0 && last == 0) || (WM_QUIT >= first && WM_QUIT <= last))) {
        memset(message, 0, sizeof *message);
        message->message = WM_QUIT;
        message->wParam = (WPARAM)g_quit_code;
        message->time = tick_now();
        if (remove)
            g_quit_waiting = false;
        return TRUE;
    }
    return FALSE;
}

/* Character keys also post WM_CHAR, as the platform's translation does. */
BOOL WINAPI TranslateMessage(const MSG *message)
{
    if (!message || message->message < WM_KEYDOWN || message->message > WM_SYSKEYUP)
        return FALSE;
    WPARAM vk = message->wParam;
    WPARAM ch = 0;
    if ((vk >= 'A' && vk <= 'Z'))
        ch = vk - 'A' + 'a';
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_ESCAPE || vk == VK_RETURN || vk == VK_BACK ||
             vk == VK_TAB)
        ch = vk;
    if (ch && message->message == WM_KEYDOWN)
        push(&g_posted, message->hwnd, WM_CHAR, ch, message->lParam);
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG *message)
{
    if (!message || !message->hwnd)
        return 0;
    return send_message(message->hwnd, message->message, message->wParam, message->lParam);
}

void WINAPI PostQuitMessage(int exit_code)
{
    g_quit_waiting = true;
    g_quit_code = exit_code;
}
