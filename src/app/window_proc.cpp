/* The window procedure: the quit keys and messages, the refused screen saver,
   and no input-method windows of their own. */
#include "app.h"

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:
        // Closing only asks the loop to stop; the window itself ends with the process.
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            PostQuitMessage(0);
        break;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are the platform's own.
        switch (wParam & 0xFFF0) {
        case SC_MONITORPOWER:
        case SC_SCREENSAVE: return 0;
        }
        break;
    case WM_IME_SETCONTEXT: lParam &= ~ISC_SHOWUIALL; break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
