/* What a draw leaves in its target, read back pixel by pixel through the real
   GL path: coordinates, value ranges, inputs, sampling, clip and Clear. */
#include "device_fixture.h"

#include <float.h>
#include <math.h>

namespace {

struct Probe {
    UINT x, y;
    float rgba[4];
};

void expect_probes(const char *row, const LayerImage &image, const Probe *probes, int count, float tolerance)
{
    for (int i = 0; i < count; i++) {
        const Probe &probe = probes[i];
        if (probe.x >= image.width || probe.y >= image.height) {
            ADD_FAILURE() << row << ": probe outside the image";
            continue;
        }
        const float *got = pixel(image, probe.x, probe.y);
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(got[c], probe.rgba[c], tolerance)
                << row << ": pixel (" << probe.x << ", " << probe.y << ") channel " << "rgba"[c];
    }
}

/* The screen quad wound the other way round. */
const ScreenVertex kCounterClockwiseQuad[4] = {kScreenQuad[1], kScreenQuad[0], kScreenQuad[3], kScreenQuad[2]};

}  // namespace

TEST_F(DeviceTest, ScreenQuadGivesEachPixelItsTexelCentre)
{
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *surface = NULL;
    make_float_target(640, 480, &texture, &surface);
    IDirect3DPixelShader9 *shader =
        hlsl_shader("float4 main(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0.0, 1.0); }");
    ASSERT_NE(shader, nullptr);
    LayerImage image = draw_quad(surface, shader);
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    int wrong = 0;
    for (UINT y = 0; y < 480; y++)
        for (UINT x = 0; x < 640; x++) {
            const float *p = pixel(image, x, y);
            float u = (x + 0.5f) / 640, v = (y + 0.5f) / 480;
            // One float step in the 0..1 range the interpolation works in.
            if (fabsf(p[0] - u) > FLT_EPSILON || fabsf(p[1] - v) > FLT_EPSILON)
                if (wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") has uv (" << p[0] << ", " << p[1]
                                  << ") instead of (" << u << ", " << v << ")";
        }
    EXPECT_EQ(wrong, 0);
    shader->Release();
    surface->Release();
    texture->Release();
}

TEST_F(DeviceTest, ShaderOutputs)
{
    struct Row {
        const char *name;
        bool back_buffer;  // else the 640x480 float target
        const char *hlsl;  // NULL: no pixel shader
        const ScreenVertex *quad;
        float tolerance;
        Probe probes[3];
        int probe_count;
    };
    static const Row kRows[] = {
        {"float target keeps values outside 0..1", false,
         "float4 main() : COLOR { return float4(-2.5, 3.75, 1000000.0, -0.125); }", nullptr, 0.0f,
         {{0, 0, {-2.5f, 3.75f, 1e6f, -0.125f}}, {639, 479, {-2.5f, 3.75f, 1e6f, -0.125f}}}, 2},
        {"back buffer rounds to 8-bit UNORM and reads alpha 1", true,
         "float4 main() : COLOR { return float4(0.25, 0.2, 1.5, -1.0); }", nullptr, 1e-6f,
         {{0, 0, {64 / 255.0f, 51 / 255.0f, 1.0f, 1.0f}}, {639, 479, {64 / 255.0f, 51 / 255.0f, 1.0f, 1.0f}}}, 2},
        {"VPOS is the integer pixel with row 0 at the top", false,
         "float4 main(float2 p : VPOS) : COLOR { return float4(p, 0.0, 1.0); }", nullptr, 0.0f,
         {{0, 0, {0, 0, 0, 1}}, {639, 0, {639, 0, 0, 1}}, {5, 479, {5, 479, 0, 1}}}, 3},
        {"VFACE is +1 on the clockwise quad", false,
         "float4 main(float face : VFACE) : COLOR { return float4(face, 0.0, 0.0, 1.0); }", nullptr, 0.0f,
         {{320, 240, {1, 0, 0, 1}}}, 1},
        {"a counter-clockwise quad is culled", false, nullptr, kCounterClockwiseQuad, 0.0f,
         {{320, 240, {0, 0, 0, 0}}}, 1},
        {"COLOR0 reads the white diffuse", false, "float4 main(float4 c : COLOR0) : COLOR { return c; }", nullptr,
         0.0f, {{320, 240, {1, 1, 1, 1}}}, 1},
        {"COLOR1 reads the black specular", false, "float4 main(float4 c : COLOR1) : COLOR { return c + 0.5; }",
         nullptr, 0.0f, {{320, 240, {0.5f, 0.5f, 0.5f, 0.5f}}}, 1},
        {"TEXCOORD1 reads (0, 0, 0, 1)", false, "float4 main(float4 t : TEXCOORD1) : COLOR { return t + 0.5; }",
         nullptr, 0.0f, {{320, 240, {0.5f, 0.5f, 0.5f, 1.5f}}}, 1},
        {"TEXCOORD0 as float4 is (u, v, 0, 1)", false, "float4 main(float4 t : TEXCOORD0) : COLOR { return t; }",
         nullptr, 1e-6f, {{0, 0, {0.5f / 640, 0.5f / 480, 0, 1}}}, 1},
        {"an unbound sampler reads (0, 0, 0, 1)", false,
         "sampler2D s : register(s3);\n"
         "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv) + 0.5; }",
         nullptr, 0.0f, {{320, 240, {0.5f, 0.5f, 0.5f, 1.5f}}}, 1},
        {"no pixel shader and no texture draws white", false, nullptr, nullptr, 0.0f,
         {{0, 0, {1, 1, 1, 1}}, {639, 479, {1, 1, 1, 1}}}, 2},
        {"clip() keeps the clear colour where it discards", false,
         "float4 main(float2 uv : TEXCOORD0) : COLOR { clip(uv.x - 0.5); return 1.0; }", nullptr, 0.0f,
         {{100, 10, {0, 0, 0, 0}}, {319, 470, {0, 0, 0, 0}}, {320, 10, {1, 1, 1, 1}}}, 3},
        {"c0 and c223 reach the shader", false,
         "float4 a : register(c0);\nfloat4 b : register(c223);\n"
         "float4 main() : COLOR { return float4(a.x, a.w, b.x, b.w); }",
         nullptr, 0.0f, {{320, 240, {0.5f, 4.0f, 7.0f, 10.0f}}}, 1},
    };

    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *float_target = NULL, *back_buffer = NULL;
    make_float_target(640, 480, &texture, &float_target);
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer), D3D_OK);
    const float c0[4] = {0.5f, 2.0f, 3.0f, 4.0f}, c223[4] = {7.0f, 8.0f, 9.0f, 10.0f};
    ASSERT_EQ(device_->SetPixelShaderConstantF(0, c0, 1), D3D_OK);
    ASSERT_EQ(device_->SetPixelShaderConstantF(223, c223, 1), D3D_OK);

    for (const Row &row : kRows) {
        IDirect3DPixelShader9 *shader = row.hlsl ? hlsl_shader(row.hlsl) : NULL;
        if (row.hlsl && !shader) {
            ADD_FAILURE() << row.name << ": no shader";
            continue;
        }
        LayerImage image =
            draw_quad(row.back_buffer ? back_buffer : float_target, shader, row.quad ? row.quad : kScreenQuad);
        expect_probes(row.name, image, row.probes, row.probe_count, row.tolerance);
        device_->SetPixelShader(NULL);
        if (shader)
            shader->Release();
    }
    back_buffer->Release();
    float_target->Release();
    texture->Release();
}

