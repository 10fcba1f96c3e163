/* The compiler's translation rules, one row per case: an HLSL file (with the
   files it includes), the entry point, and either lines the translation must
   contain (its register, sampler and input maps and the GLSL) or the exact
   first message line of the failure. */
#include "shader_files.h"

#include <d3dx9.h>
#include <layer_test.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Row {
    const char *name;
    const char *source;  // main.fx, then "//-- file NAME" sections; NULL: no file at all
    const char *entry;
    const char *profile;
    HRESULT hr;
    const char *expect;  // success: lines that must appear; failure: the first message line
    const char *absent;  // success: text that must not appear, or NULL
};

// clang-format off
const Row kRows[] = {
    // The c-register file.
    {"explicit registers", R"(float4 a : register(c5);
float4 b : register(c1);
float4 ps_main() : COLOR { return a + b; }
)", "ps_main", "ps_3_0", S_OK, "constants layer_c[6]\n// c1 b\n// c5 a\nlayer_c[5] + layer_c[1]", NULL},
    {"unannotated globals get whole registers in declaration order", R"(float a;
float2 b;
float c;
float4 ps_main() : COLOR { return float4(a, b, c); }
)", "ps_main", "ps_3_0", S_OK, "// c0 a\n// c1 b\n// c2 c\nlayer_c[0].x, layer_c[1].xy, layer_c[2].x", NULL},
    {"unannotated globals fill the registers the explicit ones leave", R"(float4 first;
float4 fixed0 : register(c0);
float4x4 m;
float4 fixed2 : register(c2);
float4 last;
float4 ps_main() : COLOR { return first + fixed0 + m[0] + fixed2 + last; }
)", "ps_main", "ps_3_0", S_OK, "// c0 fixed0\n// c1 first\n// c2 fixed2\n// c3-c6 m\n// c7 last\nconstants layer_c[8]", NULL},
    {"unused globals get no register", R"(float4 unused_before;
float4 used;
int unused_int;
bool unused_bool;
float4 ps_main() : COLOR { return used; }
)", "ps_main", "ps_3_0", S_OK, "// c0 used\nconstants layer_c[1]", "unused"},
    {"an unused explicit register stays taken", R"(float4 reserved : register(c0);
float4 used;
float4 ps_main() : COLOR { return used; }
)", "ps_main", "ps_3_0", S_OK, "// c1 used\nuniform vec4 layer_c[2];", "reserved"},
    {"two globals on one register", R"(float4 a : register(c2);
float4x4 m : register(c0);
float4 ps_main() : COLOR { return a + m[0]; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(2,10): error: 'm' : register c0-c3 overlaps 'a'", NULL},
    {"register past c223", R"(float4 a;
float4 far : register(c224);
float4 ps_main() : COLOR { return a + far; }
)", "ps_main", "ps_3_0", E_FAIL,
     "main.fx(2,8): error: 'far' : register c224 is out of range: ps_3_0 has c0-c223", NULL},
    {"matrix running past c223", R"(float4x4 m : register(c222);
float4 ps_main() : COLOR { return m[0]; }
)", "ps_main", "ps_3_0", E_FAIL,
     "main.fx(1,10): error: 'm' : register c222-c225 is out of range: ps_3_0 has c0-c223", NULL},
    {"matrices column-major by default: one register per column", R"(float4x3 m;
float4 ps_main(float4 v : TEXCOORD0) : COLOR { return float4(mul(v, m), 1); }
)", "ps_main", "ps_3_0", S_OK, "// c0-c2 m\n", NULL},
    {"row_major matrices: one register per row", R"(row_major float4x3 m;
float4 ps_main(float4 v : TEXCOORD0) : COLOR { return float4(mul(v, m), 1); }
)", "ps_main", "ps_3_0", S_OK, "// c0-c3 m\n", NULL},
    {"#pragma pack_matrix(row_major) changes the default", R"(#pragma pack_matrix(row_major)
float4x3 r;
column_major float4x3 c;
float4 ps_main(float4 v : TEXCOORD0) : COLOR { return float4(mul(v, r) + mul(v, c), 1); }
)", "ps_main", "ps_3_0", S_OK, "// c0-c3 r\n// c4-c6 c", NULL},
    {"arrays take one register per element", R"(float4 colours[3];
float weights[2];
float4 ps_main() : COLOR { return colours[2] * weights[1]; }
)", "ps_main", "ps_3_0", S_OK, "// c0-c2 colours\n// c3-c4 weights\nlayer_c[2] * layer_c[4].x", NULL},
    {"int and uint globals take float c-registers", R"(float4 a;
int count;
uniform uint k;
float4 ps_main() : COLOR { return a * count + k; }
)", "ps_main", "ps_3_0", S_OK, "// c0 a\n// c1 count\n// c2 k\n(layer_c[0] * layer_c[1].x) + vec4(layer_c[2].x)", NULL},
    {"a bool read as a value is a float c-register, true where it is not 0", R"(bool on;
float4 ps_main() : COLOR { return on ? 1 : 0; }
)", "ps_main", "ps_3_0", S_OK, "// c0 on\nlayer_c[0].x != 0.0", NULL},

    // Samplers.
    {"samplers: explicit units, unannotated ones fill the free units in order", R"(sampler2D a;
sampler2D b : register(s0);
sampler2D unused;
sampler2D c;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(a, uv) + tex2D(b, uv) + tex2D(c, uv); }
)", "ps_main", "ps_3_0", S_OK, "sampler s0 b 2D\nsampler s1 a 2D\nsampler s2 c 2D\nuniform sampler2D a;", "unused"},
    {"untyped sampler is 2D", R"(sampler s : register(s3);
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv); }
)", "ps_main", "ps_3_0", S_OK, "sampler s3 s 2D\nuniform sampler2D s;\ntexture(s, in_TEXCOORD0)", NULL},
    {"two samplers on one unit", R"(sampler2D a : register(s1);
sampler2D b : register(s1);
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(a, uv) + tex2D(b, uv); }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(2,11): error: 'b' : register s1 is already taken by 'a'", NULL},
    {"sampler past s15", R"(sampler2D a : register(s16);
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(a, uv); }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(1,11): error: 'a' : register s16 is out of range: ps_3_0 has s0-s15", NULL},

    // Intrinsics.
    {"tex2D", R"(sampler2D s;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv); }
)", "ps_main", "ps_3_0", S_OK, "texture(s, in_TEXCOORD0)", NULL},
    {"tex2Dlod takes the level from w", R"(sampler2D s;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2Dlod(s, float4(uv, 0, 3)); }
)", "ps_main", "ps_3_0", S_OK,
     "textureLod(s, vec2(vec4(in_TEXCOORD0, 0.0, 3.0).xy), vec4(in_TEXCOORD0, 0.0, 3.0).w)", NULL},
    {"tex2Dbias takes the bias from w", R"(sampler2D s;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2Dbias(s, float4(uv, 0, -1)); }
)", "ps_main", "ps_3_0", S_OK, ", -1.0)", NULL},
    {"tex2Dgrad", R"(sampler2D s;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2Dgrad(s, uv, ddx(uv), ddy(uv)); }
)", "ps_main", "ps_3_0", S_OK, "textureGrad(s, in_TEXCOORD0, dFdx(in_TEXCOORD0), dFdy(in_TEXCOORD0))", NULL},
    {"tex2Dproj divides by w", R"(sampler2D s;
float4 ps_main(float4 uv : TEXCOORD0) : COLOR { return tex2Dproj(s, uv); }
)", "ps_main", "ps_3_0", S_OK, "textureProj(s, ", NULL},
    {"tex3D", R"(sampler3D s;
float4 ps_main(float3 uvw : TEXCOORD0) : COLOR { return tex3D(s, uvw); }
)", "ps_main", "ps_3_0", S_OK, "sampler s0 s 3D\nuniform sampler3D s;\ntexture(s, in_TEXCOORD0)", NULL},
    {"texCUBE", R"(samplerCUBE s;
float4 ps_main(float3 dir : TEXCOORD0) : COLOR { return texCUBE(s, dir); }
)", "ps_main", "ps_3_0", S_OK, "sampler s0 s CUBE\nuniform samplerCube s;\ntexture(s, in_TEXCOORD0)", NULL},

    // The platform's ps_3_0 rules (docs/platform-rules.md); the
    // pixel table in tests/d3d9 shows their values.
    {"sqrt, rsqrt, log, log2, log10 take |x| (rsq and log take |src|)", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float x = uv.x - 2; return float4(sqrt(x), rsqrt(x), log(x) + log2(x), log10(x)); }
)", "ps_main", "ps_3_0", S_OK, "sqrt(abs(\ninversesqrt(abs(\nlog(abs(\nlog2(abs(", NULL},
    {"pow takes |x| for constant and run-time exponents (pow takes |src0|)", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float x = uv.x - 2; return pow(x, 3) + pow(x, uv.y); }
)", "ps_main", "ps_3_0", S_OK, "pow(abs(", "pow(_"},
    {"lit: specular 0 where n_dot_l < 0 or n_dot_h < 0, else pow", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return lit(uv.x - 0.5, uv.y - 0.5, 4); }
)", "ps_main", "ps_3_0", S_OK, " || \npow(", NULL},
    {"ldexp is x * 2^e", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(ldexp(uv.x, uv.y), ldexp(uv.y, (int)uv.x), 0, 1); }
)", "ps_main", "ps_3_0", S_OK, "exp2(", "ldexp"},
    {"frexp from log2, floor and exp2", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float e; float m = frexp(uv.x, e); return float4(m, e, 0, 1); }
)", "ps_main", "ps_3_0", S_OK, "floor(log2(", "frexp"},
    {"int / and % are built from trunc(a * rcp(b))", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { int a = (int)(uv.x * 9) - 4; int b = (int)(uv.y * 5) - 2; return float4(a / b, a % b, 0, 1); }
)", "ps_main", "ps_3_0", S_OK, "trunc(_\n * (1.0 / _", " % "},
    {"int /= with a left side read twice", R"(int f(int i) { return i; }
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { int a[2] = { 1, 2 }; a[f((int)uv.x)] /= 2; return a[0]; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(2,86): error: '/=' : write it as a = a / b here: the left side is read twice", NULL},
    {"multi-element matrix swizzles read and write", R"(float4x4 M4;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float4 o = 0; o.xy = M4._11_22; float3x3 W = 0; W._m00_m11_m22 = float3(M4._m01 + uv.x * M4._m23, M4._23_31); return o + W[1].xyzz; }
)", "ps_main", "ps_3_0", S_OK, "// c0-c3 M4", NULL},
    {"+= on a matrix swizzle, in an included file too: each element reads, adds and writes", R"(#include "acc.fxh"
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return acc(uv); }
//-- file acc.fxh
float2x2 M;
float4 acc(float2 uv) { float2x2 W = M; W._m00_m11 += uv; return float4(W[0], W[1]); }
)", "ps_main", "ps_3_0", S_OK, "[0].x + in_TEXCOORD0.x;\n[1].y + in_TEXCOORD0.y;", NULL},
    {"a struct member named like a matrix swizzle keeps its +=", R"(struct S { float2 _m00_m11; };
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { S s; s._m00_m11 = 1; s._m00_m11 += uv; return s._m00_m11.xyxy; }
)", "ps_main", "ps_3_0", S_OK, "(vec2(1.0) + in_TEXCOORD0).xyxy", NULL},
    {"+= on a matrix swizzle inside a macro's arguments is refused at its line, in HLSL terms", R"(#define ID(x) x
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float2x2 W = 0; ID(W._m00_m11 += uv); return W[0].xyxy; }
)", "ps_main", "ps_3_0", E_FAIL,
     "main.fx(2,85): error: 'assign' : only simple assignment to non-simple matrix swizzle is supported", NULL},
    {"the value of += on a matrix swizzle is refused where it is used", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float2x2 W = 0; float2 x = W._m00_m11 += uv; return x.xyxy; }
)", "ps_main", "ps_3_0", E_FAIL,
     "main.fx(1,88): error: '+=' : the value of a compound assignment to a matrix swizzle cannot be used here; assign it apart", NULL},
    {"A * B of matrices is element-wise, mul(A, B) the product", R"(float2x2 A;
float2x2 B;
float4 ps_main() : COLOR { float2x2 e = A * B; return float4(e[0], e[1]); }
)", "ps_main", "ps_3_0", S_OK, "[0] * _", "] * transpose("},
    {"COLOR0 is location 0 whatever its place; COLOR1 is location 1", R"(struct Out { float4 c1 : COLOR1; float4 c0 : COLOR0; };
Out ps_main() { Out o; o.c1 = 1; o.c0 = 0.5; return o; }
)", "ps_main", "ps_3_0", S_OK, "layout(location = 1) out vec4 _entryPointOutput_c1;\nlayout(location = 0) out vec4 _entryPointOutput_c0;", NULL},
    {"out-parameter outputs and DEPTH", R"(void ps_main(float2 uv : TEXCOORD0, out float4 c : COLOR0, out float d : DEPTH) { c = uv.xyxy; d = 0.5; }
)", "ps_main", "ps_3_0", S_OK, "layout(location = 0) out vec4 c;\ngl_FragDepth = 0.5;", NULL},
    // Trigonometry as ps_3_0 builds it, SV_Position as VPOS, and two shapes
    // glslang's parser crashed on (the pixel table shows the values).
    {"sin, cos, tan and sincos take the sincos instruction's range reduction; tan is sin * rcp(cos)", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float s, c; sincos(uv.y, s, c); return float4(sin(uv.x), cos(uv.x), tan(uv.x), s + c); }
)", "ps_main", "ps_3_0", S_OK, "sin((fract((in_TEXCOORD0.x * 0.15915493667125701904296875) + 0.5) * 6.283185482025146484375) + (-3.1415927410125732421875))\n"
     "cos((fract((in_TEXCOORD0.y * 0.15915493667125701904296875) + 0.5)\n * (1.0 / cos(", "tan("},
    {"asin, acos, atan and atan2 are polynomials, with |x| under their sqrt", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(asin(uv.x), acos(uv.y), atan(uv.x), atan2(uv.x, uv.y)); }
)", "ps_main", "ps_3_0", S_OK, "* (-0.0187292993068695068359375)) + 0.074261002242565155029296875)\n"
     "* 0.02083509974181652069091796875) + (-0.08513300120830535888671875)\nsqrt(abs(1.0 - ", "atan("},
    {"SV_Position as an input is VPOS, in a struct too", R"(struct In { float2 uv : TEXCOORD0; float4 pos : SV_Position; };
float4 ps_main(In i) : COLOR { return i.pos + i.uv.xyxy; }
)", "ps_main", "ps_3_0", S_OK, "#define in_VPOS vec4(gl_FragCoord.xy - vec2(0.5), 0.0, 0.0)\nIn(in_TEXCOORD0, in_VPOS)", "input VPOS"},
    {"a bare [numthreads] is blanked, an index named numthreads is not", R"([numthreads]
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float4 a[2] = {uv.xyxy, uv.yxyx}; int numthreads = (int)uv.x; return a [numthreads]; }
)", "ps_main", "ps_3_0", S_OK, "[int(trunc(in_TEXCOORD0.x))];", NULL},
    // Loops run as rep and loop allow: 255 iterations, [unroll(n)] n, nesting 4 deep (loop_rules.cpp).
    {"a loop of unknown count is bounded at 255; a counted loop keeps only its own condition", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float s = 0; while (s < uv.x * 1000) s += 1; for (int i = 0; i < 64; i++) s += 2; return s; }
)", "ps_main", "ps_3_0", S_OK, "(_69 < 255.0) && (_68 < (in_TEXCOORD0.x * 1000.0)); _69 += 1.0)\n_70 < 64.0; _70 += 1.0)", NULL},
    {"[unroll(n)] bounds the loop at n", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { int i; [unroll(4)] for (i = 0; i < 8; ++i); float s = 0; [unroll(300)] while (s < uv.x) s += 1; return float4(i, s, 0, 1); }
)", "ps_main", "ps_3_0", S_OK, "(_72 < 4.0) && (_71 < 8.0)\n(_74 < 300.0) && (_73 < in_TEXCOORD0.x)", NULL},
    {"a known count past the 1024 iterations the unroller follows is refused", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float s = 0;
    for (int i = 0; i < 2000; i++) s += uv.x;
    return s;
}
)", "ps_main", "ps_3_0", E_FAIL,
     "main.fx(4,5): error: 'for' : unable to unroll the loop: it does not end within 1024 iterations, and rep and loop "
     "count to 255 at most; use [unroll(n)] to force a higher number", NULL},
    {"a loop the entry point does not reach is not refused", R"(float4 ps_main() : COLOR { return 1; }
float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR { float s = 0; for (int i = 0; i < 2000; i++) s += uv.x; return s; }
)", "ps_main", "ps_3_0", S_OK, "vec4(1.0)", NULL},
    {"a fifth loop of unknown count inside four is refused at its line, through a call too", R"(float inner(float x)
{
    float s = 0;
    while (s < x) s += 1;
    return s;
}
float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float s = 0;
    for (float a = 0; a < uv.x; a++)
        for (float b = 0; b < uv.x; b++)
            for (int c = 0; c < 4; c++)
                for (float d = 0; d < uv.x; d++)
                    for (float e = 0; e < uv.y; e++)
                        s += inner(uv.y);
    return s;
}
)", "ps_main", "ps_3_0", E_FAIL,
     "main.fx(4,5): error: 'while' : loops nest more than 4 deep here, as many as ps_3_0's rep and loop allow, and "
     "this loop's count is not known when compiling, so it cannot be unrolled", NULL},
    {"[unroll] on a loop of unknown count is refused; [unroll(n)] and a known count are unrolled", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float s = 0;
    [unroll] for (int i = 0; i < 4; i++) s += i;
    [unroll(8)] while (s < uv.x) s += 1;
    [unroll] while (s < uv.y) s += 2;
    return s;
}
)", "ps_main", "ps_3_0", E_FAIL,
     "main.fx(6,14): error: 'while' : unable to unroll the loop: its count is not known when compiling; use [unroll(n)] "
     "to force a number, or [loop]", NULL},
    {"a missing ';' after a register, before the next declaration, is refused", R"(float4 k : register(c1)
float4 j;
float4 ps_main() : COLOR { return k + j; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(2,1): error: syntax error: expected ';'", NULL},
    {"an array of more than 65536 elements is refused", R"(float4 ps_main() : COLOR { float a[65536]; float b[65537]; a[0] = 1; b[0] = 2; return a[0] + b[0]; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(1,70): error: 'b' : an array has at most 65536 elements", NULL},
    // int is float: ps_3_0 has no integer unit.
    {"ints are floats; (int) truncates; an index and a switch value are ints again", R"(float4 w[4];
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { int i = (int)(uv.x * 3); int r = 0; for (int j = 0; j < i; j++) r += j * 3;
    switch (i) { case 2: r -= 1; break; default: break; } return w[i] * r; }
)", "ps_main", "ps_3_0", S_OK, "= trunc(in_TEXCOORD0.x * 3.0);\nfor (float _\n+= 1.0)\nswitch (int(_\ncase 2:\nlayer_c[int(_", "int _"},
    {"bitwise operators need integer instructions, which ps_3_0 lacks", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    int a = (int)uv.x;
    return a & 3;
}
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(4,14): error: '&' : needs shader model 4; ps_3_0 has no integer instructions", NULL},
    {"shifts too, as compound assignments", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { uint a = (uint)uv.x; a <<= 2; return a; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(1,72): error: '<<=' : needs shader model 4; ps_3_0 has no integer instructions", NULL},
    {"asint and asfloat too", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return asfloat(asint(uv.x)); }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(1,73): error: 'asfloat' : needs shader model 4; ps_3_0 has no integer instructions", NULL},

    // Semantics.
    {"texture coordinate sets by semantic, not by order", R"(float4 ps_main(float4 b : TEXCOORD3, float2 a : TEXCOORD) : COLOR { return b + a.xyxy; }
)", "ps_main", "ps_3_0", S_OK, "input TEXCOORD3 in_TEXCOORD3 4\ninput TEXCOORD0 in_TEXCOORD0 2\nin vec4 in_TEXCOORD3;", NULL},
    {"COLOR0 and COLOR1 inputs", R"(float4 ps_main(float4 d : COLOR0, float3 s : COLOR1) : COLOR { return d + s.xyzz; }
)", "ps_main", "ps_3_0", S_OK, "input COLOR0 in_COLOR0 4\ninput COLOR1 in_COLOR1 3", NULL},
    {"VPOS is the pixel position, row 0 at the top", R"(float4 ps_main(float2 p : VPOS) : COLOR { return p.xyxy; }
)", "ps_main", "ps_3_0", S_OK, "#define in_VPOS (gl_FragCoord.xy - vec2(0.5))", "input VPOS"},
    {"VFACE is +1 or -1", R"(float4 ps_main(float face : VFACE) : COLOR { return face; }
)", "ps_main", "ps_3_0", S_OK, "#define in_VFACE float(gl_FrontFacing ? 1.0 : -1.0)", "input VFACE"},
    {"COLORn outputs from a struct, and DEPTH", R"(struct Out { float4 c0 : COLOR0; float4 c1 : COLOR1; float z : DEPTH; };
Out ps_main() { Out o; o.c0 = 1; o.c1 = 0.5; o.z = 0.25; return o; }
)", "ps_main", "ps_3_0", S_OK,
     "layout(location = 0) out vec4\nlayout(location = 1) out vec4\nOut(vec4(1.0), vec4(0.5), 0.25)\ngl_FragDepth = _", NULL},
    {"an input semantic the vertex stage cannot feed", R"(float4 ps_main(float4 p : POSITION) : COLOR { return p; }
)", "ps_main", "ps_3_0", E_FAIL,
     "main.fx(1,23): error: 'p' : input semantic 'POSITION' is not supported; use TEXCOORDn, COLOR0, COLOR1, VPOS or "
     "VFACE", NULL},

    // Source files.
    {"#include resolves relative to the including file", R"(#include "lib/a.fxh"
float4 ps_main() : COLOR { return from_b(); }
//-- file lib/a.fxh
#include "b.fxh"
//-- file lib/b.fxh
float4 from_b() { return 0.5; }
)", "ps_main", "ps_3_0", S_OK, "vec4(0.5)", NULL},
    {"an error in an included file names that file", R"(#include "lib/a.fxh"
float4 ps_main() : COLOR { return 1; }
//-- file lib/a.fxh

float4 broken() { return missing; }
)", "ps_main", "ps_3_0", E_FAIL, "lib/a.fxh(2,26): error: 'missing' : unknown variable", NULL},
    {"effect syntax is tolerated and keeps line numbers", R"(texture tex0 < string name = "a.png"; >;
sampler2D s0 = sampler_state {
    Texture = <tex0>;
    MinFilter = Linear;
};
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s0, uv); }
technique T0 { pass P0 { PixelShader = compile ps_3_0 ps_main(); } }
float4 after() : COLOR { return nothing; }
float4 ps_main_f() : COLOR { return after(); }
)", "ps_main_f", "ps_3_0", E_FAIL, "main.fx(8,33): error: 'nothing' : unknown variable", NULL},
    {"a #define continued on the next line stays a directive", R"(#define DECLARE_TEX(name) \
    texture name
float4 ps_main() : COLOR { return 1; }
float4 ps_main_f() : COLOR { return 0; }
)", "ps_main_f", "ps_3_0", S_OK, "vec4(0.0)", NULL},
    {"a continued #define inside a comment is no directive; a continued // comment goes on", R"(/* #define DECLARE_TEX(name) \
*/ texture tex0;
// the next line is this comment's too \
technique T0 {
float4 ps_main() : COLOR { return 1; }
)", "ps_main", "ps_3_0", S_OK, "vec4(1.0)", NULL},
    {"effect syntax compiles", R"(texture tex0;
sampler2D s0 = sampler_state { Texture = <tex0>; };
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s0, uv); }
technique T0 { pass P0 { PixelShader = compile ps_3_0 ps_main(); } }
)", "ps_main", "ps_3_0", S_OK, "sampler s0 s0 2D", NULL},

    // Errors.
    {"undeclared identifier", R"(float4 tint;

float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    return tint * foo;
}
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(5,19): error: 'foo' : unknown variable", NULL},
    {"syntax error", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float4 x = uv.xyxy
    return x;
}
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(4,5): error: syntax error: expected ';'", NULL},
    {"missing entry point", R"(float4 ps_main() : COLOR { return 1; }
)", "ps_main_f", "ps_3_0", E_FAIL, "main.fx(1,1): error: entry point 'ps_main_f' not found", NULL},
    {"missing file", NULL, "ps_main", "ps_3_0", D3DXERR_INVALIDDATA, "main.fx(1,1): error: cannot open the source file: No such file or directory",
     NULL},
    {"missing include", R"(float4 a;
#include "nowhere.fxh"
float4 ps_main() : COLOR { return a; }
)", "ps_main", "ps_3_0", E_FAIL,
     "main.fx(2,1): error: '#include' : Could not process include directive for header name: nowhere.fxh", NULL},
    {"wrong profile", R"(float4 ps_main() : COLOR { return 1; }
)", "ps_main", "vs_3_0", E_FAIL, "main.fx(1,1): error: profile 'vs_3_0' is not supported: only ps_3_0 is", NULL},

    // What the platform's compiler refuses and glslang takes, at its place in HLSL terms
    // (declaration_checks.cpp, statement_checks.cpp, tree_checks.cpp).
    {"uniform on a local variable", R"(float4 main() : sv_target
{
    uniform float f;
    return f;
}
)", "main", "ps_3_0", E_FAIL, "main.fx(3,5): error: 'uniform' : a local variable cannot be uniform", NULL},
    {"uniform on a return type", R"(uniform float4 f() { return 1; }
float4 main() : sv_target { return f(); }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,1): error: 'uniform' : a function's return type cannot be uniform", NULL},
    {"uniform on an inout parameter", R"(void f(uniform inout float x) { x = 1; }
float4 main() : sv_target { float y = 0; f(y); return y; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,8): error: 'uniform' : an out or inout parameter cannot be uniform", NULL},
    {"static uniform", R"(static uniform float4 k;
float4 main() : sv_target { return k; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,8): error: 'uniform' : a variable cannot be both static and uniform", NULL},
    {"const const", R"(float4 main() : sv_target { const const float x = 1; return x; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,35): error: 'const' : the qualifier is given twice", NULL},
    {"a const local without a value (a const global without one is a uniform)", R"(const float4 k;
float4 main() : sv_target { const float y; return y + k; }
)", "main", "ps_3_0", E_FAIL, "main.fx(2,41): error: 'y' : a const local variable needs an initial value", NULL},
    {"a static sampler", R"(static sampler2D s;
float4 main() : sv_target { return tex2D(s, 0.5); }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,18): error: 's' : a sampler cannot be static", NULL},
    {"a struct that declares nothing", R"(struct { float a; };
float4 main() : sv_target { return 0; }
)", "main", "ps_3_0", E_FAIL,
     "main.fx(1,1): error: 'struct' : the declaration declares nothing: the struct has no name and no variable", NULL},
    {"a sampler_state block that declares nothing", R"(sampler_state {};
float4 main() : sv_target { return 0; }
)", "main", "ps_3_0", E_FAIL,
     "main.fx(1,1): error: 'sampler_state' : a sampler_state block is only the initial value of a sampler", NULL},
    {"a sampler_state block used as a value", R"(sampler2D s = sampler_state { MinFilter = Linear; };
float4 main() : sv_target { return tex2D(sampler_state { MinFilter = Point; }, 0.5); }
)", "main", "ps_3_0", E_FAIL,
     "main.fx(2,42): error: 'sampler_state' : a sampler_state block is only the initial value of a sampler", NULL},
    {"tex3D on a sampler2D", R"(sampler2D s;
float4 main() : sv_target { return tex3D(s, 0.5); }
)", "main", "ps_3_0", E_FAIL, "main.fx(2,42): error: 's' : tex3D reads a sampler3D, and 's' is a sampler2D", NULL},
    {"the same attribute twice", R"(    [branch] [branch]
float4 main() : sv_target { return 0; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,15): error: 'branch' : the attribute is given twice", NULL},
    {"[branch] and [flatten] together", R"(float4 main() : sv_target { float s = 0; [branch][flatten] if (s > 1) s = 0; return s; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,51): error: 'flatten' : [branch] and [flatten] cannot both be given", NULL},
    {"[loop] and [unroll] together", R"(float4 main() : sv_target { float s = 0; [loop] [unroll] for (int i = 0; i < 4; i++) s += i; return s; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,50): error: 'unroll' : [loop] and [unroll] cannot both be given", NULL},
    {"row_major twice", R"(row_major row_major float4x4 m;
float4 main() : sv_target { return m[0]; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,11): error: 'row_major' : the qualifier is given twice", NULL},
    {"row_major and column_major together", R"(column_major row_major float4x4 m;
float4 main() : sv_target { return m[0]; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,14): error: 'row_major' : row_major and column_major contradict each other", NULL},
    {"row_major on a vector", R"(row_major float4 v;
float4 main() : sv_target { return v; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,1): error: 'row_major' : only a matrix has a packing, not float4", NULL},
    {"column_major on a typedef that has its packing", R"(typedef row_major float4x4 RM;
column_major RM m;
float4 main() : sv_target { return m[0]; }
)", "main", "ps_3_0", E_FAIL, "main.fx(2,1): error: 'column_major' : the typedef 'RM' already gives the packing", NULL},
    {"a swizzle that repeats a component, written", R"(float4 main() : sv_target
{
    float4 x = 0;
    x.xx = float2(1, 2);
    return x;
}
)", "main", "ps_3_0", E_FAIL, "main.fx(4,10): error: 'xx' : a swizzle that repeats a component cannot be written", NULL},
    {"a matrix swizzle that repeats an element, written", R"(float4x4 m;
float4 main() : sv_target { float4x4 w = m; w._m00_m00 += float2(1, 2); return w[0]; }
)", "main", "ps_3_0", E_FAIL, "main.fx(2,47): error: '_m00_m00' : a swizzle that repeats a component cannot be written", NULL},
    {"a repeating swizzle as an out argument", R"(void f(out float2 x) { x = 2; }
float4 main() : sv_target { float4 y = 0; f(y.xx); return y; }
)", "main", "ps_3_0", E_FAIL, "main.fx(2,47): error: 'xx' : a swizzle that repeats a component cannot be written", NULL},
    {"division by a constant zero", R"(float4 main() : sv_target { float a = 2; a /= 0.0; return a; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,44): error: '/' : division by a constant zero", NULL},
    {"division by a static const zero or a constant expression of zero", R"(static const float z = 0;
static const float2 half_zero = {0, 1};
float4 main() : sv_target { float2 a = 1; a /= half_zero; float4 b = 1; b %= (2 - 2); return a.x / z + b; }
)", "main", "ps_3_0", E_FAIL, "main.fx(3,75): error: '%' : division by a constant zero", NULL},
    {"seven values for an implicit-size array of float4", R"(float4 main() : sv_target
{
    float4 a[] = {1, 2, 3, 4, 5, 6, 7};
    return a[0];
}
)", "main", "ps_3_0", E_FAIL, "main.fx(3,12): error: 'a' : 7 initial values do not fit the type float4[]", NULL},
    {"glslang's types are named as HLSL names them in its messages", R"(struct S { float a; float2 b[2]; };
float4 main() : sv_target { S s; float4 v = s; return v; }
)", "main", "ps_3_0", E_FAIL, "main.fx(2,43): error: '=' :  cannot convert from 'struct { float a; float2[2] b; }' to 'float4'", NULL},
    {"three values for a float4", R"(float4 main() : sv_target { float4 v = {1, 2, 3}; return v; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,36): error: 'v' : 3 initial values do not fit the type float4", NULL},
    {"a brace list that does not fill an array names the array's size", R"(float4 main() : sv_target { float2 q = 1; float a[2] = {q, 3}; return a[0]; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,49): error: 'a' : 3 initial values do not fit the type float[2]", NULL},
    {"a brace list's values count their components where the text shows them", R"(float4 main() : sv_target
{
    float3 a = 1;
    float4 fits = {a.xy, -a.z, 1};
    float2 pairs[2] = {float2(1, 2), a.xy};
    float4 v = {a, 1, 2};
    return v + fits + pairs[1].xyxy;
}
)", "main", "ps_3_0", E_FAIL, "main.fx(6,12): error: 'v' : 5 initial values do not fit the type float4", NULL},
    {"overloads on float and float1 make the call ambiguous", R"(float g(float x) { return 1; }
float g(float1 x) { return 2; }
float4 main() : sv_target { float y = 1; return g(y); }
)", "main", "ps_3_0", E_FAIL,
     "main.fx(2,7): error: 'g' : ambiguous overloads: this one and the one at line 1 differ only by a one-component "
     "vector against its scalar", NULL},
    {"overloads on half and float: a macro's name is no free name for the half one", R"(#define a 3
float f(float4 x) { return 1; }
float f(half4 x) { return 2; } // b names nothing here either
float4 main() : sv_target { half4 h = 0; return float4(f(h), a, 0, 0); }
)", "main", "ps_3_0", S_OK, "vec4(2.0, 3.0, 0.0, 0.0)", NULL},
    {"overloads on half and float: a call no overload wins or that the text does not type takes the float one", R"(float f(float4 x) { return 1; }
float f(half4 x) { return 2; }
float g(float a, half b) { return 1; }
float g(half a, float b) { return 2; }
float4 main() : sv_target { half4 h = 0; int4 i = 0; half s = 0; return float4(f(i), f(h * 2), f(s), g(s, s)); }
)", "main", "ps_3_0", S_OK, "vec4(1.0);", NULL},
    {"overloads on half and float: an argument no overload takes is refused under the function's name", R"(struct P { float z; };
float fn(half4 x, float y) { return 2; }
float fn(float4 x, float y) { return 1; }
float4 main() : sv_target { half4 h = 0; P p = (P)0; return fn(h, p); }
)", "main", "ps_3_0", E_FAIL, "main.fx(4,61): error: 'fn' : no matching overloaded function found", NULL},
    {"half and float overloads in branches the preprocessor never both reads stay as they are", R"(#ifdef USE_HALF
float f(half4 x) { return 2; }
#else
float f(float4 x) { return 1; }
#endif
#if 0
float g(half4 x) { return 2; }
#endif
float g(float4 x) { return 1; }
#define LOW 1
#if LOW
float k(half x) { return 2; }
#endif
float k(float x) { return 1; }
float4 main() : sv_target { float4 v = 0; half4 h = 0; half s = 0; return float4(f(v), f(h), g(h), k(s)); }
)", "main", "ps_3_0", S_OK, "vec4(1.0, 1.0, 1.0, 2.0)", NULL},
    {"a half overload defined twice is refused at its second body under the function's name", R"(float f(float4 x) { return 1; }
float f(half4 x) { return 2; }
float f(half4 x) { return 3; }
float4 main() : sv_target { half4 h = 0; return f(h); }
)", "main", "ps_3_0", E_FAIL, "main.fx(3,7): error: 'f' : function already has a body", NULL},
    {"an argument of a shape no overload takes", R"(float f(float4 v) { return v.x; }
float4 main() : sv_target { float3 y = 1; return f(y); }
)", "main", "ps_3_0", E_FAIL, "main.fx(2,50): error: 'f' : no matching overloaded function found", NULL},
    {"an expression for an inout parameter", R"(void bump(inout float o) { o += 1; }
float4 main() : sv_target
{
    float x = 0;
    bump(x + 1);
    return x;
}
)", "main", "ps_3_0", E_FAIL, "main.fx(5,12): error: 'bump' : argument 1 is out or inout, and is not an l-value", NULL},
    {"a default value on an out parameter", R"(void f(out float x = 1) { x = 2; }
float4 main() : sv_target { float y; f(y); return y; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,18): error: 'x' : an out or inout parameter cannot have a default value", NULL},
    {"an entry point result without a semantic", R"(float4 main() { return 0; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,8): error: 'main' : the entry point's output has no semantic", NULL},
    {"a struct member output without a semantic", R"(struct S { float4 c; };
S main() { S s; s.c = 1; return s; }
)", "main", "ps_3_0", E_FAIL, "main.fx(2,3): error: 'main' : the entry point's output has no semantic", NULL},
    {"a return from a switch inside a loop", R"(float4 v;
float4 main() : sv_target
{
    float4 c = 0;
    for (int i = 0; i < v.z; i++)
    {
        switch ((int)v.x)
        {
            case 0:
                c += 1;
                break;
            case 1:
                return c;
        }
    }
    return c;
}
)", "main", "ps_3_0", E_FAIL,
     "main.fx(13,25): error: 'return' : a return from a switch inside a loop cannot be compiled for ps_3_0", NULL},
    {"a return from a switch in a loop the compiler unrolls, or in a function nobody calls, compiles", R"(float4 v;
float4 unused()
{
    float4 c = 0;
    for (int i = 0; i < v.z; i++)
        switch ((int)v.x) { case 1: return c; default: c += 1; break; }
    return c;
}
float4 inner(float x) { switch ((int)x) { case 1: return 1; } return 0; }
float4 main() : sv_target
{
    float4 c = 0;
    for (int i = 0; i < 4; i++)
        switch ((int)v.w) { case 2: return c; default: c += 1; break; }
    for (int j = 0; j < v.z; j++)
        c += inner(v.y);
    return c;
}
)", "main", "ps_3_0", S_OK, "switch (int(trunc(layer_c[0].w)))", NULL},
    {"a missing ';' between two declarations", R"(float a = 1 float b = 2;
float4 main() : sv_target { return a + b; }
)", "main", "ps_3_0", E_FAIL, "main.fx(1,13): error: 'float' : a ';' or ',' is missing before this declaration", NULL},
    {"a uniform declared twice at file scope", R"(float4 a, k : register(c3);
float4 k;
float4 main() : sv_target { return a + k; }
)", "main", "ps_3_0", E_FAIL, "main.fx(2,8): error: 'k' : redefinition: the name is declared twice at file scope", NULL},
    {"a uniform declared in both branches of #ifdef is declared once", R"(#ifdef X
float4 k;
#else
float4 k;
#endif
float4 main() : sv_target { return k; }
)", "main", "ps_3_0", S_OK, "// c0 k", NULL},
    {"the refusals skip the branches the file's own directives leave out", R"(#define FANCY 0
#define HAVE_X
float4 main() : sv_target
{
#if 0
    uniform float f;
#endif
#if FANCY
    float a = 1; return a / 0;
#elif defined(HAVE_X)
    float4 x = 1;
#else
    float4 x = 0; x.xx = float2(1, 2);
#endif
#ifndef HAVE_X
    const float k;
#endif
    return x;
}
)", "main", "ps_3_0", S_OK, "_entryPointOutput = vec4(1.0);", NULL},
    {"the refusals read a branch the file's own directives take", R"(#define FANCY 1
#if FANCY
float4 main() : sv_target { float a = 1; return a / 0; }
#endif
)", "main", "ps_3_0", E_FAIL, "main.fx(3,51): error: '/' : division by a constant zero", NULL},
    {"the refusals read a branch the file's own directives do not decide", R"(#ifdef DEFINED_ELSEWHERE
float4 f() : sv_target { uniform float u; return u; }
#endif
float4 main() : sv_target { return 1; }
)", "main", "ps_3_0", E_FAIL, "main.fx(2,26): error: 'uniform' : a local variable cannot be uniform", NULL},
    {"a missing ';' between two declarations without values, in a function", R"(float4 main() : sv_target
{
    float a float b;
    a = b = 1;
    return a;
}
)", "main", "ps_3_0", E_FAIL, "main.fx(3,13): error: 'float' : a ';' or ',' is missing before this declaration", NULL},
    {"a refusal in an included file names that file", R"(#include "lib.fxh"
float4 main() : sv_target { return 0; }
//-- file lib.fxh
static uniform float4 k;
)", "main", "ps_3_0", E_FAIL, "lib.fxh(1,8): error: 'uniform' : a variable cannot be both static and uniform", NULL},

    // Uniforms of every type, registers as the platform allocates them, and
    // initial values (docs/platform-rules.md); the pixel table shows their values.
    {"a bool read only as an if condition is a b-register, which nothing sets", R"(float4 pv_time : register(c0);
uniform bool use_red = true;
float4 ps_main() : COLOR { if (use_red) return 1; if (!use_red) return 0.5; return pv_time; }
)", "ps_main", "ps_3_0", S_OK, "// b0 use_red\n// c0 pv_time", "layer_c[1]"},
    {"register(bN) places a bool in that b-register, read as a value too; the free ones fill the rest", R"(bool later;
bool fixed : register(b0);
float4 ps_main() : COLOR { if (later) return 1; return fixed ? 0.5 : 0.25; }
)", "ps_main", "ps_3_0", S_OK, "// b0 fixed\n// b1 later\nfalse ? 0.5 : 0.25", "layer_c"},
    {"a struct takes consecutive registers, a register for each member", R"(struct S { float a; float2 b; float2x2 m; };
S s;
float4 t;
float4 ps_main() : COLOR { return s.a + s.b.xyxy + s.m[1].xyxy + t; }
)", "ps_main", "ps_3_0", S_OK, "// c0-c3 s\n// c4 t\nlayer_c[0].x\nlayer_c[1].xy\nvec2(layer_c[2].y, layer_c[3].y)", NULL},
    {"a uniform struct with a bool member is refused", R"(struct S { float a; bool on; };
S s;
float4 ps_main() : COLOR { return s.a; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(2,3): error: 's' : a uniform struct with bool members is not supported here", NULL},
    {"cbuffer members are constant registers, in declaration order with the globals", R"(float4 a;
cbuffer cb { float4 v = {5, 6, 7, 8}; };
float4 z;
float4 ps_main() : COLOR { return a + v + z; }
)", "ps_main", "ps_3_0", S_OK, "// c0 a\n// c1 v\n// c2 z\nlayer_c[0] + layer_c[1]) + layer_c[2]", "vec4(5.0"},
    {"only the used columns of a column-major matrix take registers", R"(float4x2 a;
float4 b;
float4 ps_main() : COLOR { return float4(a[0].x, a[1].x, a[2].x, a[3].x) + b; }
)", "ps_main", "ps_3_0", S_OK, "// c0 a\n// c1 b\nconstants layer_c[2]", NULL},
    {"a row-major matrix takes the rows read, up to the last", R"(row_major float4x4 m;
float4 b;
float4 ps_main() : COLOR { return m[1] + b; }
)", "ps_main", "ps_3_0", S_OK, "// c0-c1 m\n// c2 b", NULL},
    {"#pragma pack_matrix counts from its line, in included files too; a typedef keeps its packing", R"(float2x2 a;
#include "rows.fxh"
float2x2 b;
#pragma pack_matrix(column_major)
float2x2 c;
RM d;
float4 ps_main() : COLOR { return float4(a[0], b[0]) + float4(c[0], d[0]); }
//-- file rows.fxh
#pragma pack_matrix(row_major)
typedef float2x2 RM;
)", "ps_main", "ps_3_0", S_OK, "// c0-c1 a\n// c2 b\n// c3-c4 c\n// c5 d", NULL},
    {"a const global without a value is a uniform", R"(const float4 k;
static const float4 zero;
float4 ps_main() : COLOR { return k + zero; }
)", "ps_main", "ps_3_0", S_OK, "// c0 k\nlayer_c[0]", NULL},
    {"a sampler array takes consecutive units; each element read is a sampler", R"(sampler s[2];
sampler2D t[3] : register(s4);
float4 ps_main() : COLOR { return tex2D(s[1], float2(0.5, 0.5)) + tex2D(t[2], float2(0.5, 0.5)); }
)", "ps_main", "ps_3_0", S_OK, "sampler s1 s_1 2D\nsampler s6 t_2 2D\n// s1 s[1]\n// s6 t[2]", "uniform sampler2D s["},
    {"unannotated samplers take the free units largest first", R"(sampler one;
sampler two[2];
sampler three[3];
float4 ps_main() : COLOR { return 100 * tex2D(three[2], 0.5) + 10 * tex2D(two[0], 0.5) + tex2D(one, 0.5); }
)", "ps_main", "ps_3_0", S_OK, "// s2 three[2]\n// s3 one\n// s4 two[0]", NULL},
    {"a sampler array read by a run-time index is refused", R"(sampler s[2];
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s[(int)uv.x], uv); }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(1,9): error: 's' : a sampler array is read here only by constant indices", NULL},
    {"statics without an initializer start at zero", R"(static struct { float4 x; float3 y; } s;
float next() { static float n; n += 1; return n; }
float4 ps_main() : COLOR { return s.x + next(); }
)", "ps_main", "ps_3_0", S_OK, "float n = 0.0;\n s = ", NULL},
    {"nested braces of a vector's initializer fill its components in order", R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float4 v = {1, {2, 3}, 4}; float2x2 m = {{uv.x, 2}, {3, 4}}; return v + m[1].xyxy; }
)", "ps_main", "ps_3_0", S_OK, "vec4(1.0, 2.0, 3.0, 4.0)", NULL},
    {"a brace list of decimals is regrouped too", R"(struct pair { float2 a; float3 b; };
float4 ps_main() : COLOR { pair p = {0.5, 2, .25, 4, 5.5e1}; return float4(p.a, p.b.yz); }
)", "ps_main", "ps_3_0", S_OK, "pair(vec2(0.5, 2.0), vec3(0.25, 4.0, 55.0))", NULL},
    {"a struct's brace list is regrouped as glslang matches it, and lines and columns stay after it", R"(struct pair { float2 a; float3 b; };
float4 ps_main() : COLOR
{
    pair p = {1, 2,
        3, 4, 5}; /* a comment */ pair q = {p.a, p.b};
    return float4(p.a, q.b.yz) + zz;
}
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(6,34): error: 'zz' : unknown variable", NULL},
    {"a cast between aggregates is a constructor of the components", R"(struct s4 { float3 a; float b; };
float4 ps_main(float4 k : TEXCOORD0) : COLOR { float f[4] = {k.x, 2, 3, 4}; s4 v; v = (s4)f; return float4(v.a, v.b); }
)", "ps_main", "ps_3_0", S_OK, "s4(vec3(_", NULL},
    {"a brace list with a value whose size the text does not show keeps glslang's message", R"(struct pair { float2 a; float3 b; };
float3 f() { return 1; }
float4 ps_main() : COLOR { pair p = {1, 2, f(), 5}; return p.b.x; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(3,51): error: 'initializer list' : wrong number of structure members", NULL},
    {"a struct's brace list of too few values is refused, a struct array's too", R"(struct pair { float2 a; float3 b; };
float4 ps_main() : COLOR { pair q[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; pair p = {1, 2, 3, 4}; return p.b.x + q[1].a.x; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(2,77): error: 'p' : 4 initial values do not fit the type pair", NULL},
    {"a cast between aggregates of different sizes stays refused", R"(struct s4 { float3 a; float b; };
float4 ps_main() : COLOR { float f[5] = {1, 2, 3, 4, 5}; s4 v = (s4)f; return v.b; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(2,70): error: 'constructor' : Number of constructor parameters does not match the number of structure fields", NULL},
    {"a cast to an array type outside an initializer stays refused", R"(float4 ps_main(float3 u : TEXCOORD0) : COLOR { float c[3]; c = (float[3])u; return c[0]; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(1,75): error: 'constructor' :  cannot convert parameter 1 from 'float3' to 'float'", NULL},
    // Spellings the platform's compiler takes (spelling_rules.cpp, declaration_spellings.cpp); the pixel table shows their values.
    {"registers reserved by unread globals may overlap", R"(float4 a : register(c0);
float4x2 b : register(c0);
float4 used;
float4 ps_main() : COLOR { return used; }
)", "ps_main", "ps_3_0", S_OK, "// c2 used", NULL},
    {"a sampler array's sampler_state initializers are ignored", R"(sampler s[2] = { sampler_state { MinFilter = Point; },
    sampler_state { MinFilter = Linear; } };
float4 ps_main() : COLOR { return tex2D(s[1], float2(0.5, 0.5)); }
)", "ps_main", "ps_3_0", S_OK, "// s1 s[1]", NULL},
    {"an effect's shader objects are ignored: CompileShader, ConstructGSWithSO, compile", R"(VertexShader vs = CompileShader(vs_3_0, vs_main());
GeometryShader gs = ConstructGSWithSO(CompileShader(gs_4_0, gs_main()), "POSITION.xyz");
PixelShader ps = compile ps_3_0 ps_main();
float4 ps_main() : COLOR { return 1; }
)", "ps_main", "ps_3_0", S_OK, "_entryPointOutput = vec4(1.0);", NULL},
    {"a typedef named like a type counts from its line", R"(float3 before;
typedef float4 float3;
float3 after;
float4 ps_main() : COLOR { return before.xyzx + after; }
)", "ps_main", "ps_3_0", S_OK, "// c0 before\n// c1 after\nlayer_c[0].xyz.xyzx + layer_c[1]", NULL},
    {"precise as a name keeps its name in messages", R"(float4 ps_main() : COLOR { float precise = 1; float precise = 2; return precise; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(1,64): error: 'precise' : redefinition", NULL},
    {"after a derived struct lines and columns stay", R"(struct base { float4 x; };
  struct derived : base { float4 y; }; float g;
float4 ps_main() : COLOR { derived d = (derived)0; return d.x + d.z; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(3,67): error: 'z' : no such field in structure", NULL},
    // Constructs the platform's compiler takes that glslang or SPIRV-Cross did not
    // (docs/platform-rules.md); the pixel table shows their values.
    {"constant indices out of range in code that never runs compile, in an included file too", R"(#include "lib.fxh"
float4 k;
static const int N = 9;
float4 never(float4 v) { return v[N]; }
float4 ps_main() : COLOR
{
    float4 arr[2] = {k, k};
    float4x4 m = (float4x4)0;
    if (!true || 2 < 1 || N > 10) return m[7] + never(k);
    for (int i = 0; i < 0; i++) arr[0] += arr[-1];
    while (false) arr[0] += k[4];
    return flipped(k);
    return arr[5];
}
//-- file lib.fxh
float4 flipped(float4 a) { if (false) return a[4]; return a.wzyx; }
)", "ps_main", "ps_3_0", S_OK, "layer_c[0].wzyx", NULL},
    // In code that runs they stay refused, at their bracket.
    {"an index out of range in the branch a constant if takes is refused", R"(float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    if (1)
        v = v[4];
    return v;
}
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(4,14): error: '[' :  vector index out of range '4'", NULL},
    {"an index out of range after a break is refused past the next case label", R"(float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    float4 arr[2] = {v, v};
    switch ((int)v.x) {
    case 0: v = 1; break; v = arr[7];
    case 1: v = arr[7]; break;
    }
    return v;
}
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(6,20): error: '[' :  array index out of range '7'", NULL},
    {"a matrix index out of range in a loop that runs once is refused", R"(float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    float4x4 m = 0;
    for (int i = 0; i < 1; i++) v += m[7];
    return v;
}
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(4,39): error: '[' :  matrix index out of range '7'", NULL},
    {"an index out of range in a function the entry point calls is refused at its own bracket", R"(float4 f(float4 a[2]) { return a[0][1] + a[1][7]; }
float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    float4 arr[2] = {v, v};
    return f(arr);
}
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(1,46): error: '[' :  vector index out of range '7'", NULL},
    {"a negative index is refused at its bracket, after others on the line", R"(float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    float4 arr[2] = {v, v};
    return arr[0] + arr[-1];
}
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(4,24): error: '[' :  index out of range '-1'", NULL},
    {"an index out of range in a static initializer is refused", R"(static const float4 k[2] = {float4(1, 2, 3, 4), float4(5, 6, 7, 8)};
static float4 g = k[2];
float4 ps_main() : COLOR { return g; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(2,20): error: '[' :  array index out of range '2'", NULL},
    {"an index out of range in code that runs in an included file names that file", R"(#include "lib.fxh"
float4 ps_main(float4 v : TEXCOORD0) : COLOR { if (false) return v[6]; return flipped(v); }
//-- file lib.fxh
float4 flipped(float4 a) { return a[4]; }
)", "ps_main", "ps_3_0", E_FAIL, "lib.fxh(1,36): error: '[' :  vector index out of range '4'", NULL},
    {"a run-time index into a uniform vector reads a copy of the register", R"(float4 a;
float i;
float4 ps_main() : COLOR { return float4(a.wzyx[i], a[i], 0, 1); }
)", "ps_main", "ps_3_0", S_OK, "= layer_c[0].wzyx;\n= layer_c[0];\n[uint(trunc(layer_c[1].x))]", NULL},
    {"a run-time index into a uniform array is signed; a uniform matrix's row by a run-time index reads a copy", R"(float a[3];
float i;
float2x2 m;
float4 ps_main() : COLOR { return float4(a[i], m[i], 0); }
)", "ps_main", "ps_3_0", S_OK, "layer_c[int(uint(trunc(layer_c[3].x))) * 1 + 0].x\n= transpose(mat2(layer_c[4].xy, layer_c[5].xy));", NULL},
    {"a uniform array read whole is a constructor of its registers", R"(float d[2];
float sum(float v[2]) { return v[0] + v[1]; }
float4 ps_main() : COLOR { float e[2] = d; InputPatch<float, 2> p = d; return float4(e[0], e[1], p[0], sum(d)); }
)", "ps_main", "ps_3_0", S_OK, "// c0-c1 d\nfloat[](layer_c[0].x, layer_c[1].x)", NULL},
    {"transpose and determinant of a scalar are the scalar; any and all of a scalar test it", R"(float4 c;
float4 ps_main() : COLOR { return float4(transpose(5), determinant(c.y), any(c.x), all(0.5)); }
)", "ps_main", "ps_3_0", S_OK, "vec4(5.0, layer_c[0].y, float(layer_c[0].x != 0.0), float(0.5 != 0.0))", NULL},
    {"a shader's own any(float) takes the place of the scalar helper", R"(bool any(float x) { return x > 1; }
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(any(uv.x), any(2), 0, 1); }
)", "ps_main", "ps_3_0", S_OK, "in_TEXCOORD0.x > 1.0", "!= 0.0"},
    {"a static initializer's calls are the entry point's, with another function defined between", R"(float half_of_one() { return 0.5; }
float other() { return 0; }
static float a = half_of_one() + 0.25;
static const int N = 2;
float d[N];
float4 ps_main() : COLOR { return float4(a, d[N - 1], 0, 1); }
)", "ps_main", "ps_3_0", S_OK, "// c0-c1 d\na = 0.5 + 0.25;", NULL},
    {"a texture object sampled with a sampler state is that sampler, on its register", R"(Texture2D t;
TextureCube c;
SamplerState s : register(s2);
sampler sc;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return t.SampleLevel(s, uv, 0) + t.SampleGrad(s, uv, 0, 0) + c.Sample(sc, float3(uv, 1)); }
)", "ps_main", "ps_3_0", S_OK, "sampler s2 s 2D\nsampler s0 sc CUBE\nuniform sampler2D s;\ntextureLod(s, in_TEXCOORD0, 0.0)", "texture2D"},
    {"a cast on the left of an assignment stores the value converted", R"(float4 ps_main(float4 c : TEXCOORD0) : COLOR {
    float4 p = 0, q = 0;
    (int4)p = float4(2.5, -3.7, 1.2, 0.9);
    (int4)q = c * 1.5 + 0.25 ; return p * 10 + q; }
)", "ps_main", "ps_3_0", S_OK, "trunc(vec4(2.5, -3.7000000476837158203125, 1.2000000476837158203125, 0.89999997615814208984375)) * 10.0", NULL},
    {"casts written to: code after them on the line, after an if, a bool cast, out and inout arguments", R"(void set(out float4 o) { o = float4(2.5, -3.7, 1.2, 0.9); }
void bump(float k, inout float2 o) { o += k; }
float4 ps_main(float4 c : TEXCOORD0) : COLOR {
    float k = 0; float2 q = c.xy; float3 w = 0; float4 p = 0;
    (int)k = c.z; if (k > 1) (int)k = k + 0.75; (bool3)w = c.xyz;
    set((int4)p); bump((int)k, (int2)q);
    return p + k + float4(w, q.x); }
)", "ps_main", "ps_3_0", S_OK, "trunc(in_TEXCOORD0.z)\nabs(sign(in_TEXCOORD0.xyz))\n= trunc(trunc(", NULL},
    {"a bare name as the condition of an if or a while without braces is a condition, not a cast", R"(float4 ps_main(float4 c : TEXCOORD0) : COLOR {
    bool b = c.x > 0.5; float x = 1, y = c.y;
    if (b) x = y;
    while (b) b = false;
    return x; }
)", "ps_main", "ps_3_0", S_OK, "if (in_TEXCOORD0.x > 0.5)\n= in_TEXCOORD0.y;", NULL},
    {"a cast written to with fewer components than the variable is refused", R"(void f(out float2 o) { o = 1.5; }
float4 ps_main() : COLOR { float4 v = 0; f((int2)v); return v; }
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(2,42): error: 'f' : no matching overloaded function found", NULL},
    {"a call on literals of a function named like an intrinsic calls the shader's function", R"(float2 max(float2 a, float2 b) { return a + b; }
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(max(0.1, -2), max(uv, 1).x, max(uv.x, 0.5)); }
)", "ps_main", "ps_3_0", S_OK, "vec2(0.100000001490116119384765625) + vec2(-2.0)\nmax(in_TEXCOORD0.x, 0.5)", NULL},
    {"max() of a 2x3 and a 3x2 matrix works row by row on their common 2x2; a cast and a constructor are typed", R"(float4 ps_main(float4 c : TEXCOORD0) : COLOR
{
    float2x3 a = {c.x, 2, 3, 4, 5, 6};
    float3x2 b = {6, 5, 4, 3, 2, 1};
    float2x2 r = max(a, b) + min((float2x2)b, float3x3(c.xyz, c.xyz, c.xyz));
    return float4(r);
}
)", "ps_main", "ps_3_0", S_OK, "max(_170[0].xy, vec2(6.0, 5.0))), vec2(max(_170[1].xy, vec2(4.0, 3.0)))\nmin(_177[0], _196[0].xy)), vec2(min(_177[1], _196[1].xy))", NULL},
    {"a shader's own max keeps its matrix calls", R"(float2x2 max(float2x3 x, float3x2 y) { return 7; }
float4 ps_main() : COLOR { float2x3 a = 1; float3x2 b = 2; return float4(max(a, b)); }
)", "ps_main", "ps_3_0", S_OK, "vec4(7.0, 7.0, 7.0, 7.0)", NULL},
    // Known differences (docs/architecture.md): the platform compiles these.
    {"max() of a matrix computed in the call is refused here: only names, constructors, casts and literals are typed", R"(float4 ps_main() : COLOR
{
    float2x3 a = {1, 2, 3, 4, 5, 6};
    float3x2 b = {6, 5, 4, 3, 2, 1};
    float2x2 r = max(a * 2, b);
    return float4(r);
}
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(5,18): error: 'max' : no matching overloaded function found", NULL},
    {"overloads on half and float in an included file are one function here", R"(#include "lib.fxh"
float4 main() : sv_target { half4 h = 0; return f(h); }
//-- file lib.fxh
float f(float4 x) { return 1; }
float f(half4 x) { return 2; }
)", "main", "ps_3_0", E_FAIL, "lib.fxh(2,7): error: 'f' : function already has a body", NULL},
    {"a shader that declares _ keeps the refusal of an index out of range in code that never runs", R"(static float _ = 2;
float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    if (false)
        return v[5];
    return v * _;
}
)", "ps_main", "ps_3_0", E_FAIL, "main.fx(5,17): error: '[' :  vector index out of range '5'", NULL},
};
// clang-format on

std::string first_line(const std::string &text) { return text.substr(0, text.find('\n')); }

TEST(CompileTable, EachRowTranslatesOrFailsAsExpected)
{
    ShaderFiles files;
    layer_reset();
    int live_at_start = layer_live_objects();
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        files.write(row.source);
        Compiled compiled = compile_main_fx(row.entry, row.profile);
        EXPECT_EQ(compiled.hr, row.hr) << compiled.messages;
        if (row.hr == S_OK) {
            EXPECT_TRUE(compiled.code_returned);
            std::istringstream expected(row.expect);
            std::string line;
            while (std::getline(expected, line)) {
                EXPECT_NE(compiled.listing.find(line), std::string::npos) << "missing \"" << line << "\" in:\n"
                                                                          << compiled.listing;
            }
            if (row.absent) {
                EXPECT_EQ(compiled.listing.find(row.absent), std::string::npos)
                    << "unexpected \"" << row.absent << "\" in:\n"
                    << compiled.listing;
            }
        } else {
            EXPECT_FALSE(compiled.code_returned);
            EXPECT_EQ(first_line(compiled.messages), row.expect) << compiled.messages;
        }
        EXPECT_EQ(layer_live_objects(), live_at_start);
    }
}

}  // namespace
