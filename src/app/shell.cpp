/* The application shell: the window class and presentation records, start-up
   (the window, the Direct3D object and device), the message loop and shutdown;
   and the start-up of tools that draw the viewer's frames with no window shown. */
#include "app.h"

static const char k_window_name[] = "test";

WNDCLASSEXA g_window_class = {
    sizeof(WNDCLASSEXA),
    CS_VREDRAW | CS_HREDRAW | CS_CLASSDC,
    window_proc,
    0,
    0,
    NULL,  // hInstance: the module handle, stored just before registration
    LoadIconA(NULL, IDI_APPLICATION),
    LoadCursorA(NULL, IDC_ARROW),
    (HBRUSH)GetStockObject(BLACK_BRUSH),
    NULL,
    k_window_name,
    NULL,
};

D3DPRESENT_PARAMETERS g_present_params = {
    k_width,                  // BackBufferWidth
    k_height,                 // BackBufferHeight
    D3DFMT_X8R8G8B8,          // BackBufferFormat
    1,                        // BackBufferCount
    D3DMULTISAMPLE_NONE,      // MultiSampleType
    0,                        // MultiSampleQuality
    D3DSWAPEFFECT_DISCARD,    // SwapEffect
    NULL,                     // hDeviceWindow: the focus window given to CreateDevice
    TRUE,                     // Windowed
    TRUE,                     // EnableAutoDepthStencil
    D3DFMT_D24S8,             // AutoDepthStencilFormat
    0,                        // Flags
    0,                        // FullScreen_RefreshRateInHz
    D3DPRESENT_INTERVAL_ONE,  // PresentationInterval
};

static bool register_window_class()
{
    g_window_class.hInstance = GetModuleHandleA(NULL);
    return RegisterClassExA(&g_window_class) != 0;
}

static bool create_device(D3DPRESENT_PARAMETERS *params)
{
    g_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!g_d3d) {
        OutputDebugStringA("ERROR : Direct3DCreate9");
        return false;
    }

    // Whether the device exists is what counts, not the returned code.
    g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, params,
                        &g_device);
    if (!g_device) {
        OutputDebugStringA("ERROR : CreateDevice");
        return false;
    }
    return true;
}

bool start_viewer()
{
    set_frame_size(k_width, k_height);
    if (!register_window_class())
        return false;

    DWORD ex_style = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    DWORD style = WS_OVERLAPPEDWINDOW;
    if (!g_present_params.Windowed) {
        ex_style = WS_EX_APPWINDOW;
        style = WS_POPUP;
    }
    // The outer size: the client area is smaller, and each frame is scaled into it.
    g_window = CreateWindowExA(ex_style, k_window_name, k_window_name, style, 0, 0, k_width, k_height, NULL, NULL,
                               g_window_class.hInstance, NULL);
    if (!g_window) {
        OutputDebugStringA("ERROR : Can't Create Window");
        return false;
    }
    ShowWindow(g_window, SW_SHOW);
    UpdateWindow(g_window);
    if (!g_present_params.Windowed)
        ShowCursor(FALSE);
    return create_device(&g_present_params);
}

OffscreenStart start_offscreen_viewer(UINT width, UINT height)
{
    set_frame_size(width, height);
    if (!register_window_class())
        return OffscreenStart::failed;
    // A message-only window is never shown, so it needs no display.
    g_window = CreateWindowExA(0, k_window_name, k_window_name, 0, 0, 0, k_width, k_height, HWND_MESSAGE, NULL,
                               g_window_class.hInstance, NULL);
    if (!g_window) {
        OutputDebugStringA("ERROR : Can't Create Window");
        return OffscreenStart::failed;
    }
    // The copy swap effect keeps the back buffer as presented, for reading
    // back after render_frame; with nothing on screen there is no refresh to wait for.
    D3DPRESENT_PARAMETERS offscreen_params = g_present_params;
    offscreen_params.BackBufferWidth = width;
    offscreen_params.BackBufferHeight = height;
    offscreen_params.SwapEffect = D3DSWAPEFFECT_COPY;
    offscreen_params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (create_device(&offscreen_params))
        return OffscreenStart::started;
    if (!g_d3d || (width == k_width && height == k_height))
        return OffscreenStart::failed;
    // Whether the device is refused at any size, or only at this one.
    offscreen_params.BackBufferWidth = k_width;
    offscreen_params.BackBufferHeight = k_height;
    g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                        &offscreen_params, &g_device);
    bool size_refused = g_device != NULL;
    release(g_device);
    return size_refused ? OffscreenStart::size_refused : OffscreenStart::failed;
}

int run_loop()
{
    // Present paces the loop; the pass that meets WM_QUIT still draws its frame.
    bool quit = false;
    int exit_code = 0;
    while (!quit) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                exit_code = (int)message.wParam;
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        render_frame();
    }
    return exit_code;
}

void shut_down()
{
    release_resources();
    release(g_device);
    release(g_d3d);
}