TEST_F(DeviceTest, TextureRowZeroIsTheTopRow)
{
    // Four rows of one texel: red, green, blue, white; drawn by the
    // fixed-function default, which shows the stage-0 texture.
    const float texels[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    IDirect3DTexture9 *source = float_texture(1, 4, texels);
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *target = NULL;
    make_float_target(640, 480, &texture, &target);
    ASSERT_EQ(device_->SetTexture(0, source), D3D_OK);
    LayerImage image = draw_quad(target, NULL);
    const Probe probes[] = {
        {0, 0, {1, 0, 0, 1}}, {639, 119, {1, 0, 0, 1}}, {0, 120, {0, 1, 0, 1}},
        {0, 359, {0, 0, 1, 1}}, {320, 479, {1, 1, 1, 1}},
    };
    expect_probes("texture rows", image, probes, 5, 0.0f);
    device_->SetTexture(0, NULL);
    source->Release();
    target->Release();
    texture->Release();
}

TEST_F(DeviceTest, SamplingFiltersAndWrap)
{
    // A 2x1 texture, red 0 then 1, read at u = c0.x in the middle row.
    struct Row {
        const char *name;
        DWORD filter;   // 0: the device's default states
        DWORD address;
        float u;
        float red;
    };
    static const Row kRows[] = {
        {"default is point: left of the texel edge", 0, 0, 0.49f, 0.0f},
        {"default is point: right of the texel edge", 0, 0, 0.51f, 1.0f},
        {"default wraps: negative u like frac()", 0, 0, -0.1f, 1.0f},
        {"default wraps: past 1", 0, 0, 1.1f, 0.0f},
        {"linear on the texel edge", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0.5f, 0.5f},
        {"linear at a texel centre", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0.25f, 0.0f},
        {"linear wrap at u = 0 blends the last texel with the first", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0.0f, 0.5f},
        {"linear wrap at u = 1", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 1.0f, 0.5f},
        {"linear wrap across the border", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, -0.125f, 0.75f},
        {"linear clamp at u = 0", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 0.0f, 0.0f},
        {"point clamp past 1", D3DTEXF_POINT, D3DTADDRESS_CLAMP, 1.5f, 1.0f},
    };
    const float texels[] = {0, 0, 0, 1, 1, 0, 0, 1};
    IDirect3DTexture9 *source = float_texture(2, 1, texels);
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *target = NULL;
    make_float_target(640, 480, &texture, &target);
    IDirect3DPixelShader9 *shader = hlsl_shader(
        "sampler2D s : register(s0);\nfloat4 k : register(c0);\n"
        "float4 main() : COLOR { return tex2D(s, float2(k.x, 0.5)); }");
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(device_->SetTexture(0, source), D3D_OK);
    for (const Row &row : kRows) {
        if (row.filter) {
            device_->SetSamplerState(0, D3DSAMP_MAGFILTER, row.filter);
            device_->SetSamplerState(0, D3DSAMP_MINFILTER, row.filter);
            device_->SetSamplerState(0, D3DSAMP_MIPFILTER, row.filter);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSU, row.address);
        }
        const float k[4] = {row.u, 0, 0, 0};
        device_->SetPixelShaderConstantF(0, k, 1);
        LayerImage image = draw_quad(target, shader);
        ASSERT_FALSE(image.rgba.empty());
        EXPECT_NEAR(pixel(image, 320, 240)[0], row.red, 1.0f / 256) << row.name;
    }
    device_->SetTexture(0, NULL);
    device_->SetPixelShader(NULL);
    shader->Release();
    source->Release();
    target->Release();
    texture->Release();
}

