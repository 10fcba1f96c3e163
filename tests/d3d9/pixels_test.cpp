/* What a draw leaves in its target, read back pixel by pixel through the real
   GL path: coordinates, value ranges, inputs, sampling, clip and Clear. */
#include "device_fixture.h"
#include "table_rows.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Probe {
    UINT x, y;
    float rgba[4];
};

void expect_probes(const char *row, const LayerImage &image, const std::vector<Probe> &probes, float tolerance)
{
    for (const Probe &probe : probes) {
        if (probe.x >= image.width || probe.y >= image.height) {
            ADD_FAILURE() << row << ": probe outside the image";
            continue;
        }
        const float *got = pixel(image, probe.x, probe.y);
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(got[c], probe.rgba[c], tolerance)
                << row << ": pixel (" << probe.x << ", " << probe.y << ") channel "
                << "rgba"[c];
    }
}

/* The integer hash row of the shader outputs at the middle of band `band`
   (of ten across the target), in single-precision float arithmetic, each
   operation rounded: ps_3_0 has no integer unit. */
Probe integer_hash_probe(int band)
{
    volatile float n = band * 57.0f + 1000.0f;
    volatile float nn = n * n, inner = nn * 15731.0f + 789221.0f, product = n * inner;
    volatile float big = product + 1376312589.0f;
    volatile float modulus = 2147483647.0f, q = truncf(big * (1.0f / modulus)), bq = modulus * q;
    volatile float big_mod = big - bq;
    volatile float m = band + 3.0f, mm = m * m, small = mm * 7.0f + 11.0f;
    volatile float small_q = truncf(small * (1.0f / 97.0f)), small_mod = small - 97.0f * small_q;
    volatile float z = n * 13245253.0f, z_q = truncf(z * (1.0f / n)), nz = n * z_q, z_mod = z - nz;
    float red = fabsf(big_mod) / 1073741824.0f;
    float blue = fabsf(z_mod) / n;
    Probe probe = {(UINT)(band * 64 + 32), 0, {red - floorf(red), small_mod / 97.0f, blue > 1 ? 1 : blue, 1}};
    return probe;
}

/* One register a shader-output row sets for its own draw: "c4 1 2 3 4" is
   SetPixelShaderConstantF(4, {1, 2, 3, 4}, 1), "s1 2 3 4 5" a 1x1 float
   texture of that texel on sampler 1. */
struct RowRegister {
    char file;  // 'c' or 's'
    UINT index;
    float value[4];
};

/* "c0 1 2 3 4; s1 2 3 4 5": registers separated by semicolons; false when the
   text has anything else in it. */
bool parse_row_registers(const char *text, std::vector<RowRegister> *registers)
{
    for (const char *at = text; *at;) {
        RowRegister r;
        int used = 0;
        if (sscanf(at, " %c%u %f %f %f %f %n", &r.file, &r.index, &r.value[0], &r.value[1], &r.value[2], &r.value[3],
                   &used) != 6 ||
            used == 0 || (r.file != 'c' && r.file != 's') || r.index >= (r.file == 'c' ? 224u : 16u))
            return false;
        registers->push_back(r);
        at += used;
        if (*at == ';')
            at++;
        else if (*at)
            return false;
    }
    return true;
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

namespace {

using testing::ValuesIn;

/* A row of the shader-output table, a test case of its own on a device of its
   own: a shader drawn on the screen quad into the 640x480 float target (or
   the back buffer) and what its pixels must read. */
struct OutputRow {
    const char *name = nullptr;   // the test's name
    const char *about = nullptr;  // what the row shows
    const char *hlsl = nullptr;   // nullptr: no pixel shader
    std::vector<Probe> probes;
    float tolerance = 0.0f;
    const char *registers = nullptr;  // set for this row only, as parse_row_registers reads them
    bool back_buffer = false;
    const ScreenVertex *quad = kScreenQuad;

    OutputRow within(float value) const { return with_field(*this, &OutputRow::tolerance, value); }
    OutputRow with_registers(const char *text) const { return with_field(*this, &OutputRow::registers, text); }
    OutputRow on_back_buffer() const { return with_field(*this, &OutputRow::back_buffer, true); }
    OutputRow with_quad(const ScreenVertex *vertices) const { return with_field(*this, &OutputRow::quad, vertices); }
};

/* A row that draws `hlsl` and reads `probes` exactly, unless within() says
   how near. */
OutputRow draws(const char *name, const char *about, const char *hlsl, std::vector<Probe> probes)
{
    OutputRow row;
    row.name = name;
    row.about = about;
    row.hlsl = hlsl;
    row.probes = std::move(probes);
    return row;
}

void PrintTo(const OutputRow &row, std::ostream *out) { *out << row.name; }

/* `--gtest_filter='*ShaderOutputs.Row/NAME'` runs the row NAME. */
class ShaderOutputs : public DeviceTest, public testing::WithParamInterface<OutputRow> {};

TEST_P(ShaderOutputs, Row)
{
    const OutputRow &row = GetParam();
    std::vector<RowRegister> registers;
    ASSERT_TRUE(!row.registers || parse_row_registers(row.registers, &registers))
        << "cannot read the registers \"" << row.registers << "\"";
    Ref<IDirect3DTexture9> texture;
    Ref<IDirect3DSurface9> target;
    if (row.back_buffer)
        ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, target.out()), D3D_OK);
    else
        make_float_target(640, 480, texture.out(), target.out());
    // The registers every row sees, unless it sets its own.
    float constants[224][4] = {};
    const float c0[4] = {0.5f, 2.0f, 3.0f, 4.0f}, c223[4] = {7.0f, 8.0f, 9.0f, 10.0f};
    const float c1_to_c3[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    memcpy(constants[0], c0, sizeof c0);
    memcpy(constants[1], c1_to_c3, sizeof c1_to_c3);
    memcpy(constants[223], c223, sizeof c223);
    ASSERT_EQ(device_->SetPixelShaderConstantF(0, constants[0], 224), D3D_OK);

    Ref<IDirect3DPixelShader9> shader(row.hlsl ? hlsl_shader(row.hlsl) : NULL);
    ASSERT_TRUE(!row.hlsl || shader) << row.about << ": no shader";
    std::vector<Ref<IDirect3DTexture9>> textures(registers.size());
    for (size_t i = 0; i < registers.size(); i++) {
        const RowRegister &r = registers[i];
        if (r.file == 'c') {
            EXPECT_EQ(device_->SetPixelShaderConstantF(r.index, r.value, 1), D3D_OK);
            continue;
        }
        *textures[i].out() = float_texture(1, 1, r.value);
        EXPECT_EQ(device_->SetTexture(r.index, textures[i].get()), D3D_OK);
        // Point filtering, the device's default, said here since the rows rely on it.
        device_->SetSamplerState(r.index, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device_->SetSamplerState(r.index, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    }
    LayerImage image = draw_quad(target.get(), shader.get(), row.quad);
    expect_probes(row.about, image, row.probes, row.tolerance);
    device_->SetPixelShader(NULL);
    for (const RowRegister &r : registers)
        if (r.file == 's')
            device_->SetTexture(r.index, NULL);
}

// clang-format off
// What a draw shows of the targets, the inputs, culling and clip.
const OutputRow kBasicRows[] = {
    draws("float_target_keeps_range", "float target keeps values outside 0..1",
          R"(float4 main() : COLOR { return float4(-2.5, 3.75, 1000000.0, -0.125); })",
          {{0, 0, {-2.5f, 3.75f, 1e6f, -0.125f}}, {639, 479, {-2.5f, 3.75f, 1e6f, -0.125f}}}),
    draws("back_buffer_8_bit", "back buffer rounds to 8-bit UNORM and reads alpha 1",
          R"(float4 main() : COLOR { return float4(0.25, 0.2, 1.5, -1.0); })",
          {{0, 0, {64 / 255.0f, 51 / 255.0f, 1.0f, 1.0f}}, {639, 479, {64 / 255.0f, 51 / 255.0f, 1.0f, 1.0f}}}).within(1e-6f).on_back_buffer(),
    draws("vpos_integer_pixel", "VPOS is the integer pixel with row 0 at the top",
          R"(float4 main(float2 p : VPOS) : COLOR { return float4(p, 0.0, 1.0); })",
          {{0, 0, {0, 0, 0, 1}}, {639, 0, {639, 0, 0, 1}}, {5, 479, {5, 479, 0, 1}}}),
    draws("vface_clockwise", "VFACE is +1 on the clockwise quad",
          R"(float4 main(float face : VFACE) : COLOR { return float4(face, 0.0, 0.0, 1.0); })",
          {{320, 240, {1, 0, 0, 1}}}),
    draws("counter_clockwise_culled", "a counter-clockwise quad is culled",
          nullptr,
          {{320, 240, {0, 0, 0, 0}}}).with_quad(kCounterClockwiseQuad),
    draws("color0_white_diffuse", "COLOR0 reads the white diffuse",
          R"(float4 main(float4 c : COLOR0) : COLOR { return c; })",
          {{320, 240, {1, 1, 1, 1}}}),
    draws("color1_black_specular", "COLOR1 reads the black specular",
          R"(float4 main(float4 c : COLOR1) : COLOR { return c + 0.5; })",
          {{320, 240, {0.5f, 0.5f, 0.5f, 0.5f}}}),
    draws("texcoord1_default", "TEXCOORD1 reads (0, 0, 0, 1)",
          R"(float4 main(float4 t : TEXCOORD1) : COLOR { return t + 0.5; })",
          {{320, 240, {0.5f, 0.5f, 0.5f, 1.5f}}}),
    draws("texcoord0_float4", "TEXCOORD0 as float4 is (u, v, 0, 1)",
          R"(float4 main(float4 t : TEXCOORD0) : COLOR { return t; })",
          {{0, 0, {0.5f / 640, 0.5f / 480, 0, 1}}}).within(1e-6f),
    draws("texcoord_array_input", "an array input takes consecutive texture coordinates: t[0] is TEXCOORD0, t[1] TEXCOORD1",
          R"(float4 main(float4 t[2] : TEXCOORD0) : COLOR { return t[0] * 10 + t[1]; })",
          {{0, 0, {5.0f / 640, 5.0f / 480, 0, 11}}}).within(1e-6f),
    draws("unread_position_member", "an input struct's POSITION member the shader never reads is no error",
          R"(struct V { float4 pos : POSITION; float4 c : COLOR0; };
float4 main(V v) : COLOR { return v.c * 0.5; })",
          {{320, 240, {0.5f, 0.5f, 0.5f, 0.5f}}}),
    draws("unbound_sampler", "an unbound sampler reads (0, 0, 0, 1)",
          R"(sampler2D s : register(s3);
float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv) + 0.5; })",
          {{320, 240, {0.5f, 0.5f, 0.5f, 1.5f}}}),
    draws("no_shader_no_texture_white", "no pixel shader and no texture draws white",
          nullptr,
          {{0, 0, {1, 1, 1, 1}}, {639, 479, {1, 1, 1, 1}}}),
    draws("clip_keeps_clear_colour", "clip() keeps the clear colour where it discards",
          R"(float4 main(float2 uv : TEXCOORD0) : COLOR { clip(uv.x - 0.5); return 1.0; })",
          {{100, 10, {0, 0, 0, 0}}, {319, 470, {0, 0, 0, 0}}, {320, 10, {1, 1, 1, 1}}}),
};
INSTANTIATE_TEST_SUITE_P(Basics, ShaderOutputs, ValuesIn(kBasicRows), row_name<OutputRow>);

