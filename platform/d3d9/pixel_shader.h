/* IDirect3DPixelShader9: the linked program of one compiler code buffer. */
#ifndef LAYER_D3D9_PIXEL_SHADER_H
#define LAYER_D3D9_PIXEL_SHADER_H

#include "device.h"

class PixelShader : public ComObject<IDirect3DPixelShader9>, public DeviceChild {
public:
    PixelShader();
    ~PixelShader() override;
    void delete_gl() override;

    ShaderProgram program;
};

#endif