TEST_F(DeviceTest, ClearColourDepthAndRectangles)
{
    struct Row {
        const char *name;
        DWORD count;
        D3DRECT rect;
        DWORD flags;
        D3DCOLOR color;
        float z;
        float quad_z;  // a white quad drawn at this depth afterwards; < 0: none
        Probe probes[3];
        int probe_count;
    };
    static const Row kRows[] = {
        {"colour is ARGB", 0, {}, D3DCLEAR_TARGET, 0x80FF4000, 1.0f, -1.0f,
         {{0, 0, {1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f}}, {639, 479, {1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f}}}, 2},
        {"a rectangle clears only itself, row 0 at the top", 1, {10, 20, 30, 40}, D3DCLEAR_TARGET, 0xFF00FF00,
         1.0f, -1.0f, {{15, 25, {0, 1, 0, 1}}, {5, 25, {0, 0, 0, 0}}, {15, 45, {0, 0, 0, 0}}}, 3},
        {"depth 0.25 hides a quad at 0.5", 0, {}, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.25f, 0.5f,
         {{320, 240, {0, 0, 0, 0}}}, 1},
        {"depth 0.25 shows a quad at 0.2", 0, {}, D3DCLEAR_ZBUFFER, 0, 0.25f, 0.2f, {{320, 240, {1, 1, 1, 1}}}, 1},
        {"depth test is LESSEQUAL", 0, {}, D3DCLEAR_ZBUFFER, 0, 0.5f, 0.5f, {{320, 240, {1, 1, 1, 1}}}, 1},
    };
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *target = NULL;
    make_float_target(640, 480, &texture, &target);
    ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
    ASSERT_EQ(device_->SetFVF(kScreenFvf), D3D_OK);
    for (const Row &row : kRows) {
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        EXPECT_EQ(device_->Clear(0, NULL, kClearAll, 0, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device_->Clear(row.count, row.count ? &row.rect : NULL, row.flags, row.color, row.z, 0), D3D_OK)
            << row.name;
        if (row.quad_z >= 0) {
            ScreenVertex quad[4];
            for (int i = 0; i < 4; i++) {
                quad[i] = kScreenQuad[i];
                quad[i].z = row.quad_z;
            }
            EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
        }
        EXPECT_EQ(device_->EndScene(), D3D_OK);
        LayerImage image;
        ASSERT_TRUE(layer_read_surface(target, &image));
        expect_probes(row.name, image, row.probes, row.probe_count, 1e-6f);
    }
    target->Release();
    texture->Release();
}
