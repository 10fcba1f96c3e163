/* What the quad draws, read back pixel by pixel through the real GL path. */
#include "device_fixture.h"

#include <math.h>

TEST_F(DeviceTest, ScreenQuadGivesTexelCentres)
{
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *surface = NULL;
    make_float_target(640, 480, &texture, &surface);
    IDirect3DPixelShader9 *shader =
        hlsl_shader("float4 main(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0.25, -2.0); }");
    ASSERT_NE(shader, nullptr);
    LayerImage image = draw_quad(surface, shader);
    ASSERT_EQ(image.width, 640u);
    int wrong = 0;
    for (UINT y = 0; y < 480; y++)
        for (UINT x = 0; x < 640; x++) {
            const float *p = pixel(image, x, y);
            if (fabsf(p[0] - (x + 0.5f) / 640) > 1e-6f || fabsf(p[1] - (y + 0.5f) / 480) > 1e-6f) {
                if (wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " has uv " << p[0] << "," << p[1];
            }
        }
    EXPECT_EQ(wrong, 0);
    shader->Release();
    surface->Release();
    texture->Release();
}
