/* Under Xvfb: what Present puts on the screen. The back buffer's top rows
   must be the window's top rows, stretched to the client area. Exit 0 when
   the screen shows it. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <d3d9.h>
#include <layer_test.h>
#include <stdio.h>
#include <windows.h>

namespace {

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(window, message, wparam, lparam);
}

/* The screen pixel as 0xRRGGBB. */
unsigned long screen_pixel(Display *display, int x, int y)
{
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long value = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0xDEAD;
    if (image)
        XDestroyImage(image);
    return value;
}

struct Case {
    const char *name;
    int width, height;  // of the window; without a window manager, the client area
    int x, y;           // a screen pixel
    unsigned long rgb;
};

}  // namespace

int main()
{
    // The back buffer: red top-left quarter, blue bottom-left, black right half.
    static const Case kCases[] = {
        {"top-left at full size", 640, 480, 10, 10, 0xFF0000},
        {"bottom-left at full size", 640, 480, 10, 470, 0x0000FF},
        {"right half at full size", 640, 480, 600, 10, 0x000000},
        {"top-left stretched to half size", 320, 240, 150, 110, 0xFF0000},
        {"bottom-left stretched to half size", 320, 240, 150, 130, 0x0000FF},
        {"right half stretched to half size", 320, 240, 170, 110, 0x000000},
    };
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    int failures = 0;
    for (const Case &c : kCases) {
        // layer_reset at the end of each case forgets classes and windows.
        WNDCLASSEXA window_class = {};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = window_proc;
        window_class.lpszClassName = "d3d9window";
        RegisterClassExA(&window_class);
        HWND window =
            CreateWindowExA(0, "d3d9window", "d3d9window", WS_POPUP, 0, 0, c.width, c.height, NULL, NULL, NULL, NULL);
        ShowWindow(window, SW_SHOW);
        IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params = {640,
                                        480,
                                        D3DFMT_X8R8G8B8,
                                        1,
                                        D3DMULTISAMPLE_NONE,
                                        0,
                                        D3DSWAPEFFECT_DISCARD,
                                        NULL,
                                        TRUE,
                                        TRUE,
                                        D3DFMT_D24S8,
                                        0,
                                        0,
                                        D3DPRESENT_INTERVAL_ONE};
        IDirect3DDevice9 *device = NULL;
        if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                      &device) != D3D_OK) {
            fprintf(stderr, "%s: no device\n", c.name);
            return 1;
        }
        const D3DRECT top = {0, 0, 320, 240}, bottom = {0, 240, 320, 480};
        for (int frame = 0; frame < 5; frame++) {
            MSG message;
            while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
                DispatchMessageA(&message);
            device->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
            device->Clear(1, &bottom, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
            device->Present(NULL, NULL, NULL, NULL);
        }
        XSync(display, False);
        unsigned long got = screen_pixel(display, c.x, c.y);
        if (got != c.rgb) {
            printf("FAIL %s: screen (%d, %d) is %06lx, expected %06lx\n", c.name, c.x, c.y, got, c.rgb);
            failures++;
        } else {
            printf("ok %s\n", c.name);
            fflush(stdout);
        }
        device->Release();
        d3d->Release();
        layer_reset();
    }
    XCloseDisplay(display);
    return failures ? 1 : 0;
}
