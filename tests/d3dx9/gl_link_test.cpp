/* The translated GLSL on a real GL 3.3 core driver (headless): each shader
   is created on the viewer's device, which compiles and links it with the
   vertex stage it generates from the code's input list, and draws with it. */
#include "com_ref.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    const char *source;  // NULL: the example shader of the project
    const char *entry;
};

const Case kCases[] = {
    {"example ps_main", NULL, "ps_main"},
    {"example ps_main_f", NULL, "ps_main_f"},
    {"every intrinsic, input and output", R"(float4 tint;
float4x4 m : register(c4);
float weights[3];
sampler3D volume;
samplerCUBE cube;
sampler flat : register(s5);
struct Out { float4 colour : COLOR0; float4 second : COLOR1; float depth : DEPTH; };
Out ps_main(float2 uv : TEXCOORD0, float3 dir : TEXCOORD2, float4 diffuse : COLOR0, float4 specular : COLOR1,
            float2 pixel : VPOS, float face : VFACE)
{
    Out o;
    float4 t = tex2D(flat, uv) + tex2Dlod(flat, float4(uv, 0, 1)) + tex2Dbias(flat, float4(uv, 0, 1))
             + tex2Dgrad(flat, uv, ddx(uv), ddy(uv)) + tex2Dproj(flat, float4(uv, 1, 2))
             + tex3D(volume, dir) + texCUBE(cube, dir);
    o.colour = mul(t, m) * tint * weights[2] + diffuse + specular + fmod(pixel.x, 7) + face;
    o.second = float4(pixel % 3, 0, 1);
    o.depth = 0.5;
    return o;
}
)",
     "ps_main"},
};

class GlLink : public ViewerFixture {};

TEST_F(GlLink, TranslationsLinkOnTheDriverAndDraw)
{
    const std::string example = read_file(EXAMPLE_SHADER);
    ASSERT_FALSE(example.empty());
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        write_main_fx(c.source ? c.source : example);
        Ref<ID3DXBuffer> code, messages;
        ASSERT_EQ(compile_shader("main.fx", c.entry, code.out(), messages.out()), S_OK)
            << (messages ? static_cast<const char *>(messages->GetBufferPointer()) : "");
        // The device links here, and writes the driver's log to standard error when it cannot.
        testing::internal::CaptureStderr();
        Ref<IDirect3DPixelShader9> shader;
        HRESULT created =
            g_device->CreatePixelShader(static_cast<const DWORD *>(code->GetBufferPointer()), shader.out());
        std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(created, D3D_OK) << log;
        EXPECT_EQ(log, "");
        EXPECT_EQ(g_device->BeginScene(), D3D_OK);
        EXPECT_EQ(g_device->SetPixelShader(shader.get()), D3D_OK);
        EXPECT_EQ(g_device->SetFVF(k_screen_fvf), D3D_OK);
        EXPECT_EQ(g_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, g_screen_quad, sizeof(ScreenVertex)), D3D_OK);
        EXPECT_EQ(g_device->EndScene(), D3D_OK);
        EXPECT_EQ(g_device->SetPixelShader(NULL), D3D_OK);
    }
}

}  // namespace