// The platform's ps_3_0 rules (docs/platform-rules.md). VPOS
// gives each probe run-time values the compiler cannot fold: p = (0, 0)
// at the first probe.
const OutputRow kPlatformRuleRows[] = {
    draws("sqrt_rsqrt_of_negative", "sqrt and rsqrt of a negative value use its magnitude (rsq takes |src|)",
          R"(float4 main(float2 p : VPOS) : COLOR { float x = p.x - 4; return float4(sqrt(x), rsqrt(x), sqrt(x + 4), 1); })",
          {{0, 0, {2, 0.5f, 0, 1}}, {8, 0, {2, 0.5f, 2.8284271f, 1}}}).within(1e-6f),
    draws("logs_of_negative", "log, log2 and log10 of a negative value use its magnitude (log takes |src|)",
          R"(float4 main(float2 p : VPOS) : COLOR { float x = p.x - 8; return float4(log(x), log2(x), log10(x), 1); })",
          {{0, 0, {2.0794415f, 3, 0.90309f, 1}}}).within(1e-5f),
    draws("pow_of_negative_base", "pow of a negative base uses its magnitude, constant and run-time exponents (pow takes |src0|)",
          R"(float4 main(float2 p : VPOS) : COLOR { float x = p.x - 2; return float4(pow(x, 3), pow(x, 2), pow(x, p.y + 0.5), 1); })",
          {{0, 0, {8, 4, 1.4142135f, 1}}}).within(1e-5f),
    draws("rsq_log_at_zero", "at zero rsq gives +inf and log -inf, as the instructions do",
          R"(float4 main(float2 p : VPOS) : COLOR { float x = p.x; return float4(sqrt(x), 1 / rsqrt(x), exp2(log2(x)),
    rsqrt(x) > 1e30 && log(x) < -1e30 ? 1 : 0); })",
          {{0, 0, {0, 0, 0, 1}}}),
    draws("lit_specular_zero", "lit: specular 0 where n_dot_l < 0 or n_dot_h < 0, else pow(n_dot_h, m)",
          R"(float4 k : register(c0);
float4 main(float2 p : VPOS) : COLOR { float4 a = lit(p.x - 1, 0.5 - p.y, k.w);
    float4 b = lit(0.25 - p.x, p.y - 0.5, k.w); return float4(a.y, a.z, b.z, a.x + a.w + b.x + b.w); })",
          {{0, 0, {0, 0, 0, 4}}, {2, 0, {1, 0.0625f, 0, 4}}, {0, 1, {0, 0, 0.0625f, 4}}}).within(1e-6f),
    draws("lit_both_terms", "lit: both terms when n_dot_l and n_dot_h are not negative",
          R"(float4 k : register(c0);
float4 main(float2 p : VPOS) : COLOR { return lit(0.75 - p.x, 0.5 - p.y, k.w); })",
          {{0, 0, {1, 0.75f, 0.0625f, 1}}}).within(1e-6f),
    draws("ldexp", "ldexp with float and int exponents, fractional ones too",
          R"(float4 main(float2 p : VPOS) : COLOR { int e = (int)p.x + 3; float f = p.x - 1;
    return float4(ldexp(1.5, e), ldexp(p.x + 3, f), ldexp(2, p.x + 0.5), ldexp(p.x - 1, -2)); })",
          {{0, 0, {12, 1.5f, 2.8284271f, -0.25f}}}).within(1e-6f),
    draws("frexp", "frexp returns the mantissa in [0.5, 1) and stores the exponent; 0 gives 0 and 0",
          R"(float4 main(float2 p : VPOS) : COLOR { float e, z; float m = frexp(p.x + 10, e);
    float n = frexp(p.x - 0.375, z); float e0; float m0 = frexp(p.y, e0); return float4(m, e, n * 10 + z, m0 + e0); })",
          {{0, 0, {0.625f, 4, -8.5f, 0}}, {6, 0, {0.5f, 5, 10.03125f, 0}}}).within(1e-6f),
    draws("color0_whatever_place", "COLOR0 goes to the target whatever its place in the struct",
          R"(struct O { float4 c1 : COLOR1; float4 c0 : COLOR0; };
O main() { O o; o.c1 = 9; o.c0 = float4(0.25, 0.5, 0.75, 1); return o; })",
          {{320, 240, {0.25f, 0.5f, 0.75f, 1}}}),
    draws("color1_to_color3_nowhere", "COLOR1-COLOR3 go nowhere and DEPTH changes nothing",
          R"(struct O { float4 c3 : COLOR3; float4 c2 : COLOR2; float d : DEPTH; float4 c1 : COLOR1; float4 c0 : COLOR0; };
O main() { O o; o.c3 = 3; o.c2 = 2; o.d = 2; o.c1 = 1; o.c0 = float4(0.5, 0.25, 0.125, 1); return o; })",
          {{320, 240, {0.5f, 0.25f, 0.125f, 1}}}),
    draws("output_written_piecewise", "an output written piecewise through swizzles keeps each component",
          R"(struct O { float d : DEPTH; float4 c : COLOR0; };
O main() { O o; o.c.zx = float2(0.75, 0.25); o.c.y = 0.5; o.c.w = 1; o.d = 0.5; return o; })",
          {{320, 240, {0.25f, 0.5f, 0.75f, 1}}}),
    draws("out_parameter_outputs", "out-parameter outputs with a void result work as the struct does",
          R"(void main(float2 p : VPOS, out float4 c : COLOR0, out float d : DEPTH) { d = -1; c = float4(p, 0.5, 1); })",
          {{7, 3, {7, 3, 0.5f, 1}}}),
};
INSTANTIATE_TEST_SUITE_P(PlatformRules, ShaderOutputs, ValuesIn(kPlatformRuleRows), row_name<OutputRow>);

// ps_3_0 has no integer unit: a / b is trunc(a * rcp(b)) and a % b is
// a - b * trunc(a * rcp(b)). With a correctly rounded rcp that is exact
// for divisors 1 to 40 while |a| < 10186169; the first inexact quotient
// is 41 / 41 = 0, since 41 * rcp(41) = 0.99999994 (see the last row).
const OutputRow kIntegerRows[] = {
    draws("int_divide_truncates", "int / truncates toward zero for every sign",
          R"(float4 main(float2 p : VPOS) : COLOR { int a = (int)p.x - 7; int b = (int)p.y + 2;
    return int4(a, -a, a, -a) / int4(b, b, -b, -b); })",
          {{0, 0, {-3, 3, 3, -3}}, {14, 1, {2, -2, -2, 2}}, {7, 0, {0, 0, 0, 0}}}),
    draws("int_modulo_sign", "int % takes the sign of the dividend",
          R"(float4 main(float2 p : VPOS) : COLOR { int a = (int)p.x - 7; int b = (int)p.y + 2;
    return int4(a, -a, a, -a) % int4(b, b, -b, -b); })",
          {{0, 0, {-1, 1, -1, 1}}, {14, 1, {1, -1, 1, -1}}, {13, 4, {0, 0, 0, 0}}}),
    draws("int_divide_modulo_assign", "int /= and %= follow the same rules",
          R"(float4 main(float2 p : VPOS) : COLOR { int2 v = int2((int)p.x - 9, 9 - (int)p.x); int w = (int)p.x - 9;
    v /= 2; w %= (int)p.y - 4; return float4(v, w, 1); })",
          {{0, 0, {-4, 4, -1, 1}}}),
    draws("int_cast_truncates", "(int) truncates toward zero; int / int stays integral, int / float does not",
          R"(float4 main(float2 p : VPOS) : COLOR { int a = (int)p.x - 7; int b = 2 + (int)p.y;
    return float4((int)(p.x - 2.5), (int)(2.5 - p.x), a / b, a / (float)b); })",
          {{0, 0, {-2, 2, -3, -3.5f}}}),
    draws("int_vectors", "int vectors: arithmetic, abs, min and max per component",
          R"(float4 main(float2 p : VPOS) : COLOR { int3 v = int3((int)p.x - 7, (int)p.y + 2, -3 - (int)p.y);
    int3 w = abs(v) + min(v, 0) * 10 + max(v, int3(0, 5, -9)) * 100; return float4(w, v.x * v.y - v.z); })",
          {{0, 0, {7 - 70 + 0, 2 + 0 + 500, 3 - 30 - 300, -14 + 3}}}),
    draws("int_divide_41_by_41", "int / where trunc(a * rcp(b)) leaves the exact quotient: 41 / 41 is 0",
          R"(float4 main(float2 p : VPOS) : COLOR { int a = (int)p.x + 41; int b = (int)p.y + 41;
    return float4(a / b, (a - 1) / (b - 1), (a * 2) / b, a % b); })",
          {{0, 0, {0, 1, 1, 41}}}),
    // int is float: ps_3_0 has no integer unit. 4097 * 4097 = 16785409
    // rounds to 16785408 (so % 4 gives 0, not 1), 46341 * 46341 does not
    // wrap to a negative, and uint goes below 0.
    draws("int_arithmetic_is_float", "int and uint +, - and * are float arithmetic: they round past 2^24 and never wrap",
          R"(float4 main(float2 p : VPOS) : COLOR { int a = (int)p.x + 4097; int b = (int)p.x + 46341; uint u = (uint)p.x;
    return float4(a * a - 16785408, b * b > 0 ? 1 : -1, u - 1, (a * a) % 4); })",
          {{0, 0, {0, 1, -1, 0}}}),
    draws("int_uniform", "an int uniform lives in a float constant register",
          R"(uniform int n;
float4 main() : COLOR { return float4(n, n + 1, 0, 1); })",
          {{320, 240, {3, 4, 0, 1}}}).with_registers("c0 3 0 0 0"),
    draws("int_uint_uniforms", "int and uint uniforms live in float constant registers",
          R"(int n : register(c1);
uint4 v : register(c2);
float4 main() : COLOR { return float4(n, n + 1, v.x, v.w); })",
          {{320, 240, {1, 2, 5, 8}}}),
    draws("int_array_switch_functions", "an int array indexed, a switch on an int and int function parameters and results",
          R"(static const int tab[3] = { 5, 6, 7 };
int twice(int x) { return x * 2; }
float4 main(float2 p : VPOS) : COLOR { int i = (int)p.x; int r = 0;
    switch (i) { case 1: r = 10; break; default: r = -1; break; }
    int a[2] = { 3, 4 }; a[i] *= 5; return float4(tab[i + 1], twice(i + 1), r, a[0] + a[1]); })",
          {{0, 0, {6, 2, -1, 19}}, {1, 0, {7, 4, 10, 23}}}),
    // The integer hash of real shaders. Its expected values are computed
    // here in IEEE single precision, each operation rounded, as ps_3_0
    // computes with ints (% as a - b * trunc(a * rcp(b))). A multiply-add
    // may round once (the GL driver fuses some; the platform's mad
    // instruction leaves it open): one unit of `big` is 0.002 in red. With
    // 32-bit ints red is 0.99 and 0.70 at the last two probes, and blue 0.
    draws("integer_hash", "an integer hash past 2^24 follows float arithmetic",
          R"(float4 main(float2 uv : TEXCOORD0) : COLOR {
    int n = int(floor(uv.x * 10.0)) * 57 + 1000;
    int big = (n * (n * n * 15731 + 789221) + 1376312589) % 0x7fffffff;
    int m = int(floor(uv.x * 10.0)) + 3;
    int small = (m * m * 7 + 11) % 97;
    int z = (n * 13245253) % n;
    return float4(frac(abs(float(big)) / 1073741824.0), float(small) / 97.0, saturate(abs(float(z)) / float(n)), 1.0); })",
          {integer_hash_probe(2), integer_hash_probe(3), integer_hash_probe(6)}).within(0.0025f),
};
INSTANTIATE_TEST_SUITE_P(Integers, ShaderOutputs, ValuesIn(kIntegerRows), row_name<OutputRow>);

