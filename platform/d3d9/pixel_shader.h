/* IDirect3DPixelShader9: the linked program of one compiler code buffer,
   made by CreatePixelShader (pixel_shader.cpp). */
#ifndef LAYER_D3D9_PIXEL_SHADER_H
#define LAYER_D3D9_PIXEL_SHADER_H

#include "device.h"

class PixelShader : public ComObject<IDirect3DPixelShader9>, public DeviceChild {
public:
    PixelShader(Device *device, const ShaderProgram &linked, size_t key);
    ~PixelShader() override;

    ShaderProgram program;
    size_t recipe_key;   // draw_recipe_key of its GLSL
    bool drawn = false;  // its first draw has been reported

private:
    void delete_gl() override;
};

#endif
