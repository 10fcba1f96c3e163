/* libFuzzer target for the compile path: the input is main.fx, compiled for
   both entry points with the viewer's profile and flags; what compiles is
   created as a pixel shader on a headless device. */
#include <d3d9.h>
#include <d3dx9.h>
#include <layer_test.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

IDirect3D9 *g_d3d;
IDirect3DDevice9 *g_device;

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

bool open_device()
{
    WNDCLASSEXA window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = GetModuleHandleA(NULL);
    window_class.lpszClassName = "fuzz";
    if (!RegisterClassExA(&window_class))
        return false;
    HWND window = CreateWindowExA(0, "fuzz", "fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, NULL, NULL,
                                  window_class.hInstance, NULL);
    g_d3d = window ? Direct3DCreate9(D3D_SDK_VERSION) : NULL;
    if (!g_d3d)
        return false;
    D3DPRESENT_PARAMETERS present = {};
    present.BackBufferWidth = 640;
    present.BackBufferHeight = 480;
    present.BackBufferFormat = D3DFMT_X8R8G8B8;
    present.BackBufferCount = 1;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.Windowed = TRUE;
    present.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &present,
                        &g_device);
    return g_device != NULL;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The fuzzer must see a crash where it happens, not as an error line from a child.
    layer_set_compile_isolation(false);
    char folder[] = "/tmp/compile-fuzz-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0 || !open_device()) {
        fprintf(stderr, "compile_fuzz: no headless device\n");
        exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *file = fopen("main.fx", "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    for (const char *entry : {"ps_main", "ps_main_f"}) {
        ID3DXBuffer *code = NULL;
        ID3DXBuffer *messages = NULL;
        if (D3DXCompileShaderFromFileA("main.fx", NULL, NULL, entry, "ps_3_0",
                                       D3DXSHADER_OPTIMIZATION_LEVEL3 | D3DXSHADER_PREFER_FLOW_CONTROL, &code,
                                       &messages, NULL) == 0) {
            IDirect3DPixelShader9 *shader = NULL;
            // What compiles must also create: a refusal here is a finding.
            if (g_device->CreatePixelShader((const DWORD *)code->GetBufferPointer(), &shader) != 0)
                abort();
            shader->Release();
        }
        if (code)
            code->Release();
        if (messages)
            messages->Release();
    }
    return 0;
}