// Matrices: p.x = 0 at the probe keeps them run-time values. M has the
// rows (1 2 3 4) (5 6 7 8) (9 10 11 12) (13 14 15 16).
const OutputRow kMatrixRows[] = {
    draws("matrix_swizzles_read", "multi-element matrix swizzles read as vectors",
          R"(float4 main(float2 p : VPOS) : COLOR { float4x4 M = float4x4(p.x + 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    float3 a = float3(M._m01 + p.y * M._m23, M._23_31); float4 o = 0; o.xy = M._11_22; o.zw = M._m00_m11;
    return float4(a, 0) * 100 + o; })",
          {{0, 0, {201, 706, 901, 6}}}),
    draws("matrix_swizzle_written", "a multi-element matrix swizzle can be written",
          R"(float4 main(float2 p : VPOS) : COLOR { float3x3 W = 0; W._m00_m11_m22 = float3(1, 2, 3) + p.x; W._12_21 = float2(4, 5);
    return float4(W[0][0], W[1][1], W[2][2], W[0][1] * 10 + W[1][0]); })",
          {{0, 0, {1, 2, 3, 45}}}),
    draws("matrix_swizzle_compound_assign", "+=, -=, *= and /= on a multi-element matrix swizzle read, operate on and write those elements",
          R"(float4 main(float2 p : VPOS) : COLOR { float2x2 W = float2x2(1, 2, 3, 4) + p.x; float s = p.y + 4;
    W._m00_m11 += float2(10, 20); W._m01_m10 -= p.x + 1; W._22_11 *= s; W._21_22 /= float2(2, 8); return float4(W[0], W[1]); })",
          {{0, 0, {44, 1, 1, 12}}}),
    draws("matrix_casts_and_constructors", "(float3x3) of a float4x4 is its top-left part; float2x2(float4) fills rows",
          R"(float4 main(float2 p : VPOS) : COLOR { float4x4 M = float4x4(p.x + 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    float3x3 T = (float3x3)M; float2x2 F = float2x2(float4(p.x + 1, 2, 3, 4));
    return float4(T[2], T[0][0]) * 100 + float4(F[0], F[1]); })",
          {{0, 0, {901, 1002, 1103, 104}}}),
    draws("transpose_float3x2", "transpose of a float3x2 is a float2x3",
          R"(float4 main(float2 p : VPOS) : COLOR { float2x3 T = transpose(float3x2(p.x + 1, 2, 3, 4, 5, 6)); return float4(T[0], T[1].z); })",
          {{0, 0, {1, 3, 5, 6}}}),
    draws("mul_float2x3_float3x2", "mul in both orders: float2x3 and float3x2",
          R"(float4 main(float2 p : VPOS) : COLOR { float2x3 A = float2x3(p.x + 1, 2, 3, 4, 5, 6); float3x2 B = float3x2(p.x + 1, 2, 3, 4, 5, 6);
    return float4(mul(A, float3(1, 1, 1)), mul(B, float2(1, 1)).z * 1000, mul(float2(1, 2), A).z * 100 + mul(float3(1, 1, 1), B).y); })",
          {{0, 0, {6, 15, 11000, 1512}}}),
    draws("mul_float4x4", "mul in both orders: float4x4 as column and as row",
          R"(float4 main(float2 p : VPOS) : COLOR { float4x4 M = float4x4(p.x + 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    return mul(M, float4(1, 0, 0, 0)) * 100 + mul(float4(1, 0, 0, 0), M); })",
          {{0, 0, {101, 502, 903, 1304}}}),
    draws("matrix_times_element_wise", "A * B is element-wise, mul(A, B) the matrix product",
          R"(float4 main(float2 p : VPOS) : COLOR { float2x2 A = float2x2(p.x + 1, 2, 3, 4); float2x2 B = float2x2(5, 6, 7, 8);
    float2x2 e = A * B; float2x2 m = mul(A, B); return float4(e[0], e[1]) * 100 + float4(m[0], m[1]); })",
          {{0, 0, {519, 1222, 2143, 3250}}}),
    draws("mul_one_row_one_column", "mul() cuts the longer inner dimension: mul(4x4, 1x4) and mul(4x1, 4x4) are outer products, mul(1x1, 4x4) a row",
          R"(float4 main(float2 p : VPOS) : COLOR { float4x4 M = float4x4(p.x + 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    float1x4 r = float1x4(1, 2, 3, 4); float4x1 c = float4x1(1, 2, 3, 4); float1x1 s = float1x1(10);
    return mul(M, r)[1] * 10000 + mul(c, M)[1] * 100 + mul(s, M) + mul(M, s) * 0; })",
          {{0, 0, {50210, 100420, 150630, 200840}}}),
    draws("one_row_one_column_operands", "a matrix against a 1xN is its row 0, against an Nx1 its column 0; 1xN against Nx1 their first components",
          R"(float4 main(float2 p : VPOS) : COLOR { float4x4 M = float4x4(p.x + 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    float1x4 r = float1x4(1, 2, 3, 4); float4x1 c = float4x1(1, 2, 3, 4); float4 o = r + M; float4 q = M - c; float d = r * c;
    return o * 100 + q + d * 10000; })",
          {{0, 0, {10200, 10403, 10606, 10809}}}),
    draws("transpose_one_row", "transpose of a 1xN is its N components",
          R"(float4 main(float2 p : VPOS) : COLOR { float1x4 r = float1x4(p.x + 1, 2, 3, 4); float4x1 t = transpose(r); return t; })",
          {{0, 0, {1, 2, 3, 4}}}),
    draws("intrinsic_one_column_and_matrix", "max of a 4x1 and a 2x2 works on their common 2x1: the matrix's column 0",
          R"(float4 main(float2 p : VPOS) : COLOR { float4x1 a = float4x1(p.x + 1, 5, 3, 4); float2x2 b = float2x2(2, 9, 4, 9);
    float2x1 r = max(a, b); return float4(r, r); })",
          {{0, 0, {2, 5, 2, 5}}}),
    draws("normalize_of_scalar", "normalize of a scalar or float1 is its sign",
          R"(float4 main(float2 p : VPOS) : COLOR { float x = p.x - 2; float1 y = p.y + 3; return float4(normalize(x), normalize(y), 0, 1); })",
          {{0, 0, {-1, 1, 0, 1}}}),
    draws("any_all_of_scalar", "any and all of a scalar are the scalar != 0",
          R"(float4 main(float2 p : VPOS) : COLOR { float z = p.x, t = p.x + 2; return float4(any(z), any(t), all((bool)t), all(z)); })",
          {{0, 0, {0, 1, 1, 0}}}),
};
INSTANTIATE_TEST_SUITE_P(Matrices, ShaderOutputs, ValuesIn(kMatrixRows), row_name<OutputRow>);

// Loops: rep and loop count to 255 at most, so a loop the compiler
// cannot count leaves after 255 iterations; [unroll(n)] cuts at n; a
// known count above 255 is unrolled and runs in full.
const OutputRow kLoopRows[] = {
    draws("unknown_counts_stop_at_255", "while (true), do-while and a for with continue each leave after 255 iterations",
          R"(float4 main(float2 p : VPOS) : COLOR { float n = 0, m = 0, c = 0; while (true) { n += 1; if (n > 1e6 + p.x) break; }
    do { m += 1; } while (m < 1000 + p.x); for (float k = 0; k < 1000 + p.x; k++) { c += 1; if (k > -1) continue; c += 100; }
    return float4(n, m, c, 1); })",
          {{0, 0, {255, 255, 255, 1}}}),
    draws("unknown_1000_known_300", "an unknown count of 1000 counts to 255; a known count of 300 runs in full",
          R"(float4 main(float2 p : VPOS) : COLOR { int i; float a = 0, b = 0; for (i = 0; i < 1000 + (int)p.x; i++) a += 1;
    for (int j = 0; j < 300; j++) b += 1; return float4(a, b, i, 1); })",
          {{0, 0, {255, 300, 255, 1}}}),
    draws("unroll_attributes", "[unroll(4)] leaves a loop of 8 at 4; [unroll(300)] lets an unknown count reach 300; [loop] keeps 255",
          R"(float4 main(float2 p : VPOS) : COLOR { int i; [unroll(4)] for (i = 0; i < 8; ++i); float a = 0, b = 0;
    [unroll(300)] while (a < 1000 + p.x) a += 1; [loop] for (int j = 0; j < 300; j++) b += 1; return float4(i, a, b, 1); })",
          {{0, 0, {4, 300, 255, 1}}}),
    draws("nested_loop_bounds", "nested loops multiply their bounds, braced or not",
          R"(float4 main(float2 p : VPOS) : COLOR { float n = 0, k = 0, j = 0; while (k < 1e6 + p.x) { k += 1;
    for (float i = 0; i < 3 + p.y; i++) n += 1; }
    for (float a = 0; a < 1e6 + p.x; a++) while (j < 3 * (a + 1) + p.y) j += 1; return float4(n, k, j, 1); })",
          {{0, 0, {765, 255, 765, 1}}}),
};
INSTANTIATE_TEST_SUITE_P(Loops, ShaderOutputs, ValuesIn(kLoopRows), row_name<OutputRow>);

