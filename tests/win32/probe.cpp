// A small program on the layer for the tests under Xvfb: opens a window
// titled "test" and prints, one line each, the messages its window procedure
// gets and the keys GetAsyncKeyState reports. Usage: probe [pass-saver]
//   With pass-saver the screen-saver commands go to DefWindowProcA; without,
//   they are refused as the viewer does. WM_CLOSE and WM_DESTROY end it.
#include <windows.h>

#include <mmsystem.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

static bool g_pass_saver;

static LRESULT CALLBACK probe_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: printf("WM_CREATE\n"); return 0;
    case WM_SIZE: printf("WM_SIZE %d %d\n", LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_ACTIVATE: printf("WM_ACTIVATE %d\n", (int)LOWORD(wParam)); return 0;
    case WM_SETFOCUS: printf("WM_SETFOCUS\n"); return 0;
    case WM_KILLFOCUS: printf("WM_KILLFOCUS\n"); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: printf("%s 0x%02x\n", message == WM_KEYDOWN ? "WM_KEYDOWN" : "WM_KEYUP", (unsigned)wParam); return 0;
    case WM_CLOSE:
        printf("WM_CLOSE\n");
        PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        printf("WM_DESTROY\n");
        PostQuitMessage(0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) {
            printf("%s %s\n", (wParam & 0xFFF0) == SC_SCREENSAVE ? "SC_SCREENSAVE" : "SC_MONITORPOWER",
                   g_pass_saver ? "passed" : "refused");
            if (!g_pass_saver)
                return 0;
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    g_pass_saver = argc > 1 && strcmp(argv[1], "pass-saver") == 0;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = probe_proc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "test";
    if (!RegisterClassExA(&wc))
        return 1;
    HWND window = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, "test", "test", WS_OVERLAPPEDWINDOW, 0, 0, 640,
                                  480, NULL, NULL, wc.hInstance, NULL);
    if (!window) {
        OutputDebugStringA("probe: no window");
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    printf("ready\n");

    // Keys are queried every 300 ms, so a quick press and release falls
    // between two queries.
    const int keys[] = {VK_F5, VK_ESCAPE};
    DWORD last_query = timeGetTime();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                printf("exit\n");
                return 0;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (timeGetTime() - last_query >= 300) {
            last_query = timeGetTime();
            for (int vk : keys) {
                SHORT state = GetAsyncKeyState(vk);
                if (state)
                    printf("async 0x%02x down=%d pressed=%d\n", (unsigned)vk, (state & 0x8000) ? 1 : 0, state & 1);
            }
        }
        timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}
