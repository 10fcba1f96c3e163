/* Direct3DCreate9 and IDirect3D9::CreateDevice: the presentation parameters
   checked as the platform checks them, then a device on the window. */
#include "com_object.h"
#include "device.h"
#include "early_start.h"
#include "faults.h"
#include "formats.h"
#include "gl_check.h"
#include "refusal.h"
#include "win32_window.h"

#include <SDL.h>
#include <string.h>

namespace {

const IID kIID_IDirect3D9 = {0x81bdcbca, 0x64d4, 0x426d, {0xae, 0x8d, 0xad, 0x01, 0x47, 0xf4, 0x27, 0x5c}};

/* One line on standard error for a device that cannot be made, since the
   caller learns only the code. */
HRESULT refuse(HRESULT code, const char *why)
{
    layer_refuse("d3d9", "CreateDevice", why);
    return code;
}

/* Fills in what the platform chooses for zero fields; for parameters it
   refuses, the reason. */
const char *complete_parameters(HWND window, D3DPRESENT_PARAMETERS *params)
{
    if (!params->Windowed)
        return "full screen is not supported: only windowed devices";
    if (params->BackBufferFormat == D3DFMT_UNKNOWN)
        params->BackBufferFormat = D3DFMT_X8R8G8B8;
    if (params->BackBufferFormat != D3DFMT_X8R8G8B8 && params->BackBufferFormat != D3DFMT_A8R8G8B8)
        return "the back buffer format is not X8R8G8B8 or A8R8G8B8";
    if (params->BackBufferCount == 0)
        params->BackBufferCount = 1;
    if (params->BackBufferCount > 3)
        return "more than 3 back buffers";
    if (params->MultiSampleType != D3DMULTISAMPLE_NONE)
        return "multisampling is not supported";
    if (params->FullScreen_RefreshRateInHz != 0)
        return "a refresh rate is given for a windowed device";
    if (params->SwapEffect < D3DSWAPEFFECT_DISCARD || params->SwapEffect > D3DSWAPEFFECT_COPY ||
        (params->SwapEffect == D3DSWAPEFFECT_COPY && params->BackBufferCount != 1))
        return "the swap effect is not valid for these back buffers";
    if (params->EnableAutoDepthStencil) {
        const FormatInfo *depth = format_info(params->AutoDepthStencilFormat);
        if (!depth || !depth->depth)
            return "the automatic depth-stencil format is not a depth format";
    }
    UINT interval = params->PresentationInterval;
    if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
        interval != (UINT)D3DPRESENT_INTERVAL_IMMEDIATE)
        return "the presentation interval is not DEFAULT, ONE or IMMEDIATE";
    // A zero size means the window's client area, as in the platform.
    if (params->BackBufferWidth == 0 || params->BackBufferHeight == 0) {
        int width = 0, height = 0;
        SDL_GetWindowSize(win32_sdl_window(window), &width, &height);
        if (params->BackBufferWidth == 0)
            params->BackBufferWidth = width > 0 ? (UINT)width : 1;
        if (params->BackBufferHeight == 0)
            params->BackBufferHeight = height > 0 ? (UINT)height : 1;
    }
    return nullptr;
}

class Direct3D : public ComObject<IDirect3D9> {
public:
    Direct3D() : ComObject<IDirect3D9>(kIID_IDirect3D9) {}

    HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                                           D3DPRESENT_PARAMETERS *params, IDirect3DDevice9 **out) override
    {
        if (!out)
            return refuse(D3DERR_INVALIDCALL, "no place for the device");
        *out = nullptr;
        if (layer_fault(LayerCall::CreateDevice))
            return refuse(D3DERR_NOTAVAILABLE, "a failure injected by a test");
        if (!params)
            return refuse(D3DERR_INVALIDCALL, "no presentation parameters");
        if (adapter != D3DADAPTER_DEFAULT)
            return refuse(D3DERR_INVALIDCALL, "only the default adapter exists");
        if (type != D3DDEVTYPE_HAL)
            return refuse(D3DERR_NOTAVAILABLE, "only the HAL device type is supported");
        DWORD processing = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                       D3DCREATE_MIXED_VERTEXPROCESSING);
        if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
            processing != D3DCREATE_MIXED_VERTEXPROCESSING)
            return refuse(D3DERR_INVALIDCALL, "not exactly one vertex-processing flag");
        HWND window = params->hDeviceWindow ? params->hDeviceWindow : focus;
        if (!window)
            return refuse(D3DERR_INVALIDCALL, "no window");
        if (win32_display_lost())
            return refuse(D3DERR_INVALIDCALL, "the display connection is lost");
        if (!win32_sdl_window(window))
            return refuse(D3DERR_INVALIDCALL, "the window does not exist");
        D3DPRESENT_PARAMETERS completed = *params;
        if (const char *why = complete_parameters(window, &completed))
            return refuse(D3DERR_INVALIDCALL, why);
        Device *device = nullptr;
        HRESULT result = Device::create(this, window, completed, &device);
        if (result != D3D_OK)
            return result;
        // The platform writes back what it chose; a record already complete
        // is left untouched.
        if (memcmp(params, &completed, sizeof completed) != 0)
            *params = completed;
        *out = device;
        return D3D_OK;
    }
};

[[maybe_unused]] const bool g_driver_loader_registered = (layer_set_driver_loader(gl_load_driver), true);

}  // namespace

extern "C" IDirect3D9 *WINAPI Direct3DCreate9(UINT version)
{
    if (layer_fault(LayerCall::Direct3DCreate9) || version != D3D_SDK_VERSION)
        return nullptr;
    Direct3D *d3d = new Direct3D();
    layer_program_starting();
    return d3d;
}