// What GLSL computes as the platform does: the back buffer, operators, statics,
// the preprocessor, constant registers and fmod.
const OutputRow kLanguageRows[] = {
    draws("back_buffer_clamps", "back buffer clamps negatives, values above 1 and +-1e30, and ignores alpha",
          R"(float4 main(float2 p : VPOS) : COLOR { return p.x < 1 ? float4(-0.25, 1.5, 1e30, -1e30) : float4(-1e30, 0.2, 2, 0.3); })",
          {{0, 0, {0, 1, 1, 1}}, {5, 0, {0, 51 / 255.0f, 1, 1}}}).within(1e-6f).on_back_buffer(),
    draws("select_on_bool_vectors", "?: on bool vectors selects per component",
          R"(float4 main(float2 p : VPOS) : COLOR { bool2 c = p.xy > float2(0.5, 0.5); return float4(c ? float2(1, 2) : float2(3, 4), !c ? 5 : 6); })",
          {{1, 0, {1, 4, 6, 5}}, {0, 1, {3, 2, 5, 6}}}),
    draws("logic_evaluates_both_sides", "&&, || and ?: evaluate both sides",
          R"(static float n = 0;
float bump() { n += 1; return n; }
float4 main(float2 p : VPOS) : COLOR { bool a = p.x >= 0 || bump() > 0; bool b = p.x < 0 && bump() > 0;
    float c = p.x >= 0 ? 7 : bump(); return float4(n, a, b, c); })",
          {{0, 0, {3, 1, 0, 7}}}),
    draws("static_globals", "static globals keep their initialisers and the changes functions make",
          R"(static float g = 2;
static float2 h = float2(1, 3);
void twice() { g *= 2; h.y += 1; }
float4 main() : COLOR { twice(); twice(); return float4(g, h, 1); })",
          {{320, 240, {8, 1, 5, 1}}}),
    draws("preprocessor", "the preprocessor: ##, line continuation, #if with defined(), #undef, #error in #if 0",
          R"(#define CAT(a, b) a##b
#define HALF 0.25 + \
    0.25
#if defined(CAT) && (2 * 3 + 1 == 7) && !defined(NOPE)
#define PICK 1
#else
#define PICK 0
#endif
#define V 0.1
#undef V
#define V 0.75
#if 0
#error not here
#endif
float4 main() : COLOR { float CAT(va, lue) = HALF; return float4(value, PICK, V, 1); })",
          {{320, 240, {0.5f, 1, 0.75f, 1}}}),
    draws("c0_and_c223", "c0 and c223 reach the shader",
          R"(float4 a : register(c0);
float4 b : register(c223);
float4 main() : COLOR { return float4(a.x, a.w, b.x, b.w); })",
          {{320, 240, {0.5f, 4.0f, 7.0f, 10.0f}}}),
    draws("fmod_truncates", "fmod and float % truncate, also on negative operands",
          R"(float4 main(float2 p : VPOS) : COLOR { float x = p.x - 10; return float4(fmod(x, 4), fmod(x, -4), x % 4, 1); })",
          {{3, 0, {-3, -3, -3, 1}}, {13, 0, {3, 3, 3, 1}}}).within(1e-6f),
    draws("column_major_default", "a matrix is column-major by default: c1 holds its first column",
          R"(float4x3 m : register(c1);
float4 main() : COLOR { return float4(mul(float4(1, 0, 0, 0), m), 1); })",
          {{320, 240, {1, 5, 9, 1}}}),
    draws("row_major", "a row_major matrix: c1 holds its first row",
          R"(row_major float4x3 m : register(c1);
float4 main() : COLOR { return float4(mul(float4(1, 0, 0, 0), m), 1); })",
          {{320, 240, {1, 2, 3, 1}}}),
};
INSTANTIATE_TEST_SUITE_P(Language, ShaderOutputs, ValuesIn(kLanguageRows), row_name<OutputRow>);

// Trigonometry as ps_3_0 computes it: sin and cos through the sincos
// range reduction, asin, acos, atan and atan2 as the compiler's
// polynomials (expected values: those formulas in float arithmetic;
// the amplified rows probe pixels where fusing or reordering the mads
// moves no value past the tolerance). SV_Position is VPOS; a bare
// [numthreads] and mul() of a float1 compile.
const OutputRow kTrigonometryRows[] = {
    draws("sv_position_is_vpos", "SV_Position as an input is VPOS: whole pixel numbers",
          R"(float4 main(float4 vpos : SV_Position) : COLOR { return float4(frac(vpos.x), vpos.x / 640.0, frac(vpos.y) + 0.25, 1.0); })",
          {{0, 240, {0, 0, 0.25f, 1}}, {320, 240, {0, 0.5f, 0.25f, 1}}, {639, 240, {0, 639 / 640.0f, 0.25f, 1}}}).within(1e-6f),
    draws("sin_hash_range_reduction", "frac(sin(x) * 43758.5453) of large x follows the sincos range reduction",
          R"(float4 main(float2 uv : TEXCOORD0) : COLOR { float x = floor(uv.x * 640.0) * 78.233;
    return float4(frac(sin(x) * 43758.5453), sin(x) * 0.5 + 0.5, frac(sin(x * 0.001) * 43758.5453), 1.0); })",
          {{389, 240, {0.90796f, 0.486196f, 0.62891f, 1}}, {447, 240, {0.30469f, 0.058318f, 0.88086f, 1}}, {522, 240, {0.70044f, 0.469340f, 0.76753f, 1}}}).within(0.01f),
    draws("asin_acos_cubic", "asin and acos are the cubic in sqrt(1 - |x|): 20000 * asin(-0.5) rounds to -10473",
          R"(float4 main(float2 p : VPOS) : COLOR { return round(float4(asin(p.x - 0.5), acos(p.x - 0.5), asin(p.x + 0.5), 0) * 20000.0); })",
          {{0, 0, {-10473, 41889, 10473, 0}}}),
    draws("acos_asin_near_1", "acos and asin near 1, amplified",
          R"(float4 main(float2 uv : TEXCOORD0) : COLOR { float x = 0.5 + 0.5 * uv.x;
    return float4(frac(acos(x) * 2000.0), acos(x) / 1.0471976, frac(asin(x) * 2000.0), 1.0); })",
          {{100, 240, {0.72107f, 0.910870f, 0.87170f, 1}}, {320, 240, {0.33203f, 0.689618f, 0.26074f, 1}}, {550, 240, {0.35736f, 0.359224f, 0.23560f, 1}}}).within(2e-3f),
    draws("acos_asin_outside_range", "acos and asin just outside [-1, 1] stay finite (rsq takes |src|)",
          R"(float4 main(float2 uv : TEXCOORD0) : COLOR { float x = 1.0 + floor(uv.x * 10.0) * 0.01;
    return float4(acos(x) + 0.25, asin(x) * 0.5, acos(-x) / 4.0, 1.0); })",
          {{32, 240, {0.25f, 0.785398f, 0.785398f, 1}}, {96, 240, {0.391295f, 0.714751f, 0.750074f, 1}}, {608, 240, {0.671050f, 0.574873f, 0.680136f, 1}}}).within(1e-5f),
    draws("atan2_of_minus_zero", "atan2(-0, -1) is pi: the sign of a zero y is not looked at",
          R"(float4 main(float2 p : VPOS) : COLOR { return float4(atan2(-p.x, p.x - 1), atan2(p.x, p.x - 1), atan2(p.y - 1, p.x - 1), 1); })",
          {{0, 0, {3.1415927f, 3.1415927f, -2.3561831f, 1}}}).within(1e-6f),
    draws("atan2_atan_circle", "atan2 and atan around the circle, amplified",
          R"(float4 main(float2 uv : TEXCOORD0) : COLOR { float a = uv.x * 6.2831853 - 3.1415926; float2 p = float2(cos(a), sin(a)) * 0.7;
    return float4(frac(atan2(p.y, p.x) * 1000.0), atan2(p.y, p.x) / 6.2831853 + 0.5, frac(atan(p.y / p.x) * 1000.0), 1.0); })",
          {{100, 240, {0.07471f, 0.157033f, 0.66748f, 1}}, {500, 240, {0.04663f, 0.782030f, 0.45398f, 1}}, {600, 240, {0.79126f, 0.938280f, 0.19852f, 1}}}).within(2e-3f),
    draws("user_asin", "a user function and a struct member named asin keep their meaning",
          R"(struct S { float asin; };
float asin(float2 v) { return v.x + v.y; }
float4 main(float2 p : VPOS) : COLOR { S s; s.asin = p.x + 3; return float4(s.asin, asin(float2(p.x, 2)), round(asin(p.x - 0.5) * 20000), 1); })",
          {{0, 0, {3, 2, -10473, 1}}}),
    draws("bare_numthreads", "a bare [numthreads] before the entry point is ignored",
          R"(    [numthreads]
float4 main() : COLOR { return float4(1, 2, 3, 4); })",
          {{320, 240, {1, 2, 3, 4}}}),
    draws("mul_float1", "mul() of a float1 and a matrix takes the matrix's first row, of a matrix and a float1 its first column",
          R"(float4 main(float2 p : VPOS) : COLOR { float1 v = float1(p.x + 2.0);
    float4x4 m = float4x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) + p.y;
    return mul(v, m) + mul(m, v) * 100; })",
          {{0, 0, {2 + 200, 4 + 1000, 6 + 1800, 8 + 2600}}}),
};
INSTANTIATE_TEST_SUITE_P(Trigonometry, ShaderOutputs, ValuesIn(kTrigonometryRows), row_name<OutputRow>);

