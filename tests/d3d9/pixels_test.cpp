/* What a draw leaves in its target, read back pixel by pixel through the real
   GL path: coordinates, value ranges, inputs, sampling, clip and Clear. */
#include "device_fixture.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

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
        const char *registers = nullptr;  // set for this row only, as parse_row_registers reads them
    };
    // clang-format off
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

        // The platform's ps_3_0 rules (docs/platform-rules.md). VPOS
        // gives each probe run-time values the compiler cannot fold: p = (0, 0)
        // at the first probe.
        {"sqrt and rsqrt of a negative value use its magnitude (rsq takes |src|)", false,
         "float4 main(float2 p : VPOS) : COLOR { float x = p.x - 4; return float4(sqrt(x), rsqrt(x), sqrt(x + 4), 1); }",
         nullptr, 1e-6f, {{0, 0, {2, 0.5f, 0, 1}}, {8, 0, {2, 0.5f, 2.8284271f, 1}}}, 2},
        {"log, log2 and log10 of a negative value use its magnitude (log takes |src|)", false,
         "float4 main(float2 p : VPOS) : COLOR { float x = p.x - 8; return float4(log(x), log2(x), log10(x), 1); }",
         nullptr, 1e-5f, {{0, 0, {2.0794415f, 3, 0.90309f, 1}}}, 1},
        {"pow of a negative base uses its magnitude, constant and run-time exponents (pow takes |src0|)", false,
         "float4 main(float2 p : VPOS) : COLOR { float x = p.x - 2; return float4(pow(x, 3), pow(x, 2), pow(x, p.y + 0.5), 1); }",
         nullptr, 1e-5f, {{0, 0, {8, 4, 1.4142135f, 1}}}, 1},
        {"at zero rsq gives +inf and log -inf, as the instructions do", false,
         "float4 main(float2 p : VPOS) : COLOR { float x = p.x; return float4(sqrt(x), 1 / rsqrt(x), exp2(log2(x)),\n"
         "    rsqrt(x) > 1e30 && log(x) < -1e30 ? 1 : 0); }",
         nullptr, 0.0f, {{0, 0, {0, 0, 0, 1}}}, 1},
        {"lit: specular 0 where n_dot_l < 0 or n_dot_h < 0, else pow(n_dot_h, m)", false,
         "float4 k : register(c0);\n"
         "float4 main(float2 p : VPOS) : COLOR { float4 a = lit(p.x - 1, 0.5 - p.y, k.w);\n"
         "    float4 b = lit(0.25 - p.x, p.y - 0.5, k.w); return float4(a.y, a.z, b.z, a.x + a.w + b.x + b.w); }",
         nullptr, 1e-6f, {{0, 0, {0, 0, 0, 4}}, {2, 0, {1, 0.0625f, 0, 4}}, {0, 1, {0, 0, 0.0625f, 4}}}, 3},
        {"lit: both terms when n_dot_l and n_dot_h are not negative", false,
         "float4 k : register(c0);\n"
         "float4 main(float2 p : VPOS) : COLOR { return lit(0.75 - p.x, 0.5 - p.y, k.w); }",
         nullptr, 1e-6f, {{0, 0, {1, 0.75f, 0.0625f, 1}}}, 1},
        {"ldexp with float and int exponents, fractional ones too", false,
         "float4 main(float2 p : VPOS) : COLOR { int e = (int)p.x + 3; float f = p.x - 1;\n"
         "    return float4(ldexp(1.5, e), ldexp(p.x + 3, f), ldexp(2, p.x + 0.5), ldexp(p.x - 1, -2)); }",
         nullptr, 1e-6f, {{0, 0, {12, 1.5f, 2.8284271f, -0.25f}}}, 1},
        {"frexp returns the mantissa in [0.5, 1) and stores the exponent; 0 gives 0 and 0", false,
         "float4 main(float2 p : VPOS) : COLOR { float e, z; float m = frexp(p.x + 10, e);\n"
         "    float n = frexp(p.x - 0.375, z); float e0; float m0 = frexp(p.y, e0); return float4(m, e, n * 10 + z, m0 + e0); }",
         nullptr, 1e-6f, {{0, 0, {0.625f, 4, -8.5f, 0}}, {6, 0, {0.5f, 5, 10.03125f, 0}}}, 2},
        {"COLOR0 goes to the target whatever its place in the struct", false,
         "struct O { float4 c1 : COLOR1; float4 c0 : COLOR0; };\n"
         "O main() { O o; o.c1 = 9; o.c0 = float4(0.25, 0.5, 0.75, 1); return o; }",
         nullptr, 0.0f, {{320, 240, {0.25f, 0.5f, 0.75f, 1}}}, 1},
        {"COLOR1-COLOR3 go nowhere and DEPTH changes nothing", false,
         "struct O { float4 c3 : COLOR3; float4 c2 : COLOR2; float d : DEPTH; float4 c1 : COLOR1; float4 c0 : COLOR0; };\n"
         "O main() { O o; o.c3 = 3; o.c2 = 2; o.d = 2; o.c1 = 1; o.c0 = float4(0.5, 0.25, 0.125, 1); return o; }",
         nullptr, 0.0f, {{320, 240, {0.5f, 0.25f, 0.125f, 1}}}, 1},
        {"an output written piecewise through swizzles keeps each component", false,
         "struct O { float d : DEPTH; float4 c : COLOR0; };\n"
         "O main() { O o; o.c.zx = float2(0.75, 0.25); o.c.y = 0.5; o.c.w = 1; o.d = 0.5; return o; }",
         nullptr, 0.0f, {{320, 240, {0.25f, 0.5f, 0.75f, 1}}}, 1},
        {"out-parameter outputs with a void result work as the struct does", false,
         "void main(float2 p : VPOS, out float4 c : COLOR0, out float d : DEPTH) { d = -1; c = float4(p, 0.5, 1); }",
         nullptr, 0.0f, {{7, 3, {7, 3, 0.5f, 1}}}, 1},
        // ps_3_0 has no integer unit: a / b is trunc(a * rcp(b)) and a % b is
        // a - b * trunc(a * rcp(b)). With a correctly rounded rcp that is exact
        // for divisors 1 to 40 while |a| < 10186169; the first inexact quotient
        // is 41 / 41 = 0, since 41 * rcp(41) = 0.99999994 (see the last row).
        {"int / truncates toward zero for every sign", false,
         "float4 main(float2 p : VPOS) : COLOR { int a = (int)p.x - 7; int b = (int)p.y + 2;\n"
         "    return int4(a, -a, a, -a) / int4(b, b, -b, -b); }",
         nullptr, 0.0f, {{0, 0, {-3, 3, 3, -3}}, {14, 1, {2, -2, -2, 2}}, {7, 0, {0, 0, 0, 0}}}, 3},
        {"int % takes the sign of the dividend", false,
         "float4 main(float2 p : VPOS) : COLOR { int a = (int)p.x - 7; int b = (int)p.y + 2;\n"
         "    return int4(a, -a, a, -a) % int4(b, b, -b, -b); }",
         nullptr, 0.0f, {{0, 0, {-1, 1, -1, 1}}, {14, 1, {1, -1, 1, -1}}, {13, 4, {0, 0, 0, 0}}}, 3},
        {"int /= and %= follow the same rules", false,
         "float4 main(float2 p : VPOS) : COLOR { int2 v = int2((int)p.x - 9, 9 - (int)p.x); int w = (int)p.x - 9;\n"
         "    v /= 2; w %= (int)p.y - 4; return float4(v, w, 1); }",
         nullptr, 0.0f, {{0, 0, {-4, 4, -1, 1}}}, 1},
        {"(int) truncates toward zero; int / int stays integral, int / float does not", false,
         "float4 main(float2 p : VPOS) : COLOR { int a = (int)p.x - 7; int b = 2 + (int)p.y;\n"
         "    return float4((int)(p.x - 2.5), (int)(2.5 - p.x), a / b, a / (float)b); }",
         nullptr, 0.0f, {{0, 0, {-2, 2, -3, -3.5f}}}, 1},
        {"int vectors: arithmetic, abs, min and max per component", false,
         "float4 main(float2 p : VPOS) : COLOR { int3 v = int3((int)p.x - 7, (int)p.y + 2, -3 - (int)p.y);\n"
         "    int3 w = abs(v) + min(v, 0) * 10 + max(v, int3(0, 5, -9)) * 100; return float4(w, v.x * v.y - v.z); }",
         nullptr, 0.0f, {{0, 0, {7 - 70 + 0, 2 + 0 + 500, 3 - 30 - 300, -14 + 3}}}, 1},
        {"int / where trunc(a * rcp(b)) leaves the exact quotient: 41 / 41 is 0", false,
         "float4 main(float2 p : VPOS) : COLOR { int a = (int)p.x + 41; int b = (int)p.y + 41;\n"
         "    return float4(a / b, (a - 1) / (b - 1), (a * 2) / b, a % b); }",
         nullptr, 0.0f, {{0, 0, {0, 1, 1, 41}}}, 1},
        // int is float: ps_3_0 has no integer unit. 4097 * 4097 = 16785409
        // rounds to 16785408 (so % 4 gives 0, not 1), 46341 * 46341 does not
        // wrap to a negative, and uint goes below 0.
        {"int and uint +, - and * are float arithmetic: they round past 2^24 and never wrap", false,
         "float4 main(float2 p : VPOS) : COLOR { int a = (int)p.x + 4097; int b = (int)p.x + 46341; uint u = (uint)p.x;\n"
         "    return float4(a * a - 16785408, b * b > 0 ? 1 : -1, u - 1, (a * a) % 4); }",
         nullptr, 0.0f, {{0, 0, {0, 1, -1, 0}}}, 1},
        {"an int uniform lives in a float constant register", false,
         "uniform int n;\nfloat4 main() : COLOR { return float4(n, n + 1, 0, 1); }", nullptr, 0.0f,
         {{320, 240, {3, 4, 0, 1}}}, 1, "c0 3 0 0 0"},
        {"int and uint uniforms live in float constant registers", false,
         "int n : register(c1);\nuint4 v : register(c2);\n"
         "float4 main() : COLOR { return float4(n, n + 1, v.x, v.w); }",
         nullptr, 0.0f, {{320, 240, {1, 2, 5, 8}}}, 1},
        {"an int array indexed, a switch on an int and int function parameters and results", false,
         "static const int tab[3] = { 5, 6, 7 };\nint twice(int x) { return x * 2; }\n"
         "float4 main(float2 p : VPOS) : COLOR { int i = (int)p.x; int r = 0;\n"
         "    switch (i) { case 1: r = 10; break; default: r = -1; break; }\n"
         "    int a[2] = { 3, 4 }; a[i] *= 5; return float4(tab[i + 1], twice(i + 1), r, a[0] + a[1]); }",
         nullptr, 0.0f, {{0, 0, {6, 2, -1, 19}}, {1, 0, {7, 4, 10, 23}}}, 2},
        // The integer hash of real shaders. Its expected values are computed
        // here in IEEE single precision, each operation rounded, as ps_3_0
        // computes with ints (% as a - b * trunc(a * rcp(b))). A multiply-add
        // may round once (the GL driver fuses some; the platform's mad
        // instruction leaves it open): one unit of `big` is 0.002 in red. With
        // 32-bit ints red is 0.99 and 0.70 at the last two probes, and blue 0.
        {"an integer hash past 2^24 follows float arithmetic", false,
         "float4 main(float2 uv : TEXCOORD0) : COLOR {\n"
         "    int n = int(floor(uv.x * 10.0)) * 57 + 1000;\n"
         "    int big = (n * (n * n * 15731 + 789221) + 1376312589) % 0x7fffffff;\n"
         "    int m = int(floor(uv.x * 10.0)) + 3;\n"
         "    int small = (m * m * 7 + 11) % 97;\n"
         "    int z = (n * 13245253) % n;\n"
         "    return float4(frac(abs(float(big)) / 1073741824.0), float(small) / 97.0, saturate(abs(float(z)) / float(n)), 1.0); }",
         nullptr, 0.0025f, {integer_hash_probe(2), integer_hash_probe(3), integer_hash_probe(6)}, 3},
        // Matrices: p.x = 0 at the probe keeps them run-time values. M has the
        // rows (1 2 3 4) (5 6 7 8) (9 10 11 12) (13 14 15 16).
        {"multi-element matrix swizzles read as vectors", false,
         "float4 main(float2 p : VPOS) : COLOR { float4x4 M = float4x4(p.x + 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);\n"
         "    float3 a = float3(M._m01 + p.y * M._m23, M._23_31); float4 o = 0; o.xy = M._11_22; o.zw = M._m00_m11;\n"
         "    return float4(a, 0) * 100 + o; }",
         nullptr, 0.0f, {{0, 0, {201, 706, 901, 6}}}, 1},
        {"a multi-element matrix swizzle can be written", false,
         "float4 main(float2 p : VPOS) : COLOR { float3x3 W = 0; W._m00_m11_m22 = float3(1, 2, 3) + p.x; W._12_21 = float2(4, 5);\n"
         "    return float4(W[0][0], W[1][1], W[2][2], W[0][1] * 10 + W[1][0]); }",
         nullptr, 0.0f, {{0, 0, {1, 2, 3, 45}}}, 1},
        {"+=, -=, *= and /= on a multi-element matrix swizzle read, operate on and write those elements", false,
         "float4 main(float2 p : VPOS) : COLOR { float2x2 W = float2x2(1, 2, 3, 4) + p.x; float s = p.y + 4;\n"
         "    W._m00_m11 += float2(10, 20); W._m01_m10 -= p.x + 1; W._22_11 *= s; W._21_22 /= float2(2, 8); return float4(W[0], W[1]); }",
         nullptr, 0.0f, {{0, 0, {44, 1, 1, 12}}}, 1},
        {"(float3x3) of a float4x4 is its top-left part; float2x2(float4) fills rows", false,
         "float4 main(float2 p : VPOS) : COLOR { float4x4 M = float4x4(p.x + 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);\n"
         "    float3x3 T = (float3x3)M; float2x2 F = float2x2(float4(p.x + 1, 2, 3, 4));\n"
         "    return float4(T[2], T[0][0]) * 100 + float4(F[0], F[1]); }",
         nullptr, 0.0f, {{0, 0, {901, 1002, 1103, 104}}}, 1},
        {"transpose of a float3x2 is a float2x3", false,
         "float4 main(float2 p : VPOS) : COLOR { float2x3 T = transpose(float3x2(p.x + 1, 2, 3, 4, 5, 6)); return float4(T[0], T[1].z); }",
         nullptr, 0.0f, {{0, 0, {1, 3, 5, 6}}}, 1},
        {"mul in both orders: float2x3 and float3x2", false,
         "float4 main(float2 p : VPOS) : COLOR { float2x3 A = float2x3(p.x + 1, 2, 3, 4, 5, 6); float3x2 B = float3x2(p.x + 1, 2, 3, 4, 5, 6);\n"
         "    return float4(mul(A, float3(1, 1, 1)), mul(B, float2(1, 1)).z * 1000, mul(float2(1, 2), A).z * 100 + mul(float3(1, 1, 1), B).y); }",
         nullptr, 0.0f, {{0, 0, {6, 15, 11000, 1512}}}, 1},
        {"mul in both orders: float4x4 as column and as row", false,
         "float4 main(float2 p : VPOS) : COLOR { float4x4 M = float4x4(p.x + 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);\n"
         "    return mul(M, float4(1, 0, 0, 0)) * 100 + mul(float4(1, 0, 0, 0), M); }",
         nullptr, 0.0f, {{0, 0, {101, 502, 903, 1304}}}, 1},
        {"A * B is element-wise, mul(A, B) the matrix product", false,
         "float4 main(float2 p : VPOS) : COLOR { float2x2 A = float2x2(p.x + 1, 2, 3, 4); float2x2 B = float2x2(5, 6, 7, 8);\n"
         "    float2x2 e = A * B; float2x2 m = mul(A, B); return float4(e[0], e[1]) * 100 + float4(m[0], m[1]); }",
         nullptr, 0.0f, {{0, 0, {519, 1222, 2143, 3250}}}, 1},
        // Loops: rep and loop count to 255 at most, so a loop the compiler
        // cannot count leaves after 255 iterations; [unroll(n)] cuts at n; a
        // known count above 255 is unrolled and runs in full.
        {"while (true), do-while and a for with continue each leave after 255 iterations", false,
         "float4 main(float2 p : VPOS) : COLOR { float n = 0, m = 0, c = 0; while (true) { n += 1; if (n > 1e6 + p.x) break; }\n"
         "    do { m += 1; } while (m < 1000 + p.x); for (float k = 0; k < 1000 + p.x; k++) { c += 1; if (k > -1) continue; c += 100; }\n"
         "    return float4(n, m, c, 1); }",
         nullptr, 0.0f, {{0, 0, {255, 255, 255, 1}}}, 1},
        {"an unknown count of 1000 counts to 255; a known count of 300 runs in full", false,
         "float4 main(float2 p : VPOS) : COLOR { int i; float a = 0, b = 0; for (i = 0; i < 1000 + (int)p.x; i++) a += 1;\n"
         "    for (int j = 0; j < 300; j++) b += 1; return float4(a, b, i, 1); }",
         nullptr, 0.0f, {{0, 0, {255, 300, 255, 1}}}, 1},
        {"[unroll(4)] leaves a loop of 8 at 4; [unroll(300)] lets an unknown count reach 300; [loop] keeps 255", false,
         "float4 main(float2 p : VPOS) : COLOR { int i; [unroll(4)] for (i = 0; i < 8; ++i); float a = 0, b = 0;\n"
         "    [unroll(300)] while (a < 1000 + p.x) a += 1; [loop] for (int j = 0; j < 300; j++) b += 1; return float4(i, a, b, 1); }",
         nullptr, 0.0f, {{0, 0, {4, 300, 255, 1}}}, 1},
        {"nested loops multiply their bounds, braced or not", false,
         "float4 main(float2 p : VPOS) : COLOR { float n = 0, k = 0, j = 0; while (k < 1e6 + p.x) { k += 1;\n"
         "    for (float i = 0; i < 3 + p.y; i++) n += 1; }\n"
         "    for (float a = 0; a < 1e6 + p.x; a++) while (j < 3 * (a + 1) + p.y) j += 1; return float4(n, k, j, 1); }",
         nullptr, 0.0f, {{0, 0, {765, 255, 765, 1}}}, 1},
        // What already held, kept so.
        {"back buffer clamps negatives, values above 1 and +-1e30, and ignores alpha", true,
         "float4 main(float2 p : VPOS) : COLOR { return p.x < 1 ? float4(-0.25, 1.5, 1e30, -1e30) : float4(-1e30, 0.2, 2, 0.3); }",
         nullptr, 1e-6f, {{0, 0, {0, 1, 1, 1}}, {5, 0, {0, 51 / 255.0f, 1, 1}}}, 2},
        {"?: on bool vectors selects per component", false,
         "float4 main(float2 p : VPOS) : COLOR { bool2 c = p.xy > float2(0.5, 0.5); return float4(c ? float2(1, 2) : float2(3, 4), !c ? 5 : 6); }",
         nullptr, 0.0f, {{1, 0, {1, 4, 6, 5}}, {0, 1, {3, 2, 5, 6}}}, 2},
        {"&&, || and ?: evaluate both sides", false,
         "static float n = 0;\nfloat bump() { n += 1; return n; }\n"
         "float4 main(float2 p : VPOS) : COLOR { bool a = p.x >= 0 || bump() > 0; bool b = p.x < 0 && bump() > 0;\n"
         "    float c = p.x >= 0 ? 7 : bump(); return float4(n, a, b, c); }",
         nullptr, 0.0f, {{0, 0, {3, 1, 0, 7}}}, 1},
        {"static globals keep their initialisers and the changes functions make", false,
         "static float g = 2;\nstatic float2 h = float2(1, 3);\nvoid twice() { g *= 2; h.y += 1; }\n"
         "float4 main() : COLOR { twice(); twice(); return float4(g, h, 1); }",
         nullptr, 0.0f, {{320, 240, {8, 1, 5, 1}}}, 1},
        {"the preprocessor: ##, line continuation, #if with defined(), #undef, #error in #if 0", false,
         "#define CAT(a, b) a##b\n#define HALF 0.25 + \\\n    0.25\n"
         "#if defined(CAT) && (2 * 3 + 1 == 7) && !defined(NOPE)\n#define PICK 1\n#else\n#define PICK 0\n#endif\n"
         "#define V 0.1\n#undef V\n#define V 0.75\n#if 0\n#error not here\n#endif\n"
         "float4 main() : COLOR { float CAT(va, lue) = HALF; return float4(value, PICK, V, 1); }",
         nullptr, 0.0f, {{320, 240, {0.5f, 1, 0.75f, 1}}}, 1},
        {"c0 and c223 reach the shader", false,
         "float4 a : register(c0);\nfloat4 b : register(c223);\n"
         "float4 main() : COLOR { return float4(a.x, a.w, b.x, b.w); }",
         nullptr, 0.0f, {{320, 240, {0.5f, 4.0f, 7.0f, 10.0f}}}, 1},
        {"fmod and float % truncate, also on negative operands", false,
         "float4 main(float2 p : VPOS) : COLOR { float x = p.x - 10; return float4(fmod(x, 4), fmod(x, -4), x % 4, 1); }",
         nullptr, 1e-6f, {{3, 0, {-3, -3, -3, 1}}, {13, 0, {3, 3, 3, 1}}}, 2},
        {"a matrix is column-major by default: c1 holds its first column", false,
         "float4x3 m : register(c1);\n"
         "float4 main() : COLOR { return float4(mul(float4(1, 0, 0, 0), m), 1); }",
         nullptr, 0.0f, {{320, 240, {1, 5, 9, 1}}}, 1},
        {"a row_major matrix: c1 holds its first row", false,
         "row_major float4x3 m : register(c1);\n"
         "float4 main() : COLOR { return float4(mul(float4(1, 0, 0, 0), m), 1); }",
         nullptr, 0.0f, {{320, 240, {1, 2, 3, 1}}}, 1},
        // Trigonometry as ps_3_0 computes it: sin and cos through the sincos
        // range reduction, asin, acos, atan and atan2 as the compiler's
        // polynomials (expected values: those formulas in float arithmetic;
        // the amplified rows probe pixels where fusing or reordering the mads
        // moves no value past the tolerance). SV_Position is VPOS; a bare
        // [numthreads] and mul() of a float1 compile.
        {"SV_Position as an input is VPOS: whole pixel numbers", false,
         "float4 main(float4 vpos : SV_Position) : COLOR { return float4(frac(vpos.x), vpos.x / 640.0, frac(vpos.y) + 0.25, 1.0); }",
         nullptr, 1e-6f, {{0, 240, {0, 0, 0.25f, 1}}, {320, 240, {0, 0.5f, 0.25f, 1}}, {639, 240, {0, 639 / 640.0f, 0.25f, 1}}}, 3},
        {"frac(sin(x) * 43758.5453) of large x follows the sincos range reduction", false,
         "float4 main(float2 uv : TEXCOORD0) : COLOR { float x = floor(uv.x * 640.0) * 78.233;\n"
         "    return float4(frac(sin(x) * 43758.5453), sin(x) * 0.5 + 0.5, frac(sin(x * 0.001) * 43758.5453), 1.0); }",
         nullptr, 0.01f, {{389, 240, {0.90796f, 0.486196f, 0.62891f, 1}}, {447, 240, {0.30469f, 0.058318f, 0.88086f, 1}},
                          {522, 240, {0.70044f, 0.469340f, 0.76753f, 1}}}, 3},
        {"asin and acos are the cubic in sqrt(1 - |x|): 20000 * asin(-0.5) rounds to -10473", false,
         "float4 main(float2 p : VPOS) : COLOR { return round(float4(asin(p.x - 0.5), acos(p.x - 0.5), asin(p.x + 0.5), 0) * 20000.0); }",
         nullptr, 0.0f, {{0, 0, {-10473, 41889, 10473, 0}}}, 1},
        {"acos and asin near 1, amplified", false,
         "float4 main(float2 uv : TEXCOORD0) : COLOR { float x = 0.5 + 0.5 * uv.x;\n"
         "    return float4(frac(acos(x) * 2000.0), acos(x) / 1.0471976, frac(asin(x) * 2000.0), 1.0); }",
         nullptr, 2e-3f, {{100, 240, {0.72107f, 0.910870f, 0.87170f, 1}}, {320, 240, {0.33203f, 0.689618f, 0.26074f, 1}},
                          {550, 240, {0.35736f, 0.359224f, 0.23560f, 1}}}, 3},
        {"acos and asin just outside [-1, 1] stay finite (rsq takes |src|)", false,
         "float4 main(float2 uv : TEXCOORD0) : COLOR { float x = 1.0 + floor(uv.x * 10.0) * 0.01;\n"
         "    return float4(acos(x) + 0.25, asin(x) * 0.5, acos(-x) / 4.0, 1.0); }",
         nullptr, 1e-5f, {{32, 240, {0.25f, 0.785398f, 0.785398f, 1}}, {96, 240, {0.391295f, 0.714751f, 0.750074f, 1}},
                          {608, 240, {0.671050f, 0.574873f, 0.680136f, 1}}}, 3},
        {"atan2(-0, -1) is pi: the sign of a zero y is not looked at", false,
         "float4 main(float2 p : VPOS) : COLOR { return float4(atan2(-p.x, p.x - 1), atan2(p.x, p.x - 1), atan2(p.y - 1, p.x - 1), 1); }",
         nullptr, 1e-6f, {{0, 0, {3.1415927f, 3.1415927f, -2.3561831f, 1}}}, 1},
        {"atan2 and atan around the circle, amplified", false,
         "float4 main(float2 uv : TEXCOORD0) : COLOR { float a = uv.x * 6.2831853 - 3.1415926; float2 p = float2(cos(a), sin(a)) * 0.7;\n"
         "    return float4(frac(atan2(p.y, p.x) * 1000.0), atan2(p.y, p.x) / 6.2831853 + 0.5, frac(atan(p.y / p.x) * 1000.0), 1.0); }",
         nullptr, 2e-3f, {{100, 240, {0.07471f, 0.157033f, 0.66748f, 1}}, {500, 240, {0.04663f, 0.782030f, 0.45398f, 1}},
                          {600, 240, {0.79126f, 0.938280f, 0.19852f, 1}}}, 3},
        {"a user function and a struct member named asin keep their meaning", false,
         "struct S { float asin; };\nfloat asin(float2 v) { return v.x + v.y; }\n"
         "float4 main(float2 p : VPOS) : COLOR { S s; s.asin = p.x + 3; return float4(s.asin, asin(float2(p.x, 2)), round(asin(p.x - 0.5) * 20000), 1); }",
         nullptr, 0.0f, {{0, 0, {3, 2, -10473, 1}}}, 1},
        {"a bare [numthreads] before the entry point is ignored", false,
         "    [numthreads]\nfloat4 main() : COLOR { return float4(1, 2, 3, 4); }", nullptr, 0.0f,
         {{320, 240, {1, 2, 3, 4}}}, 1},
        {"mul() of a float1 and a matrix takes the matrix's first row, of a matrix and a float1 its first column", false,
         "float4 main(float2 p : VPOS) : COLOR { float1 v = float1(p.x + 2.0);\n"
         "    float4x4 m = float4x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) + p.y;\n"
         "    return mul(v, m) + mul(m, v) * 100; }",
         nullptr, 0.0f, {{0, 0, {2 + 200, 4 + 1000, 6 + 1800, 8 + 2600}}}, 1},

        {"a row's own constant and texture reach the shader at their registers", false,
         "float4 k : register(c4);\nsampler2D t : register(s1);\n"
         "float4 main() : COLOR { return k + tex2D(t, float2(0.5, 0.5)) * 10; }",
         nullptr, 0.0f, {{320, 240, {21, 32, 43, 54}}}, 1, "c4 1 2 3 4; s1 2 3 4 5"},

        // Uniforms of every type, registers as the platform allocates them,
        // and initial values (docs/platform-rules.md). c0 holds (0.5, 2, 3, 4)
        // and c1-c3 1 to 12 unless a row sets its own.
        {"a uniform bool read as an if condition reads false whatever its initialiser: a b-register nothing sets", false,
         "float4 pv_time : register(c0);\nuniform bool use_red = true;\n"
         "float4 main(float2 uv : TEXCOORD0) : COLOR { if (use_red) return float4(1.0, 0.0, 0.0, 1.0);\n"
         "    return float4(0.0, uv.x, 1.0, 1.0) * saturate(pv_time.x + 1.0); }",
         nullptr, 1e-6f, {{0, 0, {0, 0.5f / 640, 1, 1}}, {639, 479, {0, 639.5f / 640, 1, 1}}}, 2},
        {"a bool read as a value is its c-register, true where it is not 0", false,
         "bool on;\nbool off;\nfloat4 main() : COLOR { return float4(on ? 1 : 2, off ? 3 : 4, on && !off, 1); }",
         nullptr, 0.0f, {{320, 240, {1, 4, 1, 1}}}, 1, "c0 -2 0 0 0; c1 0 5 5 5"},
        {"a uniform nothing sets reads 0 whatever its initialiser", false,
         "float4 w = float4(1, 2, 3, 4);\nfloat4 main() : COLOR { return w; }",
         nullptr, 0.0f, {{320, 240, {0, 0, 0, 0}}}, 1, "c0 0 0 0 0"},
        {"a struct takes consecutive registers, a register for each member", false,
         "struct S { float a; float2 b; float2x2 m; };\nS s;\nfloat4 main() : COLOR { return float4(s.a, s.b, s.m[1][0] * 10 + s.m[1][1]); }",
         nullptr, 0.0f, {{320, 240, {1, 5, 6, 36}}}, 1, "c0 1 0 0 0; c1 5 6 0 0; c2 7 3 0 0; c3 8 6 0 0"},
        {"a cbuffer member is a constant register like a global", false,
         "cbuffer cb { float4 v; };\nfloat4 main() : COLOR { return v; }",
         nullptr, 0.0f, {{320, 240, {1, 2, 3, 4}}}, 1, "c0 1 2 3 4"},
        {"a cbuffer member's initial value stays in the constant table", false,
         "cbuffer cb { float4 v = {5, 6, 7, 8}; };\nfloat4 main() : COLOR { return v; }",
         nullptr, 0.0f, {{320, 240, {1, 2, 3, 4}}}, 1, "c0 1 2 3 4"},
        {"only the used column of a column-major float4x2 takes a register: a is c0, b is c1", false,
         "float4x2 a;\nfloat4 b;\nfloat4 main() : COLOR { return float4(a[0].x, a[1].x, a[2].x, a[3].x) + b; }",
         nullptr, 0.0f, {{320, 240, {11, 22, 33, 44}}}, 1, "c0 1 2 3 4; c1 10 20 30 40"},
        {"#pragma pack_matrix changes the packing of the declarations after it", false,
         "float2x2 a;\n#pragma pack_matrix(row_major)\nfloat2x2 b;\nfloat4 main() : COLOR { return float4(a[0], b[0]); }",
         nullptr, 0.0f, {{320, 240, {1, 3, 5, 6}}}, 1, "c0 1 2 0 0; c1 3 4 0 0; c2 5 6 0 0; c3 7 8 0 0"},
        {"a const global without a value is a uniform, not 0", false,
         "const float4 k;\nfloat4 main() : COLOR { return k; }",
         nullptr, 0.0f, {{320, 240, {1, 2, 3, 4}}}, 1, "c0 1 2 3 4"},
        {"a sampler array: s[1] is sampler register 1", false,
         "sampler s[2];\nfloat4 main() : COLOR { return tex2D(s[1], float2(0.5, 0.5)); }",
         nullptr, 0.0f, {{320, 240, {2, 3, 4, 5}}}, 1, "s0 1 1 1 1; s1 2 3 4 5"},
        {"three samplers, two of them arrays, read in another order than declared", false,
         "sampler one;\nsampler two[2];\nsampler three[3];\n"
         "float4 main() : COLOR { return 100 * tex2D(three[2], float2(0.5, 0.5)) + 10 * tex2D(two[0], float2(0.5, 0.5))\n"
         "    + tex2D(one, float2(0.5, 0.5)); }",
         nullptr, 0.0f, {{320, 240, {243, 243, 243, 243}}}, 1,
         "s0 0 0 0 0; s1 1 1 1 1; s2 2 2 2 2; s3 3 3 3 3; s4 4 4 4 4; s5 5 5 5 5"},
        {"a static struct without an initializer is all zeros", false,
         "static struct { float4 x; float3 y; } s;\nfloat4 main() : COLOR { return s.x + float4(1, 2, 3, 4) + s.y.xyzx; }",
         nullptr, 0.0f, {{320, 240, {1, 2, 3, 4}}}, 1},
        {"a static local without an initializer starts at 0 and keeps its value between calls", false,
         "float next() { static float n; n += 1; return n; }\n"
         "float4 main() : COLOR { float a = next(); float b = next(); return float4(a, b, 0, 1); }",
         nullptr, 0.0f, {{320, 240, {1, 2, 0, 1}}}, 1},
        {"nested brace initializers fill the components in order", false,
         "float4 main(float2 p : VPOS) : COLOR { float4 v = {p.x + 1, {2, 3}, 4}; return v; }",
         nullptr, 0.0f, {{0, 0, {1, 2, 3, 4}}}, 1},
        {"a brace list fills a struct's, an array's and a nested aggregate's components in order", false,
         "struct pair { float2 a; float3 b; };\n"
         "struct inner { float x; float2 y; };\n"
         "struct outer { inner i[2]; float4 w; float2x2 m; };\n"
         "struct held { float a[3]; float b; };\n"
         "static const outer g = {1, float2(2, 3), 4, 5, 6, float4(7, 8, 9, 10), 11, 12, 13, 14};\n"
         "float4 k : register(c4);\n"
         "float4 main(float2 p : VPOS) : COLOR { pair q = {1, 2, 3, 4, 5};\n"
         "    float3 v = k.xyz; float2x2 m = {k.x, 2, 3, 4};\n"
         "    pair r[2] = {k.x, v, k.w, 6, 7, 8, 9, 10}; held w = {m};\n"
         "    return p.x < 1 ? float4(q.a, q.b.yz) : p.x < 2 ? float4(g.i[1].y, g.m[1])\n"
         "        : float4(r[0].b.z, r[1].a.x, w.a[2], w.b); }",
         nullptr, 0.0f, {{0, 0, {1, 2, 4, 5}}, {1, 0, {5, 6, 13, 14}}, {2, 0, {4, 6, 3, 4}}}, 3, "c4 1 2 3 4"},
        {"a cast between aggregates of as many components copies them in order; (int[3]) truncates", false,
         "struct s4 { float3 a; float b; };\n"
         "struct two { float2 a; float2 b; };\n"
         "float4 main(float2 p : VPOS) : COLOR { float f[4] = {1, 2, 3, 4}; s4 v = (s4)f;\n"
         "    two t; t = (two)v; float3 u = {5.5, 6.7, -7.5}; int b[3] = (int[3])u;\n"
         "    float2x2 m = {5, 6, 7, 8}; float g[4] = (float[4])m;\n"
         "    return p.x < 1 ? float4(v.a, v.b) : p.x < 2 ? float4(t.b, t.a) : float4(b[0], b[1], b[2], g[3]); }",
         nullptr, 0.0f, {{0, 0, {1, 2, 3, 4}}, {1, 0, {3, 4, 1, 2}}, {2, 0, {5, 6, -7, 8}}}, 3},

        // Spellings the platform's compiler takes (spelling_rules.cpp, declaration_spellings.cpp). At the
        // first probe each row draws the plain case, at the next its variants.
        {"float1, int1 and 1x1 are scalars, an Nx1 matrix a vector", false,
         "float4 main(float2 p : VPOS) : COLOR { float1 x = 1; float4x1 m = float4x1(1, 2, 3, 4); float1x1 k = 2;\n"
         "    int1 i = 3; int3x1 j = {4, 5, 6};\n"
         "    return p.x < 1 ? x + float4(1, 2, 3, 4) : m[2] + k * i + j[2] + max(x, float4(0, 1, 2, 3)); }",
         nullptr, 0.0f, {{0, 0, {2, 3, 4, 5}}, {1, 0, {16, 16, 17, 18}}}, 2},
        {"a 1xN matrix is one row: m[0] is the row, its swizzles and mul() read it", false,
         "float4 main(float2 p : VPOS) : COLOR { float1x4 m = float1x4(1, 2, 3, 4); int1x3 k = {5, 6, 7};\n"
         "    float4x2 w = {1, 0, 0, 1, 1, 0, 0, 1};\n"
         "    return p.x < 1 ? m[0] : float4(m._m01_m03, m._14, k[0][2]) + mul(2.0, m) + float4(mul(m, w), mul(m, m), 0); }",
         nullptr, 0.0f, {{0, 0, {1, 2, 3, 4}}, {1, 0, {8, 14, 40, 15}}}, 2},
        {"register(c[1 + 1]) is c2, register(c0[true]) c1", false,
         "float4 a : register(c[1 + 1]);\nfloat4 b : register(c0[true]);\n"
         "float4 main(float2 p : VPOS) : COLOR { return p.x < 1 ? a : b; }",
         nullptr, 0.0f, {{0, 0, {1, 2, 3, 4}}, {1, 0, {10, 20, 30, 40}}}, 2, "c1 10 20 30 40; c2 1 2 3 4"},
        {"a state block after a declaration is ignored", false,
         "float k : register(c1) {};\nfloat4 main(float2 p : VPOS) : COLOR { return p.x < 1 ? float4(1, 2, 3, 4) : k; }",
         nullptr, 0.0f, {{0, 0, {1, 2, 3, 4}}, {1, 0, {1, 1, 1, 1}}}, 2},
        {"String with escapes, export, unsigned int, the l and lu suffixes, precise and single as names, precise as a qualifier",
         false,
         "String label = \"te\\\"xt\\\\\";\nexport float f() { return 1; }\n"
         "float4 main(float2 p : VPOS) : COLOR { float4 precise = float4(1, 2, 3, 4); unsigned int u = 3lu;\n"
         "    float single = 2; precise float twice = single;\n"
         "    return p.x < 1 ? precise : float4(f(), u, 3l, 0x4L) * twice; }",
         nullptr, 0.0f, {{0, 0, {1, 2, 3, 4}}, {1, 0, {2, 6, 6, 8}}}, 2},
        {"a typedef named like a type means its type", false,
         "typedef float4 float3;\nfloat4 main() : COLOR { float3 v = float3(1, 2, 3, 4); return v; }",
         nullptr, 0.0f, {{320, 240, {1, 2, 3, 4}}}, 1},
        {"a derived struct has its bases' members first, in registers too", false,
         "struct base { float4 x; };\nstruct derived : base { float4 y; };\nstruct last : derived { float4 z; };\n"
         "derived v;\nlast w : register(c4);\n"
         "float4 main(float2 p : VPOS) : COLOR { return p.x < 1 ? v.x + v.y : w.x + w.y * 10 + w.z * 100; }",
         nullptr, 0.0f, {{0, 0, {11, 22, 33, 44}}, {1, 0, {321, 432, 543, 654}}}, 2,
         "c0 1 2 3 4; c1 10 20 30 40; c4 1 2 3 4; c5 2 3 4 5; c6 3 4 5 6"},
        // Constructs the platform's compiler takes that glslang or SPIRV-Cross did not.
        {"a run-time index into a uniform vector and into its swizzle", false,
         "float4 a;\nfloat i;\nfloat4 main() : COLOR { return float4(a.wzyx[i], a[i], 0, 1); }",
         nullptr, 0.0f, {{320, 240, {3, 2, 0, 1}}}, 1, "c0 1 2 3 4; c1 1 0 0 0"},
        {"float run-time indices into a uniform array, a uniform matrix and a matrix built in place", false,
         "float a[3];\nfloat i;\nfloat2x2 m;\n"
         "float4 main() : COLOR { return float4(a[i], m[i].y, float2x2(5, 6, 7, 8)[i][i - 1], a[i + 1].x); }",
         nullptr, 0.0f, {{320, 240, {20, 4, 7, 30}}}, 1,
         "c0 10 0 0 0; c1 20 0 0 0; c2 30 0 0 0; c3 1 0 0 0; c4 1 2 0 0; c5 3 4 0 0"},
        {"a uniform array copied whole, as an InputPatch and as an argument", false,
         "float d[2];\nfloat sum(float v[2]) { return v[0] + v[1]; }\n"
         "float4 main() : COLOR { float e[2] = d; InputPatch<float, 2> p = d; return float4(e[0], e[1], p[0], sum(d)); }",
         nullptr, 0.0f, {{320, 240, {7, 9, 7, 16}}}, 1, "c0 7 0 0 0; c1 9 0 0 0"},
        {"transpose and determinant of a scalar are the scalar; any and all of a scalar test it", false,
         "float4 c;\nfloat4 main() : COLOR { return float4(transpose(5), determinant(c.y), any(c.x), all(0)); }",
         nullptr, 0.0f, {{320, 240, {5, 2, 1, 0}}}, 1},
        {"intrinsics on arguments of different sizes take the smaller", false,
         "float4 c;\nfloat4 main(float2 p : VPOS) : COLOR {\n"
         "    if (p.x == 0) return float4(max(c.xy, c.zyx), clamp(c.xyz, 1, c.yw));\n"
         "    if (p.x == 1) return float4(lerp(c.xyz, c.wz, 0.5), step(c.xyz, c.yx));\n"
         "    return float4(ldexp(c.xyz, c.xy), smoothstep(c.xy, c.www, c.zyx)); }",
         nullptr, 1e-4f, {{0, 0, {3, 2, 1, 2}}, {1, 0, {2.25f, 2.5f, 1, 0}}, {2, 0, {0.70710678f, 8, 0.8017493f, 0}}},
         3},
        {"intrinsics on matrices of different shapes work on the smallest rows and columns", false,
         "float4 c;\nfloat4 main(float2 p : VPOS) : COLOR {\n"
         "    float2x3 a = {1, 2, 3, 4, 5, 6};\n    float3x2 b = {6, 5, 4, 3, 2, 1};\n"
         "    float3x3 m = {c.x, 2, 3, 4, 5, 6, 7, 8, 9};\n    float2x2 s = {0.5, 2.5, 3.5, 10};\n"
         "    if (p.x == 0) return float4(max(a, b));\n    if (p.x == 1) return float4(clamp(m, s, b));\n"
         "    return float4(min(m, s)); }",
         nullptr, 1e-5f, {{0, 0, {6, 5, 4, 5}}, {1, 0, {1, 2.5f, 4, 3}}, {2, 0, {0.5f, 2, 3.5f, 5}}}, 3,
         "c0 1 2 3 4"},
        {"half and int matrices of different shapes; int with float computes in float", false,
         "float4 main(float2 p : VPOS) : COLOR {\n"
         "    float2x3 a = {1, 2, 3, 4, 5, 6};\n    float3x2 b = {6, 5, 4, 3, 2, 1};\n"
         "    half2x3 h = {1, 2, 3, 4, 5, 6};\n    int3x2 i = {2, 3, 4, 5, 6, 7};\n    int2x2 k = {5, 1, 1, 9};\n"
         "    if (p.x == 0) return float4(lerp(h, b, 0.5));\n    if (p.x == 1) return float4(max(i, a));\n"
         "    return float4(min(i, k)); }",
         nullptr, 1e-5f, {{0, 0, {3.5f, 3.5f, 4, 4}}, {1, 0, {2, 3, 4, 5}}, {2, 0, {2, 1, 1, 5}}}, 3},
        {"a scalar beside matrices is spread to the smallest shape; one matrix and a scalar keep its shape", false,
         "float4 c;\nfloat4 main(float2 p : VPOS) : COLOR {\n"
         "    float2x3 a = {1, 2, 3, 4, 5, 6};\n    float3x3 m = {c.x, 2, 3, 4, 5, 6, 7, 8, 9};\n"
         "    float2x2 s = {0.5, 2.5, 3.5, 10};\n"
         "    if (p.x == 0) return float4(smoothstep(0, m, s));\n"
         "    float2x3 r = max(a, 3);\n    return float4(r[0].x, r[1]); }",
         nullptr, 1e-5f, {{0, 0, {0.5f, 1, 0.95703125f, 1}}, {1, 0, {3, 4, 5, 6}}}, 2, "c0 1 2 3 4"},
        {"pow and refract on arguments of different sizes take the smaller", false,
         "float4 c;\nfloat4 main() : COLOR { return float4(pow(c.yz, c.xyz), refract(c.xyz, c.xy, 0.5)); }",
         nullptr, 1e-4f, {{320, 240, {1.4142135f, 9, -1.959847f, -7.839390f}}}, 1},
        {"static initializers that call functions and read other statics; a size from a static const", false,
         "float half_of_one() { return 0.5; }\nfloat other() { return half_of_one() * 4; }\n"
         "static float a = half_of_one() + 0.25;\nstatic float b = a * 2 + other();\nstatic const int N = 3;\n"
         "float4 main() : COLOR { float l[N] = {1, 2, 3}; return float4(a, b, l[N - 1], 1); }",
         nullptr, 0.0f, {{320, 240, {0.75f, 3.5f, 3, 1}}}, 1},
        {"a Texture2D sampled with Sample() reads its sampler's texture", false,
         "Texture2D t;\nsampler s;\nfloat4 main() : COLOR { return t.Sample(s, float2(0.5, 0.5)); }",
         nullptr, 0.0f, {{320, 240, {1, 2, 3, 4}}}, 1, "s0 1 2 3 4"},
        {"SampleLevel and SampleGrad on the sampler state's register", false,
         "Texture2D t;\nSamplerState s : register(s1);\n"
         "float4 main() : COLOR { return t.SampleLevel(s, 0.5, 0) + t.SampleGrad(s, 0.5, 0, 0); }",
         nullptr, 0.0f, {{320, 240, {2, 4, 6, 8}}}, 1, "s1 1 2 3 4"},
        {"a cast on the left of an assignment truncates the value it stores", false,
         "float4 c;\nfloat4 main() : COLOR {\n    float4 p = 0, q = 0;\n    (int4)p = float4(2.5, -3.7, 1.2, 0.9);\n"
         "    (int4)q = c * 1.5 + 0.25 ; return p * 10 + q; }",
         nullptr, 0.0f, {{320, 240, {21, -27, 14, 6}}}, 1},
        {"a bare name as an if's condition, no braces: the parenthesis is the condition, not a cast", false,
         "float4 v;\nfloat4 main() : COLOR {\n    bool b = v.x > 0.5, c = v.y > 0.5; float x = 1, y = 3, z = 5;\n"
         "    if (b) x = y;\n    if (c) y = z; else z = x + 10;\n    return float4(x, y, z, 0); }",
         nullptr, 0.0f, {{320, 240, {3, 3, 13, 0}}}, 1, "c0 1 0 0 0"},
        {"a switch on an int as a loop's body or an if's branch, without braces", false,
         "float4 v;\nfloat4 main() : COLOR {\n    float4 c = 0;\n    for (int i = 0; i < 4; i++)\n"
         "        switch (i) { case 2: c += 10; break; default: c += 1; break; }\n"
         "    [loop] for (int j = 0; j < 3; j++)\n        for (int k = 0; k < 2; k++)\n"
         "            switch (j + k) { case 3: c.y += 100; break; default: c.y += 1; break; }\n"
         "    if (v.x > 0.5)\n        switch ((int)v.y) { case 1: c.z = 7; break; }\n    else\n"
         "        switch ((int)v.y) { case 0: c.z = 9; break; }\n    return c; }",
         nullptr, 0.0f, {{320, 240, {13, 118, 9, 13}}}, 1, "c0 0 0 0 0"},
        {"casts as out and inout arguments, and a cast written to with code after it, truncate", false,
         "void set(out float4 o) { o = float4(2.5, -3.7, 1.2, 0.9); }\n"
         "void bump(inout float4 o) { o += 0.5; }\n"
         "float4 twice(out float2 o, float k) { o = float2(k, -k); return k * 2; }\n"
         "float4 main() : COLOR {\n    float4 p = 0, q = float4(1.7, 2.2, -0.6, 0); float2 r = 0; float k = 0;\n"
         "    set((int4)p); bump((int4)q); float4 t = twice((int2)r, 1.5); (int)k = 0.75; return p * 100 + q * 10 "
         "+ float4(r, t.xy) + k; }",
         nullptr, 0.0f, {{320, 240, {211, -281, 103, 3}}}, 1},
        {"overloads that differ by half against float are two functions; each call takes its exact match", false,
         "float f(float4 x) { return 1; }\nfloat f(half4 x) { return 2; }\n"
         "float4 main() : sv_target { half4 h = 0; float4 v = 0; "
         "return float4(f(v), f(h), f(float4(1, 2, 3, 4)), f(half4(1, 2, 3, 4))); }",
         nullptr, 0.0f, {{320, 240, {1, 2, 1, 2}}}, 1},
        {"half overloads of several parameters, of matrices and of min16float, after a prototype", false,
         "float4 k;\n"
         "float g(float a, half b) { return 1; }\nfloat g(half a, float b) { return 2; }\n"
         "float g(half a, half b) { return 3; }\nfloat g(float a, float b) { return 4; }\n"
         "float2 shade(half2x2 m) { return m[1]; }\nfloat2 shade(float2x2 m) { return -m[0]; }\n"
         "float fn(min16float x);\nfloat fn(float x) { return x; }\nfloat fn(min16float x) { return x * 10; }\n"
         "float4 main() : COLOR {\n"
         "    half a = k.x; float b = k.y; half2x2 hm = {k.x, k.y, k.z, k.w}; float2x2 fm = {k.x, k.y, k.z, k.w};\n"
         "    return float4(g(a, b) * 10 + g(b, a) + g(a, a) * 100 + g(b, b) * 1000, shade(hm).x + shade(fm).y,\n"
         "                  fn((min16float)b) + fn(b), g(hm[0].x, b * 2)); }",
         nullptr, 0.0f, {{320, 240, {4321, 1, 22, 2}}}, 1, "c0 1 2 3 4"},
        {"a call on literals of a function named like an intrinsic calls the shader's function", false,
         "float2 max(float2 a, float2 b) { return a + b; }\n"
         "float4 main() : COLOR { return float4(max(0.1, 0.2), max(float2(0.1, 0.2), float2(0.3, 0.4))); }",
         nullptr, 1e-6f, {{320, 240, {0.3f, 0.3f, 0.4f, 0.6f}}}, 1},
        {"a constant index out of range in code that never runs is no error", false,
         "float4 main() : sv_target\n{\n    float4 arr[2] = {float4(1, 2, 3, 4), float4(5, 6, 7, 8)};\n"
         "    if (false)\n        return arr[100];\n    return arr[1];\n}",
         nullptr, 0.0f, {{320, 240, {5, 6, 7, 8}}}, 1},
        {"out-of-range indices never run after a constant condition, a return, a break and in loops of count 0", false,
         "float4 k;\nstatic const int N = 9;\nfloat4 never(float4 v) { return v[N]; }\n"
         "float4 main() : COLOR {\n    float4 arr[2] = {k, k + 1};\n    float4x4 m = (float4x4)0;\n"
         "    if (0) arr[0] = arr[100];\n"
         "    if (!true || 2 < 1 || N > 10) arr[0] += m[7] + never(k);\n    else arr[0] += arr[1];\n"
         "    for (int i = 0; i < 0; i++) arr[0] += arr[-1];\n    while (false) arr[0] += k[4];\n"
         "    for (int j = 0; j < 3; j++) { arr[1] += 1; if (k.x > 0) break; continue; arr[1] = arr[2]; }\n"
         "    arr[0] += true ? arr[1] : arr[N];\n    return arr[0] * 0.5 + arr[1];\n    return arr[5];\n}",
         nullptr, 0.0f, {{320, 240, {6, 8.5f, 11, 13.5f}}}, 1, "c0 1 2 3 4"},
    };
    // clang-format on

    Ref<IDirect3DTexture9> texture;
    Ref<IDirect3DSurface9> float_target, back_buffer;
    make_float_target(640, 480, texture.out(), float_target.out());
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back_buffer.out()), D3D_OK);
    // The registers every row sees; a row's own are put back from here after its draw.
    float constants[224][4] = {};
    const float c0[4] = {0.5f, 2.0f, 3.0f, 4.0f}, c223[4] = {7.0f, 8.0f, 9.0f, 10.0f};
    const float c1_to_c3[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    memcpy(constants[0], c0, sizeof c0);
    memcpy(constants[1], c1_to_c3, sizeof c1_to_c3);
    memcpy(constants[223], c223, sizeof c223);
    ASSERT_EQ(device_->SetPixelShaderConstantF(0, constants[0], 224), D3D_OK);

    for (const Row &row : kRows) {
        std::vector<RowRegister> registers;
        if (row.registers && !parse_row_registers(row.registers, &registers)) {
            ADD_FAILURE() << row.name << ": cannot read the registers \"" << row.registers << "\"";
            continue;
        }
        Ref<IDirect3DPixelShader9> shader(row.hlsl ? hlsl_shader(row.hlsl) : NULL);
        if (row.hlsl && !shader) {
            ADD_FAILURE() << row.name << ": no shader";
            continue;
        }
        std::vector<Ref<IDirect3DTexture9>> textures(registers.size());
        for (size_t i = 0; i < registers.size(); i++) {
            const RowRegister &r = registers[i];
            if (r.file == 'c') {
                EXPECT_EQ(device_->SetPixelShaderConstantF(r.index, r.value, 1), D3D_OK) << row.name;
                continue;
            }
            *textures[i].out() = float_texture(1, 1, r.value);
            EXPECT_EQ(device_->SetTexture(r.index, textures[i].get()), D3D_OK) << row.name;
            // Point filtering, the device's default, said here since the rows rely on it.
            device_->SetSamplerState(r.index, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            device_->SetSamplerState(r.index, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        }
        LayerImage image = draw_quad(row.back_buffer ? back_buffer.get() : float_target.get(), shader.get(),
                                     row.quad ? row.quad : kScreenQuad);
        expect_probes(row.name, image, row.probes, row.probe_count, row.tolerance);
        device_->SetPixelShader(NULL);
        for (const RowRegister &r : registers) {
            if (r.file == 'c')
                device_->SetPixelShaderConstantF(r.index, constants[r.index], 1);
            else
                device_->SetTexture(r.index, NULL);
        }
    }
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
        {0, 0, {1, 0, 0, 1}},   {639, 119, {1, 0, 0, 1}}, {0, 120, {0, 1, 0, 1}},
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
            const Probe probes[] = {{200, 300, {0.25f, 0.5f, 9 / 16.0f, 1}}, {639, 479, {0.75f, 0.75f, 15 / 16.0f, 1}}};
            expect_probes("plain tex2D", expected, probes, 2, 0.0f);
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
        Probe probes[3];
        int probe_count;
    };
    // clang-format off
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
        expect_probes(row.name, image, row.probes, row.probe_count, 1e-6f);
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
        const Probe probes[] = {{row.x, row.y, {1, 1, 1, 1}}, {0, 0, {0, 0, 0, 0}}, {400, 400, {0, 0, 0, 0}}};
        expect_probes(row.name, image, probes, 3, 0);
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
