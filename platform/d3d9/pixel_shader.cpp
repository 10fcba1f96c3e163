/* Pixel shader objects. */
#include "pixel_shader.h"

namespace {
const IID kIID_IDirect3DPixelShader9 = {0x6d3bdbdc, 0x5b02, 0x4415, {0xb8, 0x52, 0xce, 0x5e, 0x8b, 0xcc, 0xb2, 0x89}};
}

PixelShader::PixelShader() : ComObject<IDirect3DPixelShader9>(kIID_IDirect3DPixelShader9) {}

PixelShader::~PixelShader()
{
    if (device) {
        if (device->make_current())
            delete_gl();
        device->remove_child(this);
    }
}

void PixelShader::delete_gl() { program_delete(&program); }