// Uniforms of every type, registers as the platform allocates them,
// and initial values (docs/platform-rules.md). c0 holds (0.5, 2, 3, 4)
// and c1-c3 1 to 12 unless a row sets its own.
const OutputRow kUniformRows[] = {
    draws("row_registers", "a row's own constant and texture reach the shader at their registers",
          R"(float4 k : register(c4);
sampler2D t : register(s1);
float4 main() : COLOR { return k + tex2D(t, float2(0.5, 0.5)) * 10; })",
          {{320, 240, {21, 32, 43, 54}}}).with_registers("c4 1 2 3 4; s1 2 3 4 5"),
    draws("uniform_bool_if_condition", "a uniform bool read as an if condition reads false whatever its initialiser: a b-register nothing sets",
          R"(float4 pv_time : register(c0);
uniform bool use_red = true;
float4 main(float2 uv : TEXCOORD0) : COLOR { if (use_red) return float4(1.0, 0.0, 0.0, 1.0);
    return float4(0.0, uv.x, 1.0, 1.0) * saturate(pv_time.x + 1.0); })",
          {{0, 0, {0, 0.5f / 640, 1, 1}}, {639, 479, {0, 639.5f / 640, 1, 1}}}).within(1e-6f),
    draws("bool_value_c_register", "a bool read as a value is its c-register, true where it is not 0",
          R"(bool on;
bool off;
float4 main() : COLOR { return float4(on ? 1 : 2, off ? 3 : 4, on && !off, 1); })",
          {{320, 240, {1, 4, 1, 1}}}).with_registers("c0 -2 0 0 0; c1 0 5 5 5"),
    draws("unset_uniform_reads_zero", "a uniform nothing sets reads 0 whatever its initialiser",
          R"(float4 w = float4(1, 2, 3, 4);
float4 main() : COLOR { return w; })",
          {{320, 240, {0, 0, 0, 0}}}).with_registers("c0 0 0 0 0"),
    draws("struct_registers", "a struct takes consecutive registers, a register for each member",
          R"(struct S { float a; float2 b; float2x2 m; };
S s;
float4 main() : COLOR { return float4(s.a, s.b, s.m[1][0] * 10 + s.m[1][1]); })",
          {{320, 240, {1, 5, 6, 36}}}).with_registers("c0 1 0 0 0; c1 5 6 0 0; c2 7 3 0 0; c3 8 6 0 0"),
    draws("cbuffer_member", "a cbuffer member is a constant register like a global",
          R"(cbuffer cb { float4 v; };
float4 main() : COLOR { return v; })",
          {{320, 240, {1, 2, 3, 4}}}).with_registers("c0 1 2 3 4"),
    draws("cbuffer_initial_value", "a cbuffer member's initial value stays in the constant table",
          R"(cbuffer cb { float4 v = {5, 6, 7, 8}; };
float4 main() : COLOR { return v; })",
          {{320, 240, {1, 2, 3, 4}}}).with_registers("c0 1 2 3 4"),
    draws("float4x2_used_column", "only the used column of a column-major float4x2 takes a register: a is c0, b is c1",
          R"(float4x2 a;
float4 b;
float4 main() : COLOR { return float4(a[0].x, a[1].x, a[2].x, a[3].x) + b; })",
          {{320, 240, {11, 22, 33, 44}}}).with_registers("c0 1 2 3 4; c1 10 20 30 40"),
    draws("pragma_pack_matrix", "#pragma pack_matrix changes the packing of the declarations after it",
          R"(float2x2 a;
#pragma pack_matrix(row_major)
float2x2 b;
float4 main() : COLOR { return float4(a[0], b[0]); })",
          {{320, 240, {1, 3, 5, 6}}}).with_registers("c0 1 2 0 0; c1 3 4 0 0; c2 5 6 0 0; c3 7 8 0 0"),
    draws("struct_member_packing_where_declared", "a struct's matrix member keeps the packing in force where the struct is declared",
          R"(#pragma pack_matrix(row_major)
struct S { float2x2 m; };
#pragma pack_matrix(column_major)
S s;
float4 main() : COLOR { return float4(s.m[0], s.m[1]); })",
          {{320, 240, {1, 2, 3, 4}}}).with_registers("c0 1 2 0 0; c1 3 4 0 0"),
    draws("const_global_uniform", "a const global without a value is a uniform, not 0",
          R"(const float4 k;
float4 main() : COLOR { return k; })",
          {{320, 240, {1, 2, 3, 4}}}).with_registers("c0 1 2 3 4"),
    draws("const_global_value_uniform", "a const global with a value is a uniform: it reads its register, not its value; static const is its value",
          R"(const float4 k = float4(9, 9, 9, 9);
static const float4 h = float4(0, 0, 0, 10);
float4 main() : COLOR { return k + h; })",
          {{320, 240, {1, 2, 3, 14}}}).with_registers("c0 1 2 3 4"),
    draws("sampler_array", "a sampler array: s[1] is sampler register 1",
          R"(sampler s[2];
float4 main() : COLOR { return tex2D(s[1], float2(0.5, 0.5)); })",
          {{320, 240, {2, 3, 4, 5}}}).with_registers("s0 1 1 1 1; s1 2 3 4 5"),
    draws("sampler_arrays_order", "three samplers, two of them arrays, read in another order than declared",
          R"(sampler one;
sampler two[2];
sampler three[3];
float4 main() : COLOR { return 100 * tex2D(three[2], float2(0.5, 0.5)) + 10 * tex2D(two[0], float2(0.5, 0.5))
    + tex2D(one, float2(0.5, 0.5)); })",
          {{320, 240, {243, 243, 243, 243}}}).with_registers("s0 0 0 0 0; s1 1 1 1 1; s2 2 2 2 2; s3 3 3 3 3; s4 4 4 4 4; s5 5 5 5 5"),
    draws("static_struct_zero", "a static struct without an initializer is all zeros",
          R"(static struct { float4 x; float3 y; } s;
float4 main() : COLOR { return s.x + float4(1, 2, 3, 4) + s.y.xyzx; })",
          {{320, 240, {1, 2, 3, 4}}}),
    draws("static_local_zero", "a static local without an initializer starts at 0 and keeps its value between calls",
          R"(float next() { static float n; n += 1; return n; }
float4 main() : COLOR { float a = next(); float b = next(); return float4(a, b, 0, 1); })",
          {{320, 240, {1, 2, 0, 1}}}),
    draws("nested_brace_initializers", "nested brace initializers fill the components in order",
          R"(float4 main(float2 p : VPOS) : COLOR { float4 v = {p.x + 1, {2, 3}, 4}; return v; })",
          {{0, 0, {1, 2, 3, 4}}}),
    draws("brace_list_aggregates", "a brace list fills a struct's, an array's and a nested aggregate's components in order",
          R"(struct pair { float2 a; float3 b; };
struct inner { float x; float2 y; };
struct outer { inner i[2]; float4 w; float2x2 m; };
struct held { float a[3]; float b; };
static const outer g = {1, float2(2, 3), 4, 5, 6, float4(7, 8, 9, 10), 11, 12, 13, 14};
float4 k : register(c4);
float4 main(float2 p : VPOS) : COLOR { pair q = {1, 2, 3, 4, 5};
    float3 v = k.xyz; float2x2 m = {k.x, 2, 3, 4};
    pair r[2] = {k.x, v, k.w, 6, 7, 8, 9, 10}; held w = {m};
    return p.x < 1 ? float4(q.a, q.b.yz) : p.x < 2 ? float4(g.i[1].y, g.m[1])
        : float4(r[0].b.z, r[1].a.x, w.a[2], w.b); })",
          {{0, 0, {1, 2, 4, 5}}, {1, 0, {5, 6, 13, 14}}, {2, 0, {4, 6, 3, 4}}}).with_registers("c4 1 2 3 4"),
    draws("aggregate_casts", "a cast between aggregates of as many components copies them in order; (int[3]) truncates",
          R"(struct s4 { float3 a; float b; };
struct two { float2 a; float2 b; };
float4 main(float2 p : VPOS) : COLOR { float f[4] = {1, 2, 3, 4}; s4 v = (s4)f;
    two t; t = (two)v; float3 u = {5.5, 6.7, -7.5}; int b[3] = (int[3])u;
    float2x2 m = {5, 6, 7, 8}; float g[4] = (float[4])m;
    return p.x < 1 ? float4(v.a, v.b) : p.x < 2 ? float4(t.b, t.a) : float4(b[0], b[1], b[2], g[3]); })",
          {{0, 0, {1, 2, 3, 4}}, {1, 0, {3, 4, 1, 2}}, {2, 0, {5, 6, -7, 8}}}),
    draws("aggregate_casts_narrow", "a cast takes the first components of a larger value, into a struct, an array or a vector; "
          "a numeric constructor takes a struct's and an array's components; equal layouts assign without a cast",
          R"(struct P { float3 a; int b; };
struct S { float aa; float2 bb; float cc; };
struct A { float3 a; float b; };
float4 main(float2 p : VPOS) : COLOR { float f[5] = {p.x + 1, 2, 3, 4.5, 5}; P q = (struct P) f; int4 i = (int4) f;
    S s; s.aa = 1; s.bb = float3(2, 3, 4); s.cc = 5; float g[3]; g = (float[3]) s; A a; a = (float[4]) s;
    return p.x < 1 ? float4(q.a, q.b) : p.x < 2 ? i + float4(s) : float4(g, a.b) + float4(a.a, 0); })",
          {{0, 0, {1, 2, 3, 4}}, {1, 0, {3, 4, 6, 9}}, {2, 0, {2, 4, 6, 5}}}),
    draws("globals_by_used_size", "free globals by the registers their reads reach, largest first, around a reservation's whole size",
          R"(float4 small;
float big[3];
float4x4 m : register(c1);
float4 main() : COLOR { return float4(small.x, big[2], m[0].x, m[0].y); })",
          {{320, 240, {1, 2, 3, 4}}}).with_registers("c0 1 0 0 0; c1 3 0 0 0; c2 4 0 0 0; c7 2 0 0 0"),
    draws("nested_brace_lists", "a brace list fills member structs defined without a name or named with struct, "
          "and arrays of structs holding arrays, in order",
          R"(struct leaf { float2 u[2]; int v; };
struct tree { struct { int a; float3 b; } n[2]; struct leaf l[2]; };
float4 main(float2 p : VPOS) : COLOR { tree t = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    return p.x < 1 ? float4(t.n[1].b, t.n[0].a) : float4(t.l[0].u[1], t.l[1].v, t.l[1].u[0].y); })",
          {{0, 0, {6, 7, 8, 1}}, {1, 0, {11, 12, 18, 15}}}),
    draws("objects_in_structs", "a struct's texture is one component of its brace list, casts and assignments, "
          "matched to a texture",
          R"(Texture2D tex;
struct A { int2 a; Texture2D t; float c; };
struct B { float a[2]; Texture2D t; int c; };
struct C { int a[2]; Texture2D t; float c; float4 d; Texture2D e; };
struct D { int a[2]; Texture2D t; float c; };
float4 k : register(c4);
float4 main() : COLOR { A a = {k.x, 2, tex, 3.5}; B b = (struct B) a; C c = {5, 6, tex, 7.5, 8, 9, 10, 11, tex};
    A d; d = (A) c; D e; e = a;
    return float4(b.a[0], b.c, d.c, e.a[1] + e.c); })",
          {{0, 0, {1, 3, 7.5f, 5.5f}}}).with_registers("c4 1 2 3 4"),
    draws("aggregate_arguments", "an argument converts to its parameter's struct of as many components of the same "
          "scalar types, component by component",
          R"(struct A { float3 a; float b; };
struct B { float2 a; float2 b; };
float4 f(B b) { return float4(b.b, b.a); }
float4 k : register(c4);
float4 main() : COLOR { A a = {k.x, 2, 3, 4}; float q[4] = {5, 6, 7, 8}; return f(a) + f(q) * 10; })",
          {{0, 0, {73, 84, 51, 62}}}).with_registers("c4 1 2 3 4"),
    draws("arrays_of_arrays", "an array of arrays is one array of its elements in order, c[i][j] the element i * M + j",
          R"(static const float d[2][2] = {0, 2, 3, 1};
float4 main(float2 p : VPOS) : COLOR {
    float4 c[2][3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    int i = (int)p.x % 2;
    return c[1][i] + d[i][(int)c[0][0].x] + c[1 - i][d[1][0] - 1].y; })",
          {{0, 0, {37, 38, 39, 40}}, {1, 0, {28, 29, 30, 31}}}),
    draws("matrix_read_through_a_copy", "a matrix copied into a local and read in part takes the registers the reads reach: a is c0, b is c1",
          R"(float4x2 a;
float4x2 b;
float4 main() : COLOR { float4x2 c = a; float4x2 d = c * 2 + b; return float4(d[0].x, d[1].x, d[2].x, d[3].x); })",
          {{320, 240, {12, 24, 36, 48}}}).with_registers("c0 1 2 3 4; c1 10 20 30 40; c2 5 5 5 5"),
};
INSTANTIATE_TEST_SUITE_P(Uniforms, ShaderOutputs, ValuesIn(kUniformRows), row_name<OutputRow>);

// Spellings the platform's compiler takes (spelling_rules.cpp, declaration_spellings.cpp). At the
// first probe each row draws the plain case, at the next its variants.
const OutputRow kSpellingRows[] = {
    draws("one_component_types", "float1, int1 and 1x1 are scalars, an Nx1 matrix a vector",
          R"(float4 main(float2 p : VPOS) : COLOR { float1 x = 1; float4x1 m = float4x1(1, 2, 3, 4); float1x1 k = 2;
    int1 i = 3; int3x1 j = {4, 5, 6};
    return p.x < 1 ? x + float4(1, 2, 3, 4) : m[2] + k * i + j[2] + max(x, float4(0, 1, 2, 3)); })",
          {{0, 0, {2, 3, 4, 5}}, {1, 0, {16, 16, 17, 18}}}),
    draws("one_row_matrix", "a 1xN matrix is one row: m[0] is the row, its swizzles and mul() read it",
          R"(float4 main(float2 p : VPOS) : COLOR { float1x4 m = float1x4(1, 2, 3, 4); int1x3 k = {5, 6, 7};
    float4x2 w = {1, 0, 0, 1, 1, 0, 0, 1};
    return p.x < 1 ? m[0] : float4(m._m01_m03, m._14, k[0][2]) + mul(2.0, m) + float4(mul(m, w), mul(m, m), 0); })",
          {{0, 0, {1, 2, 3, 4}}, {1, 0, {8, 14, 40, 15}}}),
    draws("register_expressions", "register(c[1 + 1]) is c2, register(c0[true]) c1",
          R"(float4 a : register(c[1 + 1]);
float4 b : register(c0[true]);
float4 main(float2 p : VPOS) : COLOR { return p.x < 1 ? a : b; })",
          {{0, 0, {1, 2, 3, 4}}, {1, 0, {10, 20, 30, 40}}}).with_registers("c1 10 20 30 40; c2 1 2 3 4"),
    draws("state_block_ignored", "a state block after a declaration is ignored",
          R"(float k : register(c1) {};
float4 main(float2 p : VPOS) : COLOR { return p.x < 1 ? float4(1, 2, 3, 4) : k; })",
          {{0, 0, {1, 2, 3, 4}}, {1, 0, {1, 1, 1, 1}}}),
    draws("string_export_suffixes_precise", "String with escapes, export, unsigned int, the l and lu suffixes, precise and single as names, precise as a qualifier",
          R"(String label = "te\"xt\\";
export float f() { return 1; }
float4 main(float2 p : VPOS) : COLOR { float4 precise = float4(1, 2, 3, 4); unsigned int u = 3lu;
    float single = 2; precise float twice = single;
    return p.x < 1 ? precise : float4(f(), u, 3l, 0x4L) * twice; })",
          {{0, 0, {1, 2, 3, 4}}, {1, 0, {2, 6, 6, 8}}}),
    draws("typedef_like_type", "a typedef in a body named like a type means its type to the end of the body",
          R"(float4 f() { typedef float4 float3; float3 v = float3(1, 2, 3, 4); return v; }
float4 main() : COLOR { float3 w = float3(1, 1, 1); return f() + w.xyzx; })",
          {{320, 240, {2, 3, 4, 5}}}),
    draws("derived_struct", "a derived struct has its bases' members first, in registers too",
          R"(struct base { float4 x; };
struct derived : base { float4 y; };
struct last : derived { float4 z; };
derived v;
last w : register(c4);
float4 main(float2 p : VPOS) : COLOR { return p.x < 1 ? v.x + v.y : w.x + w.y * 10 + w.z * 100; })",
          {{0, 0, {11, 22, 33, 44}}, {1, 0, {321, 432, 543, 654}}}).with_registers("c0 1 2 3 4; c1 10 20 30 40; c4 1 2 3 4; c5 2 3 4 5; c6 3 4 5 6"),
};
INSTANTIATE_TEST_SUITE_P(Spellings, ShaderOutputs, ValuesIn(kSpellingRows), row_name<OutputRow>);

// Constructs the platform's compiler takes that glslang or SPIRV-Cross did not.
const OutputRow kConstructRows[] = {
    draws("run_time_index_uniform_vector", "a run-time index into a uniform vector and into its swizzle",
          R"(float4 a;
float i;
float4 main() : COLOR { return float4(a.wzyx[i], a[i], 0, 1); })",
          {{320, 240, {3, 2, 0, 1}}}).with_registers("c0 1 2 3 4; c1 1 0 0 0"),
    draws("run_time_index_arrays_matrices", "float run-time indices into a uniform array, a uniform matrix and a matrix built in place",
          R"(float a[3];
float i;
float2x2 m;
float4 main() : COLOR { return float4(a[i], m[i].y, float2x2(5, 6, 7, 8)[i][i - 1], a[i + 1].x); })",
          {{320, 240, {20, 4, 7, 30}}}).with_registers("c0 10 0 0 0; c1 20 0 0 0; c2 30 0 0 0; c3 1 2 0 0; c4 3 4 0 0; c5 1 0 0 0"),
    draws("uniform_array_copied_whole", "a uniform array copied whole, as an InputPatch and as an argument",
          R"(float d[2];
float sum(float v[2]) { return v[0] + v[1]; }
float4 main() : COLOR { float e[2] = d; InputPatch<float, 2> p = d; return float4(e[0], e[1], p[0], sum(d)); })",
          {{320, 240, {7, 9, 7, 16}}}).with_registers("c0 7 0 0 0; c1 9 0 0 0"),
    draws("scalar_transpose_determinant_any_all", "transpose and determinant of a scalar are the scalar; any and all of a scalar test it",
          R"(float4 c;
float4 main() : COLOR { return float4(transpose(5), determinant(c.y), any(c.x), all(0)); })",
          {{320, 240, {5, 2, 1, 0}}}),
    draws("intrinsic_argument_sizes", "intrinsics on arguments of different sizes take the smaller",
          R"(float4 c;
float4 main(float2 p : VPOS) : COLOR {
    if (p.x == 0) return float4(max(c.xy, c.zyx), clamp(c.xyz, 1, c.yw));
    if (p.x == 1) return float4(lerp(c.xyz, c.wz, 0.5), step(c.xyz, c.yx));
    return float4(ldexp(c.xyz, c.xy), smoothstep(c.xy, c.www, c.zyx)); })",
          {{0, 0, {3, 2, 1, 2}}, {1, 0, {2.25f, 2.5f, 1, 0}}, {2, 0, {0.70710678f, 8, 0.8017493f, 0}}}).within(1e-4f),
    draws("intrinsic_matrix_shapes", "intrinsics on matrices of different shapes work on the smallest rows and columns",
          R"(float4 c;
float4 main(float2 p : VPOS) : COLOR {
    float2x3 a = {1, 2, 3, 4, 5, 6};
    float3x2 b = {6, 5, 4, 3, 2, 1};
    float3x3 m = {c.x, 2, 3, 4, 5, 6, 7, 8, 9};
    float2x2 s = {0.5, 2.5, 3.5, 10};
    if (p.x == 0) return float4(max(a, b));
    if (p.x == 1) return float4(clamp(m, s, b));
    return float4(min(m, s)); })",
          {{0, 0, {6, 5, 4, 5}}, {1, 0, {1, 2.5f, 4, 3}}, {2, 0, {0.5f, 2, 3.5f, 5}}}).within(1e-5f).with_registers("c0 1 2 3 4"),
    draws("half_int_matrix_shapes", "half and int matrices of different shapes; int with float computes in float",
          R"(float4 main(float2 p : VPOS) : COLOR {
    float2x3 a = {1, 2, 3, 4, 5, 6};
    float3x2 b = {6, 5, 4, 3, 2, 1};
    half2x3 h = {1, 2, 3, 4, 5, 6};
    int3x2 i = {2, 3, 4, 5, 6, 7};
    int2x2 k = {5, 1, 1, 9};
    if (p.x == 0) return float4(lerp(h, b, 0.5));
    if (p.x == 1) return float4(max(i, a));
    return float4(min(i, k)); })",
          {{0, 0, {3.5f, 3.5f, 4, 4}}, {1, 0, {2, 3, 4, 5}}, {2, 0, {2, 1, 1, 5}}}).within(1e-5f),
    draws("scalar_beside_matrices", "a scalar beside matrices is spread to the smallest shape; one matrix and a scalar keep its shape",
          R"(float4 c;
float4 main(float2 p : VPOS) : COLOR {
    float2x3 a = {1, 2, 3, 4, 5, 6};
    float3x3 m = {c.x, 2, 3, 4, 5, 6, 7, 8, 9};
    float2x2 s = {0.5, 2.5, 3.5, 10};
    if (p.x == 0) return float4(smoothstep(0, m, s));
    float2x3 r = max(a, 3);
    return float4(r[0].x, r[1]); })",
          {{0, 0, {0.5f, 1, 0.95703125f, 1}}, {1, 0, {3, 4, 5, 6}}}).within(1e-5f).with_registers("c0 1 2 3 4"),
    draws("pow_refract_sizes", "pow and refract on arguments of different sizes take the smaller",
          R"(float4 c;
float4 main() : COLOR { return float4(pow(c.yz, c.xyz), refract(c.xyz, c.xy, 0.5)); })",
          {{320, 240, {1.4142135f, 9, -1.959847f, -7.839390f}}}).within(1e-4f),
    draws("static_initializer_calls", "static initializers that call functions and read other statics; a size from a static const",
          R"(float half_of_one() { return 0.5; }
float other() { return half_of_one() * 4; }
static float a = half_of_one() + 0.25;
static float b = a * 2 + other();
static const int N = 3;
float4 main() : COLOR { float l[N] = {1, 2, 3}; return float4(a, b, l[N - 1], 1); })",
          {{320, 240, {0.75f, 3.5f, 3, 1}}}),
    draws("texture2d_sample", "a Texture2D sampled with Sample() reads its sampler's texture",
          R"(Texture2D t;
sampler s;
float4 main() : COLOR { return t.Sample(s, float2(0.5, 0.5)); })",
          {{320, 240, {1, 2, 3, 4}}}).with_registers("s0 1 2 3 4"),
    draws("texture_sampler_pair_own_register", "a Texture2D sampled with a sampler that tex2D reads too is a sampler of its own, allocated first",
          R"(Texture2D t;
sampler s;
float4 main() : COLOR { return 10 * t.Sample(s, float2(0.5, 0.5)) + tex2D(s, float2(0.5, 0.5)); })",
          {{320, 240, {12, 12, 12, 12}}}).with_registers("s0 1 1 1 1; s1 2 2 2 2"),
    draws("texture_variables_as_uniforms", "a static, a local or a static given in the function's body stands for "
          "the texture uniform given to it",
          R"(Texture2D tex;
sampler s;
sampler s2;
static Texture2D st = tex;
static Texture2D given;
float4 main() : COLOR { Texture2D local = tex; given = tex;
    return st.Sample(s, float2(0.5, 0.5)) + 10 * local.Sample(s2, float2(0.5, 0.5)) + 100 * given.Sample(s, 0.5); })",
          {{320, 240, {121, 222, 323, 424}}}).with_registers("s0 1 2 3 4; s1 2 2 2 2"),
    draws("sample_level_grad", "SampleLevel and SampleGrad on the sampler state's register",
          R"(Texture2D t;
SamplerState s : register(s1);
float4 main() : COLOR { return t.SampleLevel(s, 0.5, 0) + t.SampleGrad(s, 0.5, 0, 0); })",
          {{320, 240, {2, 4, 6, 8}}}).with_registers("s1 1 2 3 4"),
    draws("cast_written_to", "a cast on the left of an assignment truncates the value it stores",
          R"(float4 c;
float4 main() : COLOR {
    float4 p = 0, q = 0;
    (int4)p = float4(2.5, -3.7, 1.2, 0.9);
    (int4)q = c * 1.5 + 0.25 ; return p * 10 + q; })",
          {{320, 240, {21, -27, 14, 6}}}),
    draws("bare_if_condition_no_braces",
          "a bare name as an if's condition, no braces: the parenthesis is the condition, not a cast",
          R"(float4 v;
float4 main() : COLOR {
    bool b = v.x > 0.5, c = v.y > 0.5; float x = 1, y = 3, z = 5;
    if (b) x = y;
    if (c) y = z; else z = x + 10;
    return float4(x, y, z, 0); })",
          {{320, 240, {3, 3, 13, 0}}}).with_registers("c0 1 0 0 0"),
    draws("switch_without_braces", "a switch on an int as a loop's body or an if's branch, without braces",
          R"(float4 v;
float4 main() : COLOR {
    float4 c = 0;
    for (int i = 0; i < 4; i++)
        switch (i) { case 2: c += 10; break; default: c += 1; break; }
    [loop] for (int j = 0; j < 3; j++)
        for (int k = 0; k < 2; k++)
            switch (j + k) { case 3: c.y += 100; break; default: c.y += 1; break; }
    if (v.x > 0.5)
        switch ((int)v.y) { case 1: c.z = 7; break; }
    else
        switch ((int)v.y) { case 0: c.z = 9; break; }
    return c; })",
          {{320, 240, {13, 118, 9, 13}}}).with_registers("c0 0 0 0 0"),
    draws("casts_as_out_arguments", "casts as out and inout arguments, and a cast written to with code after it, truncate",
          R"(void set(out float4 o) { o = float4(2.5, -3.7, 1.2, 0.9); }
void bump(inout float4 o) { o += 0.5; }
float4 twice(out float2 o, float k) { o = float2(k, -k); return k * 2; }
float4 main() : COLOR {
    float4 p = 0, q = float4(1.7, 2.2, -0.6, 0); float2 r = 0; float k = 0;
    set((int4)p); bump((int4)q); float4 t = twice((int2)r, 1.5); (int)k = 0.75; return p * 100 + q * 10 + float4(r, t.xy) + k; })",
          {{320, 240, {211, -281, 103, 3}}}),
    draws("half_float_overloads", "overloads that differ by half against float are two functions; each call takes its exact match",
          R"(float f(float4 x) { return 1; }
float f(half4 x) { return 2; }
float4 main() : sv_target { half4 h = 0; float4 v = 0; return float4(f(v), f(h), f(float4(1, 2, 3, 4)), f(half4(1, 2, 3, 4))); })",
          {{320, 240, {1, 2, 1, 2}}}),
    draws("half_overloads_several_parameters", "half overloads of several parameters, of matrices and of min16float, after a prototype",
          R"(float4 k;
float g(float a, half b) { return 1; }
float g(half a, float b) { return 2; }
float g(half a, half b) { return 3; }
float g(float a, float b) { return 4; }
float2 shade(half2x2 m) { return m[1]; }
float2 shade(float2x2 m) { return -m[0]; }
float fn(min16float x);
float fn(float x) { return x; }
float fn(min16float x) { return x * 10; }
float4 main() : COLOR {
    half a = k.x; float b = k.y; half2x2 hm = {k.x, k.y, k.z, k.w}; float2x2 fm = {k.x, k.y, k.z, k.w};
    return float4(g(a, b) * 10 + g(b, a) + g(a, a) * 100 + g(b, b) * 1000, shade(hm).x + shade(fm).y,
                  fn((min16float)b) + fn(b), g(hm[0].x, b * 2)); })",
          {{320, 240, {4321, 1, 22, 2}}}).with_registers("c0 1 2 3 4"),
    draws("literal_call_of_own_intrinsic", "a call on literals of a function named like an intrinsic calls the shader's function",
          R"(float2 max(float2 a, float2 b) { return a + b; }
float4 main() : COLOR { return float4(max(0.1, 0.2), max(float2(0.1, 0.2), float2(0.3, 0.4))); })",
          {{320, 240, {0.3f, 0.3f, 0.4f, 0.6f}}}).within(1e-6f),
    draws("unrun_index_no_error", "a constant index out of range in code that never runs is no error",
          R"(float4 main() : sv_target
{
    float4 arr[2] = {float4(1, 2, 3, 4), float4(5, 6, 7, 8)};
    if (false)
        return arr[100];
    return arr[1];
})",
          {{320, 240, {5, 6, 7, 8}}}),
    draws("unrun_indices_in_many_places", "out-of-range indices never run after a constant condition, a return, a break and in loops of count 0",
          R"(float4 k;
static const int N = 9;
float4 never(float4 v) { return v[N]; }
float4 main() : COLOR {
    float4 arr[2] = {k, k + 1};
    float4x4 m = (float4x4)0;
    if (0) arr[0] = arr[100];
    if (!true || 2 < 1 || N > 10) arr[0] += m[7] + never(k);
    else arr[0] += arr[1];
    for (int i = 0; i < 0; i++) arr[0] += arr[-1];
    while (false) arr[0] += k[4];
    for (int j = 0; j < 3; j++) { arr[1] += 1; if (k.x > 0) break; continue; arr[1] = arr[2]; }
    arr[0] += true ? arr[1] : arr[N];
    return arr[0] * 0.5 + arr[1];
    return arr[5];
})",
          {{320, 240, {6, 8.5f, 11, 13.5f}}}).with_registers("c0 1 2 3 4"),
};
INSTANTIATE_TEST_SUITE_P(Constructs, ShaderOutputs, ValuesIn(kConstructRows), row_name<OutputRow>);
// clang-format on

}  // namespace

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
    const std::vector<Probe> probes = {
        {0, 0, {1, 0, 0, 1}},   {639, 119, {1, 0, 0, 1}}, {0, 120, {0, 1, 0, 1}},
        {0, 359, {0, 0, 1, 1}}, {320, 479, {1, 1, 1, 1}},
    };
    expect_probes("texture rows", image, probes, 0.0f);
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
        DWORD filter;  // 0: the device's default states
        DWORD address;
        float u;
        float red;
    };
    // clang-format off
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
    // clang-format on
    const float texels[] = {0, 0, 0, 1, 1, 0, 0, 1};
    IDirect3DTexture9 *source = float_texture(2, 1, texels);
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *target = NULL;
    make_float_target(640, 480, &texture, &target);
    IDirect3DPixelShader9 *shader = hlsl_shader("sampler2D s : register(s0);\nfloat4 k : register(c0);\n"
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

TEST_F(DeviceTest, SamplingIntrinsicsOnOneLevelEqualTex2D)
{
    // On a one-level texture the level of detail, the bias and the gradients
    // can only pick level 0 (and the min or the mag filter, set alike here), and
    // tex2Dproj samples at xy / w: every row must give plain tex2D's picture.
    struct Row {
        const char *name;
        const char *sample;  // the value returned, with s and uv
    };
    // clang-format off
    static const Row kRows[] = {
        {"tex2Dlod at level 0", "tex2Dlod(s, float4(uv, 0, 0))"},
        {"tex2Dlod past the last level, z ignored", "tex2Dlod(s, float4(uv, 0.5, 3))"},
        {"tex2Dbias, z ignored", "tex2Dbias(s, float4(uv, 0.5, 4))"},
        {"tex2Dgrad with the quad's derivatives", "tex2Dgrad(s, uv, ddx(uv), ddy(uv))"},
        {"tex2Dgrad minifying", "tex2Dgrad(s, uv, ddx(uv) * 1000, ddy(uv) * 1000)"},
        {"4-argument tex2D", "tex2D(s, uv, ddx(uv) * 1000, ddy(uv) * 1000)"},
        {"tex2Dproj divides by w, z ignored", "tex2Dproj(s, float4(uv * 2, 0.5, 2))"},
        {"tex2Dproj with w from the pixel", "tex2Dproj(s, float4(uv * (p.x + 1), 0.5, p.x + 1))"},
    };
    // clang-format on
    struct Filter {
        const char *name;
        DWORD filter, mip;
    };
    // clang-format off
    static const Filter kFilters[] = {
        {"point", D3DTEXF_POINT, D3DTEXF_NONE},
        {"linear with linear mip filter", D3DTEXF_LINEAR, D3DTEXF_LINEAR},
    };
    // clang-format on
    // 4x4 texels, each with its own colour: (x / 4, y / 4, (x + 4y) / 16, 1).
    float texels[4 * 4 * 4];
    for (int i = 0; i < 16; i++) {
        const float texel[4] = {(i % 4) / 4.0f, (i / 4) / 4.0f, i / 16.0f, 1};
        memcpy(&texels[i * 4], texel, sizeof texel);
    }
    IDirect3DTexture9 *source = float_texture(4, 4, texels);
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *target = NULL;
    make_float_target(640, 480, &texture, &target);
    ASSERT_EQ(device_->SetTexture(0, source), D3D_OK);
    const std::string head = "sampler2D s : register(s0);\n"
                             "float4 main(float2 uv : TEXCOORD0, float2 p : VPOS) : COLOR { return ";
    IDirect3DPixelShader9 *plain = hlsl_shader(head + "tex2D(s, uv); }");
    ASSERT_NE(plain, nullptr);
    for (const Filter &filter : kFilters) {
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter.filter);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter.filter);
        device_->SetSamplerState(0, D3DSAMP_MIPFILTER, filter.mip);
        LayerImage expected = draw_quad(target, plain);
        ASSERT_EQ(expected.rgba.size(), (size_t)640 * 480 * 4);
        if (filter.mip == D3DTEXF_NONE) {
            // Point sampling: the texel (1, 2) covers pixels 160-319 of rows 240-359.
            const std::vector<Probe> probes = {{200, 300, {0.25f, 0.5f, 9 / 16.0f, 1}},
                                               {639, 479, {0.75f, 0.75f, 15 / 16.0f, 1}}};
            expect_probes("plain tex2D", expected, probes, 0.0f);
        }
        for (const Row &row : kRows) {
            IDirect3DPixelShader9 *shader = hlsl_shader(head + row.sample + "; }");
            if (!shader) {
                ADD_FAILURE() << row.name << ": no shader";
                continue;
            }
            LayerImage image = draw_quad(target, shader);
            int wrong = 0;
            for (size_t i = 0; i < image.rgba.size() && i < expected.rgba.size(); i++)
                if (fabsf(image.rgba[i] - expected.rgba[i]) > 1e-6f && wrong++ < 3)
                    ADD_FAILURE() << row.name << " (" << filter.name << "): pixel (" << i / 4 % 640 << ", "
                                  << i / 4 / 640 << ") channel "
                                  << "rgba"[i % 4] << " is " << image.rgba[i] << ", tex2D gives " << expected.rgba[i];
            EXPECT_EQ(image.rgba.size(), expected.rgba.size()) << row.name;
            EXPECT_EQ(wrong, 0) << row.name << " (" << filter.name << ")";
            device_->SetPixelShader(NULL);
            shader->Release();
        }
    }
    device_->SetTexture(0, NULL);
    device_->SetPixelShader(NULL);
    plain->Release();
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
        std::vector<Probe> probes;
    };
    // clang-format off
    static const Row kRows[] = {
        {"colour is ARGB", 0, {}, D3DCLEAR_TARGET, 0x80FF4000, 1.0f, -1.0f,
         {{0, 0, {1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f}}, {639, 479, {1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f}}}},
        {"a rectangle clears only itself, row 0 at the top", 1, {10, 20, 30, 40}, D3DCLEAR_TARGET, 0xFF00FF00,
         1.0f, -1.0f, {{15, 25, {0, 1, 0, 1}}, {5, 25, {0, 0, 0, 0}}, {15, 45, {0, 0, 0, 0}}}},
        {"depth 0.25 hides a quad at 0.5", 0, {}, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.25f, 0.5f,
         {{320, 240, {0, 0, 0, 0}}}},
        {"depth 0.25 shows a quad at 0.2", 0, {}, D3DCLEAR_ZBUFFER, 0, 0.25f, 0.2f, {{320, 240, {1, 1, 1, 1}}}},
        {"depth test is LESSEQUAL", 0, {}, D3DCLEAR_ZBUFFER, 0, 0.5f, 0.5f, {{320, 240, {1, 1, 1, 1}}}},
    };
    // clang-format on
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
        expect_probes(row.name, image, row.probes, 1e-6f);
    }
    target->Release();
    texture->Release();
}

/* DrawPrimitiveUP of two primitives of each type: the second is drawn, which
   takes the type's own vertex count, and nothing past the last vertex is. */
TEST_F(DeviceTest, EachPrimitiveTypeDrawsItsPrimitives)
{
    struct Row {
        const char *name;
        D3DPRIMITIVETYPE type;
        float xy[6][2];  // the vertices two primitives take; (0, 0) after them
        UINT x, y;       // a pixel only the second primitive covers
    };
    static const Row kRows[] = {
        {"point list", D3DPT_POINTLIST, {{20, 30}, {250, 300}}, 250, 300},
        {"line list", D3DPT_LINELIST, {{10, 10}, {100, 10}, {10, 50}, {100, 50}}, 50, 50},
        {"line strip", D3DPT_LINESTRIP, {{10, 10}, {100, 10}, {100, 200}}, 100, 150},
        {"triangle list",
         D3DPT_TRIANGLELIST,
         {{100, 100}, {200, 100}, {100, 200}, {100, 200}, {200, 100}, {200, 200}},
         190,
         190},
        {"triangle strip", D3DPT_TRIANGLESTRIP, {{100, 100}, {200, 100}, {100, 200}, {200, 200}}, 190, 190},
        {"triangle fan", D3DPT_TRIANGLEFAN, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, 110, 190},
    };
    IDirect3DTexture9 *texture = NULL;
    IDirect3DSurface9 *target = NULL;
    make_float_target(640, 480, &texture, &target);
    IDirect3DPixelShader9 *white = hlsl_shader("float4 main() : COLOR { return 1.0; }");
    ASSERT_NE(white, nullptr);
    ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(white), D3D_OK);
    ASSERT_EQ(device_->SetFVF(kScreenFvf), D3D_OK);
    for (const Row &row : kRows) {
        ScreenVertex vertices[6] = {};
        for (int i = 0; i < 6; i++)
            vertices[i] = {row.xy[i][0], row.xy[i][1], 0.0f, 1.0f, 0.0f, 0.0f};
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        EXPECT_EQ(device_->Clear(0, NULL, kClearAll, 0, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device_->DrawPrimitiveUP(row.type, 2, vertices, sizeof(ScreenVertex)), D3D_OK) << row.name;
        EXPECT_EQ(device_->EndScene(), D3D_OK);
        LayerImage image;
        ASSERT_TRUE(layer_read_surface(target, &image));
        expect_probes(row.name, image, {{row.x, row.y, {1, 1, 1, 1}}, {0, 0, {0, 0, 0, 0}}, {400, 400, {0, 0, 0, 0}}},
                      0);
    }
    device_->SetPixelShader(NULL);
    white->Release();
    target->Release();
    texture->Release();
}

/* GetRenderTargetData: what a draw left in the back buffer and in a float
   target reaches a surface in system memory unchanged, row 0 at the top, in
   the locked layout (the pitch at least a row). */
TEST_F(DeviceTest, RenderTargetDataReachesSystemMemoryAsDrawn)
{
    struct Row {
        const char *name;
        bool back_buffer;  // else a 640x480 float target
        D3DFORMAT format;
        UINT texel_bytes;
    };
    // clang-format off
    static const Row kRows[] = {
        {"back buffer into X8R8G8B8", true, D3DFMT_X8R8G8B8, 4},
        {"float target into A32B32G32R32F", false, D3DFMT_A32B32G32R32F, 16},
    };
    // clang-format on
    Ref<IDirect3DPixelShader9> shader(
        hlsl_shader("float4 main(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0.5, 1.0); }"));
    ASSERT_TRUE(shader);
    for (const Row &row : kRows) {
        Ref<IDirect3DTexture9> texture;
        Ref<IDirect3DSurface9> target;
        if (row.back_buffer)
            ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, target.out()), D3D_OK);
        else
            make_float_target(640, 480, texture.out(), target.out());
        const LayerImage drawn = draw_quad(target.get(), shader.get());
        ASSERT_EQ(drawn.width, 640u) << row.name;

        Ref<IDirect3DSurface9> memory;
        ASSERT_EQ(device_->CreateOffscreenPlainSurface(640, 480, row.format, D3DPOOL_SYSTEMMEM, memory.out(), NULL),
                  D3D_OK)
            << row.name;
        ASSERT_EQ(device_->GetRenderTargetData(target.get(), memory.get()), D3D_OK) << row.name;
        D3DLOCKED_RECT locked;
        ASSERT_EQ(memory->LockRect(&locked, NULL, D3DLOCK_READONLY), D3D_OK) << row.name;
        ASSERT_GE(locked.Pitch, (INT)(640 * row.texel_bytes)) << row.name;
        int wrong = 0;
        for (UINT y = 0; y < 480; y++)
            for (UINT x = 0; x < 640; x++) {
                const BYTE *texel = (const BYTE *)locked.pBits + y * locked.Pitch + x * row.texel_bytes;
                const float *want = pixel(drawn, x, y);
                float got[3];
                if (row.back_buffer) {
                    // B, G, R, X in memory.
                    for (int c = 0; c < 3; c++)
                        got[c] = texel[2 - c] / 255.0f;
                } else {
                    memcpy(got, texel, sizeof got);
                }
                // The read-back's floats are the layer's own conversion of the same bytes.
                for (int c = 0; c < 3; c++)
                    if (fabsf(got[c] - want[c]) > 1e-6f && wrong++ < 5)
                        ADD_FAILURE() << row.name << ": pixel (" << x << ", " << y << ") channel " << c << " is "
                                      << got[c] << ", drawn " << want[c];
            }
        EXPECT_EQ(wrong, 0) << row.name;
        EXPECT_EQ(memory->UnlockRect(), D3D_OK) << row.name;
    }
}
