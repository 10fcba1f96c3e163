/* The compiler's translation rules, a test case per row: an HLSL file (with
   the files it includes), the entry point, and either lines the translation
   must contain (its register, sampler and input maps and the GLSL, read as
   listing_match.h says) or the exact first message line of the failure.
   `--gtest_filter='*CompileTable.Row/NAME'` runs the row NAME. */
#include "listing_match.h"
#include "shader_files.h"
#include "table_rows.h"

#include <d3dx9.h>
#include <layer_test.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using testing::ValuesIn;

struct Row {
    const char *name = nullptr;    // the test's name
    const char *about = nullptr;   // what the row shows
    const char *source = nullptr;  // main.fx, then "//-- file NAME" sections; nullptr: no file at all
    HRESULT hr = S_OK;
    std::vector<std::string> lines;  // success: lines the listing contains
    const char *absent = nullptr;    // success: text the listing does not contain
    const char *message = nullptr;   // failure: the first message line
    const char *entry = "ps_main";
    const char *profile = "ps_3_0";

    Row with_entry(const char *name) const { return with_field(*this, &Row::entry, name); }
    Row with_profile(const char *name) const { return with_field(*this, &Row::profile, name); }
    Row with_result(HRESULT result) const { return with_field(*this, &Row::hr, result); }
};

Row described(const char *name, const char *about, const char *source)
{
    Row row;
    row.name = name;
    row.about = about;
    row.source = source;
    return row;
}

/* A row whose translation holds each of `lines` and not `absent`. */
Row compiles(const char *name, const char *about, const char *source, std::vector<std::string> lines,
             const char *absent = nullptr)
{
    Row row = described(name, about, source);
    row.lines = std::move(lines);
    row.absent = absent;
    return row;
}

/* A row that fails with `message` as its first message line. */
Row refuses(const char *name, const char *about, const char *source, const char *message)
{
    Row row = described(name, about, source);
    row.hr = E_FAIL;
    row.message = message;
    return row;
}

void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }

std::string first_line(const std::string &text) { return text.substr(0, text.find('\n')); }

class CompileTable : public testing::TestWithParam<Row> {};

TEST_P(CompileTable, Row)
{
    const Row &row = GetParam();
    SCOPED_TRACE(row.about);
    ShaderFiles files;
    layer_reset();
    int live_at_start = layer_live_objects();
    files.write(row.source);
    Compiled compiled = compile_main_fx(row.entry, row.profile);
    EXPECT_EQ(compiled.hr, row.hr) << compiled.messages;
    if (row.hr == S_OK) {
        EXPECT_TRUE(compiled.code_returned);
        for (const std::string &line : row.lines)
            EXPECT_TRUE(listing_contains(compiled.listing, line)) << "missing \"" << line << "\" in:\n"
                                                                  << compiled.listing;
        if (row.absent) {
            EXPECT_FALSE(listing_contains(compiled.listing, row.absent)) << "unexpected \"" << row.absent << "\" in:\n"
                                                                         << compiled.listing;
        }
    } else {
        EXPECT_FALSE(compiled.code_returned);
        EXPECT_EQ(first_line(compiled.messages), row.message) << compiled.messages;
    }
    EXPECT_EQ(layer_live_objects(), live_at_start);
}

// clang-format off
// The c-register file.
const Row kRegisterRows[] = {
    compiles("explicit_registers", "explicit registers",
             R"(float4 a : register(c5);
float4 b : register(c1);
float4 ps_main() : COLOR { return a + b; }
)",
             {"constants layer_c[6]", "// c1 b", "// c5 a", "layer_c[5] + layer_c[1]"}),
    compiles("globals_in_declaration_order", "unannotated globals get whole registers in declaration order",
             R"(float a;
float2 b;
float c;
float4 ps_main() : COLOR { return float4(a, b, c); }
)",
             {"// c0 a", "// c1 b", "// c2 c", "layer_c[0].x, layer_c[1].xy, layer_c[2].x"}),
    compiles("globals_fill_free_registers", "unannotated globals fill the registers the explicit ones leave",
             R"(float4 first;
float4 fixed0 : register(c0);
float4x4 m;
float4 fixed2 : register(c2);
float4 last;
float4 ps_main() : COLOR { return first + fixed0 + m[0] + fixed2 + last; }
)",
             {"// c0 fixed0", "// c1 first", "// c2 fixed2", "// c3-c6 m", "// c7 last", "constants layer_c[8]"}),
    compiles("unused_globals_no_register", "unused globals get no register",
             R"(float4 unused_before;
float4 used;
int unused_int;
bool unused_bool;
float4 ps_main() : COLOR { return used; }
)",
             {"// c0 used", "constants layer_c[1]"}, "unused"),
    compiles("unused_explicit_register_taken", "an unused explicit register stays taken",
             R"(float4 reserved : register(c0);
float4 used;
float4 ps_main() : COLOR { return used; }
)",
             {"// c1 used", "uniform vec4 layer_c[2];"}, "reserved"),
    refuses("two_globals_one_register", "two globals on one register",
            R"(float4 a : register(c2);
float4x4 m : register(c0);
float4 ps_main() : COLOR { return a + m[0]; }
)",
            "main.fx(2,10): error: 'm' : register c0-c3 overlaps 'a'"),
    refuses("register_past_c223", "register past c223",
            R"(float4 a;
float4 far : register(c224);
float4 ps_main() : COLOR { return a + far; }
)",
            "main.fx(2,8): error: 'far' : register c224 is out of range: ps_3_0 has c0-c223"),
    refuses("matrix_past_c223", "matrix running past c223",
            R"(float4x4 m : register(c222);
float4 ps_main() : COLOR { return m[0]; }
)",
            "main.fx(1,10): error: 'm' : register c222-c225 is out of range: ps_3_0 has c0-c223"),
    compiles("column_major_by_default", "matrices column-major by default: one register per column",
             R"(float4x3 m;
float4 ps_main(float4 v : TEXCOORD0) : COLOR { return float4(mul(v, m), 1); }
)",
             {"// c0-c2 m"}),
    compiles("row_major_matrices", "row_major matrices: one register per row",
             R"(row_major float4x3 m;
float4 ps_main(float4 v : TEXCOORD0) : COLOR { return float4(mul(v, m), 1); }
)",
             {"// c0-c3 m"}),
    compiles("pragma_pack_matrix_row_major", "#pragma pack_matrix(row_major) changes the default",
             R"(#pragma pack_matrix(row_major)
float4x3 r;
column_major float4x3 c;
float4 ps_main(float4 v : TEXCOORD0) : COLOR { return float4(mul(v, r) + mul(v, c), 1); }
)",
             {"// c0-c3 r", "// c4-c6 c"}),
    compiles("array_register_per_element", "arrays take one register per element",
             R"(float4 colours[3];
float weights[2];
float4 ps_main() : COLOR { return colours[2] * weights[1]; }
)",
             {"// c0-c2 colours", "// c3-c4 weights", "layer_c[2] * layer_c[4].x"}),
    compiles("int_uint_globals_float_registers", "int and uint globals take float c-registers",
             R"(float4 a;
int count;
uniform uint k;
float4 ps_main() : COLOR { return a * count + k; }
)",
             {"// c0 a", "// c1 count", "// c2 k", "(layer_c[0] * layer_c[1].x) + vec4(layer_c[2].x)"}),
    compiles("bool_value_float_register", "a bool read as a value is a float c-register, true where it is not 0",
             R"(bool on;
float4 ps_main() : COLOR { return on ? 1 : 0; }
)",
             {"// c0 on", "layer_c[0].x != 0.0"}),
    compiles("globals_largest_used_size_first", "free globals by the registers their reads reach, the largest first, ties in declaration order",
             R"(float4x2 a;
float4x2 b;
struct S { float2 x; float3x2 y; float4 z[2]; };
S s, t;
float4 ps_main() : COLOR { return float4(a[0].x, a[1].x, a[2].x, b[0].y) + float4(t.y[1].x, s.z[0].x, 0, 0); }
)",
             {"// c0-c3 s", "// c4-c5 b", "// c6-c7 t", "// c8 a"}),
    compiles("reservation_whole_size_clash_by_reads", "a reservation keeps its whole size from the free globals; two clash only where their reads overlap",
             R"(float4 a[2] : register(c3);
float4 b : register(c4);
float c[4];
float4x4 unused : register(c0);
float4 ps_main() : COLOR { return a[0] + b + c[1]; }
)",
             {"// c3 a", "// c4 b", "// c5-c6 c"}),
    refuses("int_i_register_read_as_float", "an int global that names only an i-register is refused where it is read as a float, which needs a c-register",
            R"(int k : register(i0);
float4 ps_main() : COLOR { return k; }
)",
            "main.fx(1,5): error: 'k' : 'k' is read as a float here, which needs a c-register, and register(iN) names an integer register only; add register(cN) as well"),
    compiles("int_i_register_loop_count", "an int in an i-register read only as a loop count is that register, which nothing sets: 0; with a c-register it is read there",
             R"(int n : register(i1);
int k : register(i0) : register(c1);
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float s = k; for (int j = 0; j < n; j++) s += uv.x; return s; }
)",
             {"// c1 k", "< 0.0)"}, "// c0"),
    compiles("partly_read_matrix_whole_in_array", "the GLSL array holds a partly read matrix's whole type, which the translation reads before it picks the part",
             R"(float4x4 m;
float4 ps_main() : COLOR { return float4(m[0].yz, m[1].yz); }
)",
             {"// c0-c2 m", "constants layer_c[3]", "uniform vec4 layer_c[4];"}),
    compiles("matrix_read_through_copies", "a matrix copied whole into a local, or through component-wise arithmetic into one, reaches the registers the local's reads reach; a copy assigned from itself in a loop reaches them all",
             R"(float4x2 a;
float4x2 b;
float3x3 m;
float4 ps_main(float4 v : TEXCOORD0) : COLOR { float4x2 c = a; float4x2 d = -c + b * 2; float3x3 e = m; for (int i = 0; i < 2; i++) e = e + m; return float4(d[0].x, d[3].x, e[0].x, 0); }
)",
             {"// c0-c2 m", "// c3 a", "// c4 b"}),
};
INSTANTIATE_TEST_SUITE_P(Registers, CompileTable, ValuesIn(kRegisterRows), row_name<Row>);

// Samplers.
const Row kSamplerRows[] = {
    compiles("sampler_units_explicit_then_free", "samplers: explicit units, unannotated ones fill the free units in order",
             R"(sampler2D a;
sampler2D b : register(s0);
sampler2D unused;
sampler2D c;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(a, uv) + tex2D(b, uv) + tex2D(c, uv); }
)",
             {"sampler s0 b 2D", "sampler s1 a 2D", "sampler s2 c 2D", "uniform sampler2D a;"}, "unused"),
    compiles("untyped_sampler_2d", "untyped sampler is 2D",
             R"(sampler s : register(s3);
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv); }
)",
             {"sampler s3 s 2D", "uniform sampler2D s;", "texture(s, in_TEXCOORD0)"}),
    refuses("two_samplers_one_unit", "two samplers on one unit",
            R"(sampler2D a : register(s1);
sampler2D b : register(s1);
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(a, uv) + tex2D(b, uv); }
)",
            "main.fx(2,11): error: 'b' : register s1 is already taken by 'a'"),
    refuses("sampler_past_s15", "sampler past s15",
            R"(sampler2D a : register(s16);
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(a, uv); }
)",
            "main.fx(1,11): error: 'a' : register s16 is out of range: ps_3_0 has s0-s15"),
};
INSTANTIATE_TEST_SUITE_P(Samplers, CompileTable, ValuesIn(kSamplerRows), row_name<Row>);

// Intrinsics.
const Row kIntrinsicRows[] = {
    compiles("tex2d", "tex2D",
             R"(sampler2D s;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv); }
)",
             {"texture(s, in_TEXCOORD0)"}),
    compiles("tex2dlod_level_from_w", "tex2Dlod takes the level from w",
             R"(sampler2D s;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2Dlod(s, float4(uv, 0, 3)); }
)",
             {"textureLod(s, vec2(vec4(in_TEXCOORD0, 0.0, 3.0).xy), vec4(in_TEXCOORD0, 0.0, 3.0).w)"}),
    compiles("tex2dbias_bias_from_w", "tex2Dbias takes the bias from w",
             R"(sampler2D s;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2Dbias(s, float4(uv, 0, -1)); }
)",
             {", -1.0)"}),
    compiles("tex2dgrad", "tex2Dgrad",
             R"(sampler2D s;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2Dgrad(s, uv, ddx(uv), ddy(uv)); }
)",
             {"textureGrad(s, in_TEXCOORD0, dFdx(in_TEXCOORD0), dFdy(in_TEXCOORD0))"}),
    compiles("tex2dproj_divides_by_w", "tex2Dproj divides by w",
             R"(sampler2D s;
float4 ps_main(float4 uv : TEXCOORD0) : COLOR { return tex2Dproj(s, uv); }
)",
             {"textureProj(s, "}),
    compiles("tex3d", "tex3D",
             R"(sampler3D s;
float4 ps_main(float3 uvw : TEXCOORD0) : COLOR { return tex3D(s, uvw); }
)",
             {"sampler s0 s 3D", "uniform sampler3D s;", "texture(s, in_TEXCOORD0)"}),
    compiles("texcube", "texCUBE",
             R"(samplerCUBE s;
float4 ps_main(float3 dir : TEXCOORD0) : COLOR { return texCUBE(s, dir); }
)",
             {"sampler s0 s CUBE", "uniform samplerCube s;", "texture(s, in_TEXCOORD0)"}),
};
INSTANTIATE_TEST_SUITE_P(Intrinsics, CompileTable, ValuesIn(kIntrinsicRows), row_name<Row>);

// The platform's ps_3_0 rules (docs/platform-rules.md); the
// pixel table in tests/d3d9 shows their values.
const Row kPlatformRuleRows[] = {
    compiles("sqrt_rsqrt_log_take_abs", "sqrt, rsqrt, log, log2, log10 take |x| (rsq and log take |src|)",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float x = uv.x - 2; return float4(sqrt(x), rsqrt(x), log(x) + log2(x), log10(x)); }
)",
             {"sqrt(abs(", "inversesqrt(abs(", "log(abs(", "log2(abs("}),
    compiles("pow_takes_abs", "pow takes |x| for constant and run-time exponents (pow takes |src0|)",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float x = uv.x - 2; return pow(x, 3) + pow(x, uv.y); }
)",
             {"pow(abs("}, "pow(_"),
    compiles("lit_specular", "lit: specular 0 where n_dot_l < 0 or n_dot_h < 0, else pow",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return lit(uv.x - 0.5, uv.y - 0.5, 4); }
)",
             {" || ", "pow("}),
    compiles("ldexp", "ldexp is x * 2^e",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(ldexp(uv.x, uv.y), ldexp(uv.y, (int)uv.x), 0, 1); }
)",
             {"exp2("}, "ldexp"),
    compiles("frexp", "frexp from log2, floor and exp2",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float e; float m = frexp(uv.x, e); return float4(m, e, 0, 1); }
)",
             {"floor(log2("}, "frexp"),
    compiles("int_divide_modulo", "int / and % are built from trunc(a * rcp(b))",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { int a = (int)(uv.x * 9) - 4; int b = (int)(uv.y * 5) - 2; return float4(a / b, a % b, 0, 1); }
)",
             {"trunc(_", " * (1.0 / _"}, " % "),
    refuses("int_divide_assign_read_twice", "int /= with a left side read twice",
            R"(int f(int i) { return i; }
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { int a[2] = { 1, 2 }; a[f((int)uv.x)] /= 2; return a[0]; }
)",
            "main.fx(2,86): error: '/=' : write it as a = a / b here: the left side is read twice"),
    compiles("matrix_swizzles_read_write", "multi-element matrix swizzles read and write",
             R"(float4x4 M4;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float4 o = 0; o.xy = M4._11_22; float3x3 W = 0; W._m00_m11_m22 = float3(M4._m01 + uv.x * M4._m23, M4._23_31); return o + W[1].xyzz; }
)",
             {"// c0-c3 M4"}),
    compiles("matrix_swizzle_add_assign", "+= on a matrix swizzle, in an included file too: each element reads, adds and writes",
             R"(#include "acc.fxh"
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return acc(uv); }
//-- file acc.fxh
float2x2 M;
float4 acc(float2 uv) { float2x2 W = M; W._m00_m11 += uv; return float4(W[0], W[1]); }
)",
             {"[0].x + in_TEXCOORD0.x;", "[1].y + in_TEXCOORD0.y;"}),
    compiles("struct_member_like_matrix_swizzle", "a struct member named like a matrix swizzle keeps its +=",
             R"(struct S { float2 _m00_m11; };
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { S s; s._m00_m11 = 1; s._m00_m11 += uv; return s._m00_m11.xyxy; }
)",
             {"(vec2(1.0) + in_TEXCOORD0).xyxy"}),
    refuses("matrix_swizzle_add_assign_in_macro", "+= on a matrix swizzle inside a macro's arguments is refused at its line, in HLSL terms",
            R"(#define ID(x) x
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float2x2 W = 0; ID(W._m00_m11 += uv); return W[0].xyxy; }
)",
            "main.fx(2,85): error: 'assign' : only simple assignment to non-simple matrix swizzle is supported"),
    refuses("matrix_swizzle_add_assign_value", "the value of += on a matrix swizzle is refused where it is used",
            R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float2x2 W = 0; float2 x = W._m00_m11 += uv; return x.xyxy; }
)",
            "main.fx(1,88): error: '+=' : the value of a compound assignment to a matrix swizzle cannot be used here; assign it apart"),
    compiles("matrix_times_element_wise", "A * B of matrices is element-wise, mul(A, B) the product",
             R"(float2x2 A;
float2x2 B;
float4 ps_main() : COLOR { float2x2 e = A * B; return float4(e[0], e[1]); }
)",
             {"[0] * _"}, "] * transpose("),
    compiles("color0_location_0", "COLOR0 is location 0 whatever its place; COLOR1 is location 1",
             R"(struct Out { float4 c1 : COLOR1; float4 c0 : COLOR0; };
Out ps_main() { Out o; o.c1 = 1; o.c0 = 0.5; return o; }
)",
             {"layout(location = 1) out vec4 _entryPointOutput_c1;", "layout(location = 0) out vec4 _entryPointOutput_c0;"}),
    compiles("out_parameter_outputs_depth", "out-parameter outputs and DEPTH",
             R"(void ps_main(float2 uv : TEXCOORD0, out float4 c : COLOR0, out float d : DEPTH) { c = uv.xyxy; d = 0.5; }
)",
             {"layout(location = 0) out vec4 c;", "gl_FragDepth = 0.5;"}),
};
INSTANTIATE_TEST_SUITE_P(PlatformRules, CompileTable, ValuesIn(kPlatformRuleRows), row_name<Row>);

// Trigonometry as ps_3_0 builds it, SV_Position as VPOS, and two shapes
// glslang's parser crashed on (the pixel table shows the values).
const Row kTrigonometryRows[] = {
    compiles("sin_cos_tan_range_reduction", "sin, cos, tan and sincos take the sincos instruction's range reduction; tan is sin * rcp(cos)",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float s, c; sincos(uv.y, s, c); return float4(sin(uv.x), cos(uv.x), tan(uv.x), s + c); }
)",
             {"sin((fract((in_TEXCOORD0.x * 0.15915494) + 0.5) * 6.2831855) + (-3.1415927))", "cos((fract((in_TEXCOORD0.y * 0.15915494) + 0.5)", " * (1.0 / cos("}, "tan("),
    compiles("asin_acos_atan_polynomials", "asin, acos, atan and atan2 are polynomials, with |x| under their sqrt",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(asin(uv.x), acos(uv.y), atan(uv.x), atan2(uv.x, uv.y)); }
)",
             {"* (-0.0187293)) + 0.074261)", "* 0.0208351) + (-0.085133)", "sqrt(abs(1.0 - "}, "atan("),
    compiles("sv_position_is_vpos", "SV_Position as an input is VPOS, in a struct too",
             R"(struct In { float2 uv : TEXCOORD0; float4 pos : SV_Position; };
float4 ps_main(In i) : COLOR { return i.pos + i.uv.xyxy; }
)",
             {"#define in_VPOS vec4(gl_FragCoord.xy - vec2(0.5), 0.0, 0.0)", "In(in_TEXCOORD0, in_VPOS)"}, "input VPOS"),
    compiles("bare_numthreads", "a bare [numthreads] is blanked, an index named numthreads is not",
             R"([numthreads]
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float4 a[2] = {uv.xyxy, uv.yxyx}; int numthreads = (int)uv.x; return a [numthreads]; }
)",
             {"[int(trunc(in_TEXCOORD0.x))];"}),
};
INSTANTIATE_TEST_SUITE_P(Trigonometry, CompileTable, ValuesIn(kTrigonometryRows), row_name<Row>);

// Loops run as rep and loop allow: 255 iterations, [unroll(n)] n, nesting 4 deep (loop_rules.cpp).
const Row kLoopRows[] = {
    compiles("unknown_count_bounded_255", "a loop of unknown count is bounded at 255; a counted loop keeps only its own condition",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float s = 0; while (s < uv.x * 1000) s += 1; for (int i = 0; i < 64; i++) s += 2; return s; }
)",
             {"($count < 255.0) && ($s < (in_TEXCOORD0.x * 1000.0)); $count += 1.0)", "$i < 64.0; $i += 1.0)"}),
    compiles("unroll_n_bounds_loop", "[unroll(n)] bounds the loop at n",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { int i; [unroll(4)] for (i = 0; i < 8; ++i); float s = 0; [unroll(300)] while (s < uv.x) s += 1; return float4(i, s, 0, 1); }
)",
             {"($count < 4.0) && ($i < 8.0)", "($count < 300.0) && ($s < in_TEXCOORD0.x)"}),
    refuses("known_count_past_1024", "a known count past the 1024 iterations the unroller follows is refused",
            R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float s = 0;
    for (int i = 0; i < 2000; i++) s += uv.x;
    return s;
}
)",
            "main.fx(4,5): error: 'for' : unable to unroll the loop: it does not end within 1024 iterations, and rep and loop count to 255 at most; use [unroll(n)] to force a higher number"),
    compiles("unreached_loop_not_refused", "a loop the entry point does not reach is not refused",
             R"(float4 ps_main() : COLOR { return 1; }
float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR { float s = 0; for (int i = 0; i < 2000; i++) s += uv.x; return s; }
)",
             {"vec4(1.0)"}),
    refuses("fifth_nested_loop", "a fifth loop of unknown count inside four is refused at its line, through a call too",
            R"(float inner(float x)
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
)",
            "main.fx(4,5): error: 'while' : loops nest more than 4 deep here, as many as ps_3_0's rep and loop allow, and this loop's count is not known when compiling, so it cannot be unrolled"),
    refuses("unroll_unknown_count", "[unroll] on a loop of unknown count is refused; [unroll(n)] and a known count are unrolled",
            R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float s = 0;
    [unroll] for (int i = 0; i < 4; i++) s += i;
    [unroll(8)] while (s < uv.x) s += 1;
    [unroll] while (s < uv.y) s += 2;
    return s;
}
)",
            "main.fx(6,14): error: 'while' : unable to unroll the loop: its count is not known when compiling; use [unroll(n)] to force a number, or [loop]"),
    refuses("unrolled_past_instruction_slots", "loops the compiler must unroll, past the instruction slots of any ps_3_0 device, are refused at the entry point",
            R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float s = uv.x;
    [unroll(1000)] for (int i = 0; i < 1000; i++)
        [unroll(100)] for (int j = 0; j < 100; j++)
            s += sin(s);
    return s;
}
)",
            "main.fx(1,8): error: 'ps_main' : compiled shader code uses too many instruction slots (at least 402000); no ps_3_0 device has more than 32768"),
    refuses("nested_past_rep_unrolled_past_slots", "known counts nested past rep's 4 levels are unrolled inside them, past the slots",
            R"(#define L for (int i = 0; i < 4; i++)
float4 ps_main() : COLOR { float s = 0; L L L L L L L L L L L L s += 1; return s; }
)",
            "main.fx(2,8): error: 'ps_main' : compiled shader code uses too many instruction slots (at least 240312); no ps_3_0 device has more than 32768"),
    compiles("loops_kept_within_slots", "loops rep and loop can hold count their body once, inlined calls included",
             R"(float f(float x) { return sin(x) * cos(x) + x; }
float g(float x) { return f(f(x)) + f(x * 2); }
float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float s = uv.x;
    for (int i = 0; i < 200; i++)
        for (int j = 0; j < 200; j++)
            s += g(s);
    [unroll(100)] for (int k = 0; k < 100; k++)
        s += g(s);
    return s;
}
)",
             {"for (float _122 = 0.0; _122 < 200.0; _122 += 1.0)"}),
};
INSTANTIATE_TEST_SUITE_P(Loops, CompileTable, ValuesIn(kLoopRows), row_name<Row>);

// int is float: ps_3_0 has no integer unit.
const Row kIntegerRows[] = {
    compiles("ints_are_floats", "ints are floats; (int) truncates; an index and a switch value are ints again",
             R"(float4 w[4];
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { int i = (int)(uv.x * 3); int r = 0; for (int j = 0; j < i; j++) r += j * 3;
    switch (i) { case 2: r -= 1; break; default: break; } return w[i] * r; }
)",
             {"= trunc(in_TEXCOORD0.x * 3.0);", "for (float _", "+= 1.0)", "switch (int(_", "case 2:", "layer_c[int(_"}, "int _"),
    refuses("bitwise_operators", "bitwise operators need integer instructions, which ps_3_0 lacks",
            R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    int a = (int)uv.x;
    return a & 3;
}
)",
            "main.fx(4,14): error: '&' : needs shader model 4; ps_3_0 has no integer instructions"),
    refuses("shift_assignments", "shifts too, as compound assignments",
            R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { uint a = (uint)uv.x; a <<= 2; return a; }
)",
            "main.fx(1,72): error: '<<=' : needs shader model 4; ps_3_0 has no integer instructions"),
    refuses("asint_asfloat", "asint and asfloat too",
            R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return asfloat(asint(uv.x)); }
)",
            "main.fx(1,73): error: 'asfloat' : needs shader model 4; ps_3_0 has no integer instructions"),
    compiles("uint_literal_into_int", "a uint literal stored in an int keeps its value; uint constants fold as uints, and an unsuffixed literal is an int",
             R"(float4 ps_main() : COLOR { int x = 3000000000u; uint y = 3000000000u + 3000000000u; int z = 3000000000; return float4(x, y, z, 0); }
)",
             {"vec4(3000000000.0, 1705032704.0, -1294967296.0, 0.0)"}),
    refuses("negative_literal_into_uint", "an unsuffixed literal past the int range is a negative int, which a uint cannot take",
            R"(float4 ps_main() : COLOR { uint x = 3000000000; return float4(x, 0, 0, 0); }
)",
            "main.fx(1,37): error: '3000000000' : the literal is the int -1294967296, and a negative value cannot become a uint"),
    compiles("int_constant_arithmetic_clamps", "int constant arithmetic folds without wrapping and clamps to the int range; uint arithmetic wraps",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { int a = 3000000000 + 3000000000; return float4(a, 2147483647 + 1, uv.x * (-65536 * 65536), 3000000000u + 3000000000u); }
)",
             {"vec4(-2147483648.0, 2147483648.0, in_TEXCOORD0.x * (-2147483648.0), 1705032704.0)"}),
    refuses("negative_constant_into_uint", "int constant arithmetic that folds below zero is a negative int, which a uint cannot take",
            R"(float4 ps_main() : COLOR { uint x = 3000000000 + 3000000000; return float4(x, 0, 0, 0); }
)",
            "main.fx(1,37): error: '3000000000 + 3000000000' : the constant is the int -2147483648, and a negative value cannot become a uint"),
    refuses("int_constant_clamp_unknown", "int constant arithmetic whose value depends on where the clamp falls is refused, not given a value",
            R"(float4 ps_main() : COLOR { return 2000000000 + 2000000000 - 2000000000; }
)",
            "main.fx(1,35): error: '2000000000 + 2000000000 - 2000000000' : this integer constant leaves the int range where the layer does not know the platform's value; it may compile on the platform"),
};
INSTANTIATE_TEST_SUITE_P(Integers, CompileTable, ValuesIn(kIntegerRows), row_name<Row>);

// Semantics.
const Row kSemanticRows[] = {
    compiles("texcoord_by_semantic", "texture coordinate sets by semantic, not by order",
             R"(float4 ps_main(float4 b : TEXCOORD3, float2 a : TEXCOORD) : COLOR { return b + a.xyxy; }
)",
             {"input TEXCOORD3 in_TEXCOORD3 4", "input TEXCOORD0 in_TEXCOORD0 2", "in vec4 in_TEXCOORD3;"}),
    compiles("color0_color1_inputs", "COLOR0 and COLOR1 inputs",
             R"(float4 ps_main(float4 d : COLOR0, float3 s : COLOR1) : COLOR { return d + s.xyzz; }
)",
             {"input COLOR0 in_COLOR0 4", "input COLOR1 in_COLOR1 3"}),
    compiles("vpos_pixel_position", "VPOS is the pixel position, row 0 at the top",
             R"(float4 ps_main(float2 p : VPOS) : COLOR { return p.xyxy; }
)",
             {"#define in_VPOS (gl_FragCoord.xy - vec2(0.5))"}, "input VPOS"),
    compiles("vface_sign", "VFACE is +1 or -1",
             R"(float4 ps_main(float face : VFACE) : COLOR { return face; }
)",
             {"#define in_VFACE float(gl_FrontFacing ? 1.0 : -1.0)"}, "input VFACE"),
    compiles("colorn_struct_outputs_depth", "COLORn outputs from a struct, and DEPTH",
             R"(struct Out { float4 c0 : COLOR0; float4 c1 : COLOR1; float z : DEPTH; };
Out ps_main() { Out o; o.c0 = 1; o.c1 = 0.5; o.z = 0.25; return o; }
)",
             {"layout(location = 0) out vec4", "layout(location = 1) out vec4", "Out(vec4(1.0), vec4(0.5), 0.25)", "gl_FragDepth = _"}),
    refuses("unfed_input_semantic", "an input semantic the vertex stage cannot feed",
            R"(float4 ps_main(float4 p : POSITION) : COLOR { return p; }
)",
            "main.fx(1,23): error: 'p' : input semantic 'POSITION' is not supported; use TEXCOORDn, COLOR0, COLOR1, VPOS or VFACE"),
    compiles("unread_position_input_dropped", "a POSITION the entry point never reads, a member of its input struct or a parameter, leaves the shader",
             R"(struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; };
float4 ps_main(VS_OUT i, float4 p : POSITION1) : COLOR { return float4(i.uv, 0, 1); }
)",
             {"input TEXCOORD0 in_TEXCOORD0 2", "VS_OUT(vec4(0.0), in_TEXCOORD0)"}, "POSITION"),
    refuses("read_position_member_refused", "a POSITION member the entry point reads is refused at the member",
            R"(struct VS_OUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
};
float4 ps_main(VS_OUT i) : COLOR { return float4(i.uv, i.pos.x, 1); }
)",
            "main.fx(3,16): error: 'i.pos' : input semantic 'POSITION' is not supported; use TEXCOORDn, COLOR0, COLOR1, VPOS or VFACE"),
    compiles("array_input_consecutive_semantics", "an array input takes consecutive input registers: its elements the semantic's index and those after it",
             R"(float4 ps_main(float2 t[3] : TEXCOORD2) : COLOR { return float4(t[0] + t[2], t[1]); }
)",
             {"input TEXCOORD2 in_TEXCOORD2 2", "input TEXCOORD3 in_TEXCOORD3 2", "input TEXCOORD4 in_TEXCOORD4 2",
              "#define in_TEXCOORD2_array vec2[3](in_TEXCOORD2, in_TEXCOORD3, in_TEXCOORD4)"}),
};
INSTANTIATE_TEST_SUITE_P(Semantics, CompileTable, ValuesIn(kSemanticRows), row_name<Row>);

// Source files.
const Row kSourceFileRows[] = {
    compiles("include_relative", "#include resolves relative to the including file",
             R"(#include "lib/a.fxh"
float4 ps_main() : COLOR { return from_b(); }
//-- file lib/a.fxh
#include "b.fxh"
//-- file lib/b.fxh
float4 from_b() { return 0.5; }
)",
             {"vec4(0.5)"}),
    refuses("error_in_included_file", "an error in an included file names that file",
            R"(#include "lib/a.fxh"
float4 ps_main() : COLOR { return 1; }
//-- file lib/a.fxh

float4 broken() { return missing; }
)",
            "lib/a.fxh(2,26): error: 'missing' : unknown variable"),
    refuses("effect_syntax_keeps_lines", "effect syntax is tolerated and keeps line numbers",
            R"(texture tex0 < string name = "a.png"; >;
sampler2D s0 = sampler_state {
    Texture = <tex0>;
    MinFilter = Linear;
};
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s0, uv); }
technique T0 { pass P0 { PixelShader = compile ps_3_0 ps_main(); } }
float4 after() : COLOR { return nothing; }
float4 ps_main_f() : COLOR { return after(); }
)",
            "main.fx(8,33): error: 'nothing' : unknown variable").with_entry("ps_main_f"),
    compiles("continued_define", "a #define continued on the next line stays a directive",
             R"(#define DECLARE_TEX(name) \
    texture name
float4 ps_main() : COLOR { return 1; }
float4 ps_main_f() : COLOR { return 0; }
)",
             {"vec4(0.0)"}).with_entry("ps_main_f"),
    compiles("continued_define_in_comment", "a continued #define inside a comment is no directive; a continued // comment goes on",
             R"(/* #define DECLARE_TEX(name) \
*/ texture tex0;
// the next line is this comment's too \
technique T0 {
float4 ps_main() : COLOR { return 1; }
)",
             {"vec4(1.0)"}),
    compiles("effect_syntax_compiles", "effect syntax compiles",
             R"(texture tex0;
sampler2D s0 = sampler_state { Texture = <tex0>; };
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s0, uv); }
technique T0 { pass P0 { PixelShader = compile ps_3_0 ps_main(); } }
)",
             {"sampler s0 s0 2D"}),
    compiles("include_windows_names", "#include takes \\ for a separator and each part of the name in any case, the exact name first",
             R"(#include "Lib\\common.fxh"
#include "LIB/Common.FXH"
#include "lib/CASE.fxh"
float4 ps_main() : COLOR { return from_lib() + exact(); }
//-- file lib/common.fxh
#ifndef COMMON
#define COMMON
float4 from_lib() { return 0.25; }
#endif
//-- file lib/CASE.fxh
float4 exact() { return 0.5; }
//-- file lib/case.fxh
float4 exact() { return nothing; }
)",
             {"vec4(0.25)", "vec4(0.5)"}),
    refuses("include_cycle", "a cycle of includes no guard ends is refused at the #include past the platform's 10 files",
            R"(float4 ps_main() : COLOR { return 1; }
#include "a.fxh"
//-- file a.fxh
// a
#include "b.fxh"
//-- file b.fxh
#include "a.fxh"
)",
            "b.fxh(1,1): error: #include nested deeper than 10 files: 'b.fxh' includes 'a.fxh'"),
    refuses("cr_only_line_ends", "CR-only and CR LF line ends are line ends to every pass and to glslang",
            "//\rfloat4 f(float1 v, float4x4 M) { return mul(v, M); }\r\nfloat4 ps_main() : COLOR { return f(1, 0); }\r"
            "float4 ps_main_f() : COLOR { return nothing; }\r",
            "main.fx(4,37): error: 'nothing' : unknown variable").with_entry("ps_main_f"),
    refuses("byte_order_mark", "a byte-order mark is an illegal character, in main.fx and in an included file",
            "\xEF\xBB\xBF" R"(float4 ps_main() : COLOR { return 1; }
)",
            "main.fx(1,1): error: illegal character in shader file: a UTF-8 byte-order mark; save the file without it"),
    refuses("byte_order_mark_included", "a byte-order mark is an illegal character, in main.fx and in an included file",
            R"(#include "lib/a.fxh"
float4 ps_main() : COLOR { return from_a(); }
//-- file lib/a.fxh
)" "\xEF\xBB\xBF" R"(float4 from_a() { return 0.5; }
)",
            "lib/a.fxh(1,1): error: illegal character in shader file: a UTF-8 byte-order mark; save the file without it"),
    refuses("inserted_lines_outside_comments", "lines a pass inserts go before a comment or a continued line, and the lines stay",
            R"(struct A { float a; };
/* a comment
 */ struct B : A { float b; }; struct PR { float2 a; float3 b; }; \
static PR pr = {1, 2, 3, 4, 5};
float4 ps_main() : COLOR { B v = (B)0; return v.a + v.b + pr.b.x + nothing; }
)",
            "main.fx(5,68): error: 'nothing' : unknown variable"),
    refuses("unclosed_at_end_of_file", "a file that stops inside a bracket is refused at the bracket",
            R"(float4 ps_main() : COLOR { return 1; }
static float f[] = {5,
)",
            "main.fx(2,20): error: syntax error: unexpected end of file: '{' is not closed"),
    refuses("unclosed_comment", "a file that stops inside a block comment is refused at the comment",
            "float4 ps_main() : COLOR { return 1; }\n  /* half\n",
            "main.fx(2,3): error: syntax error: unexpected end of file in a comment: '/*' is not closed"),
    refuses("unended_declaration", "a file that stops inside a declaration is refused at its last token",
            "float4 ps_main() : COLOR { return 1; }\nfloat4 b : COLOR",
            "main.fx(2,12): error: syntax error: unexpected end of file after 'COLOR'"),
    compiles("balanced_by_branches", "brackets that alternative branches or a macro open and close are the preprocessor's to count",
             R"(#define BEGIN {
#ifdef X
float4 ps_main() : COLOR {
#else
float4 ps_main() : COLOR BEGIN
#endif
return 1; }
)",
             {"vec4(1.0)"}),
    refuses("unnamed_entry_parameter", "an entry point's parameter needs a name; a prototype may leave it out",
            R"(float4 ps_main(float2);
float4 ps_main(float2 : TEXCOORD0) : COLOR { return 0; }
)",
            "main.fx(2,16): error: 'ps_main' : input parameter 'float2' has no name: an entry point's parameter needs a name and a semantic"),
    refuses("case_outside_switch", "case and default stand only inside a switch",
            R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { switch ((int)uv.x) { case 0: return 0; default: break; } default: return 1; }
)",
            "main.fx(1,106): error: syntax error: unexpected token 'default': it stands outside a switch"),
    compiles("macro_defined_again", "a macro defined again takes the new body, in main.fx and across an include, where a definition may have come before",
             R"(#include "lib.fxh"
#define TINT 0.5
#define TINT 0.25
#define LIB_TINT 0.125
float4 ps_main() : COLOR { return TINT + LIB_TINT + lib(); }
//-- file lib.fxh
#define LIB_TINT 1
#define TINT 1
#define TINT 2
float4 lib() { return TINT; }
)",
             {"vec4(0.375) + vec4(2.0)"}),
    compiles("macro_defined_again_in_a_continued_define", "a macro defined again over continued lines keeps every line after it",
             R"(#define F(a) \
    (a)
#define F(a) \
    (a * 2)
float4 ps_main() : COLOR { return F(0.25); }
)",
             {"vec4(0.5)"}),
    refuses("macro_defined_again_keeps_lines", "the lines after a macro defined again (the same, so without a warning) keep their numbers",
            R"(#define F(a) \
    (a)
#define F(a) \
    (a)
float4 ps_main() : COLOR { return F(nothing); }
)",
            "main.fx(5,37): error: 'nothing' : unknown variable"),
    compiles("no_gl_macros", "no GL_ macro is defined, in main.fx or an included file: a GLSL path of a shared header is not taken",
             R"(#if (GL_ARB_gpu_shader5 == 1)
float4 gather(float2 p) { return textureGather(p); }
#else
float4 gather(float2 p) { return 0.25; }
#endif
#include "lib.fxh"
float4 ps_main() : COLOR { return gather(0) + from_lib(); }
//-- file lib.fxh
#if defined(GL_core_profile) || defined(GL_ARB_texture_gather) || defined(GL_GOOGLE_include_directive) || \
    defined(GL_SPIRV) || defined(GL_FRAGMENT_PRECISION_HIGH) || defined(GL_EXT_multiview) || defined(GL_ES)
#error a GL macro is defined
#endif
#define GL_OWN 0.5
float4 from_lib() { return GL_OWN; }
)",
             {"vec4(0.25) + vec4(0.5)"}),
    refuses("name_after_parameter_list", "a function's parameter list is followed by its semantic, ';' or its body, never a name",
            R"(float s(float) i;
float4 ps_main() : COLOR { return 0; }
)",
            "main.fx(1,16): error: syntax error: unexpected token 'i': a function's parameter list is followed by its semantic, ';' or its body"),
    refuses("attribute_argument_modifies", "an attribute's argument is a constant: it modifies no variable",
            R"(float i;
float x;
float4 ps_main() : COLOR { float s = 0; [unroll(i < x++)] for (int k = 0; k < 2; k++) s += k; return s; }
)",
            "main.fx(3,54): error: '++' : an attribute's argument is a constant: it cannot modify a variable"),
};
INSTANTIATE_TEST_SUITE_P(SourceFiles, CompileTable, ValuesIn(kSourceFileRows), row_name<Row>);

// Errors.
const Row kErrorRows[] = {
    refuses("undeclared_identifier", "undeclared identifier",
            R"(float4 tint;

float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    return tint * foo;
}
)",
            "main.fx(5,19): error: 'foo' : unknown variable"),
    refuses("syntax_error", "syntax error",
            R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float4 x = uv.xyxy
    return x;
}
)",
            "main.fx(4,5): error: syntax error: expected ';'"),
    refuses("missing_entry_point", "missing entry point",
            R"(float4 ps_main() : COLOR { return 1; }
)",
            "main.fx(1,1): error: entry point 'ps_main_f' not found").with_entry("ps_main_f"),
    refuses("missing_file", "missing file",
            nullptr,
            "main.fx(1,1): error: cannot open the source file: No such file or directory").with_result(D3DXERR_INVALIDDATA),
    refuses("missing_include", "missing include",
            R"(float4 a;
#include "nowhere.fxh"
float4 ps_main() : COLOR { return a; }
)",
            "main.fx(2,1): error: '#include' : Could not process include directive for header name: nowhere.fxh"),
    refuses("wrong_profile", "wrong profile",
            R"(float4 ps_main() : COLOR { return 1; }
)",
            "main.fx(1,1): error: profile 'vs_3_0' is not supported: only ps_3_0 is").with_profile("vs_3_0"),
    refuses("missing_semicolon_after_register", "a missing ';' after a register, before the next declaration, is refused",
            R"(float4 k : register(c1)
float4 j;
float4 ps_main() : COLOR { return k + j; }
)",
            "main.fx(2,1): error: syntax error: expected ';'"),
    refuses("unclosed_brace_list_at_end", "a brace list left open at the end of the file is refused at its line",
            "float4 ps_main() : COLOR { return 1; }\nstatic float f[] = {5,",
            "main.fx(2,20): error: syntax error: unexpected end of file: '{' is not closed"),
    refuses("struct_redefined_holding_itself", "a struct defined again with itself as a member is a redefinition",
            R"(struct c {};
struct c { c d; };
static c x = {1};
float4 ps_main() : COLOR { return 1; }
)",
            "main.fx(2,8): error: 'c' : redefinition struct"),
    refuses("unclosed_cast_index_at_end", "a cast whose value's index is left open at the end of the file",
            "static float2 a[1] = {1, 2};\nstatic float b[2] = (float[2])a[0",
            "main.fx(2,32): error: syntax error: unexpected end of file: '[' is not closed"),
    refuses("array_sizes_past_int", "array sizes whose product passes an int still count the brace list against them",
            R"(struct S { float a[65536][65536]; };
static S s = {1};
float4 ps_main() : COLOR { return 1; }
)",
            "main.fx(2,10): error: 's' : 1 initial values do not fit the type S"),
    refuses("cast_sizes_past_uint", "a cast to array sizes past an unsigned int is no layout",
            R"(float4 ps_main() : COLOR { float b = 1; float c = ((float[4294967295][4294967295])b)[0][0]; return c; }
)",
            "main.fx(1,84): error: 'constructor' : array constructor argument not correct type to construct array element"),
    refuses("missing_semicolon_before_brace", "a ';' missing before a '}' is reported at the '}'",
            R"(float bad() { return 1 }
float4 ps_main() : COLOR { return bad(); }
)",
            "main.fx(1,24): error: syntax error: expected ';'"),
    refuses("redefinition_on_one_line", "a local declared twice on one line is refused at the second declaration",
            R"(float4 ps_main() : COLOR { float a = 1; float a = 2; return a; }
)",
            "main.fx(1,47): error: 'a' : redefinition"),
    refuses("recursion_at_the_call", "recursion is refused at the call that closes the cycle, for the entry point that reaches it",
            R"(float down(float x);
float up(float x) { return x > 0 ? down(x - 1) : 0; }
float down(float x) { return up(x); }
float4 ps_main() : COLOR { return up(2); }
float4 ps_main_f() : COLOR { return 1; }
)",
            "main.fx(3,30): error: 'up' : recursive call"),
    compiles("recursion_not_reached", "an entry point that does not reach a recursive function compiles",
             R"(float r(float x) { return r(x - 1); }
float4 ps_main() : COLOR { return r(1); }
float4 ps_main_f() : COLOR { return 1; }
)",
             {"vec4(1.0)"}).with_entry("ps_main_f"),
    refuses("get_dimensions_at_the_call", "GetDimensions is refused at the call: ps_3_0 has no size query",
            R"(Texture2D t;
float4 ps_main() : COLOR
{
    uint w, h;
    t.GetDimensions(w, h);
    return w;
}
)",
            "main.fx(5,7): error: 'GetDimensions' : ps_3_0 cannot read a texture's size"),
    refuses("assignment_that_does_not_convert", "an assignment whose value does not convert names its variable",
            R"(struct S { float a; float b; };
float4 ps_main() : COLOR { S s; float3 v = 1; v = s; return v.x; }
)",
            "main.fx(2,47): error: 'v' : cannot implicitly convert the assigned value to the type of 'v'"),
};
INSTANTIATE_TEST_SUITE_P(Errors, CompileTable, ValuesIn(kErrorRows), row_name<Row>);

// What the platform's compiler refuses and glslang takes, at its place in HLSL terms
// (declaration_checks.cpp, statement_checks.cpp, tree_checks.cpp).
const Row kRefusalRows[] = {
    refuses("uniform_local", "uniform on a local variable",
            R"(float4 main() : sv_target
{
    uniform float f;
    return f;
}
)",
            "main.fx(3,5): error: 'uniform' : a local variable cannot be uniform").with_entry("main"),
    refuses("uniform_return_type", "uniform on a return type",
            R"(uniform float4 f() { return 1; }
float4 main() : sv_target { return f(); }
)",
            "main.fx(1,1): error: 'uniform' : a function's return type cannot be uniform").with_entry("main"),
    refuses("uniform_inout_parameter", "uniform on an inout parameter",
            R"(void f(uniform inout float x) { x = 1; }
float4 main() : sv_target { float y = 0; f(y); return y; }
)",
            "main.fx(1,8): error: 'uniform' : an out or inout parameter cannot be uniform").with_entry("main"),
    refuses("static_uniform", "static uniform",
            R"(static uniform float4 k;
float4 main() : sv_target { return k; }
)",
            "main.fx(1,8): error: 'uniform' : a variable cannot be both static and uniform").with_entry("main"),
    refuses("const_const", "const const",
            R"(float4 main() : sv_target { const const float x = 1; return x; }
)",
            "main.fx(1,35): error: 'const' : the qualifier is given twice").with_entry("main"),
    refuses("const_local_without_value", "a const local without a value (a const global without one is a uniform)",
            R"(const float4 k;
float4 main() : sv_target { const float y; return y + k; }
)",
            "main.fx(2,41): error: 'y' : a const local variable needs an initial value").with_entry("main"),
    refuses("static_sampler", "a static sampler",
            R"(static sampler2D s;
float4 main() : sv_target { return tex2D(s, 0.5); }
)",
            "main.fx(1,18): error: 's' : a sampler cannot be static").with_entry("main"),
    refuses("struct_declares_nothing", "a struct that declares nothing",
            R"(struct { float a; };
float4 main() : sv_target { return 0; }
)",
            "main.fx(1,1): error: 'struct' : the declaration declares nothing: the struct has no name and no variable").with_entry("main"),
    refuses("sampler_state_declares_nothing", "a sampler_state block that declares nothing",
            R"(sampler_state {};
float4 main() : sv_target { return 0; }
)",
            "main.fx(1,1): error: 'sampler_state' : a sampler_state block is only the initial value of a sampler").with_entry("main"),
    refuses("sampler_state_as_value", "a sampler_state block used as a value",
            R"(sampler2D s = sampler_state { MinFilter = Linear; };
float4 main() : sv_target { return tex2D(sampler_state { MinFilter = Point; }, 0.5); }
)",
            "main.fx(2,42): error: 'sampler_state' : a sampler_state block is only the initial value of a sampler").with_entry("main"),
    refuses("tex3d_on_sampler2d", "tex3D on a sampler2D",
            R"(sampler2D s;
float4 main() : sv_target { return tex3D(s, 0.5); }
)",
            "main.fx(2,42): error: 's' : tex3D reads a sampler3D, and 's' is a sampler2D").with_entry("main"),
    refuses("attribute_twice", "the same attribute twice",
            R"(    [branch] [branch]
float4 main() : sv_target { return 0; }
)",
            "main.fx(1,15): error: 'branch' : the attribute is given twice").with_entry("main"),
    refuses("branch_and_flatten", "[branch] and [flatten] together",
            R"(float4 main() : sv_target { float s = 0; [branch][flatten] if (s > 1) s = 0; return s; }
)",
            "main.fx(1,51): error: 'flatten' : [branch] and [flatten] cannot both be given").with_entry("main"),
    refuses("loop_and_unroll", "[loop] and [unroll] together",
            R"(float4 main() : sv_target { float s = 0; [loop] [unroll] for (int i = 0; i < 4; i++) s += i; return s; }
)",
            "main.fx(1,50): error: 'unroll' : [loop] and [unroll] cannot both be given").with_entry("main"),
    refuses("fastopt_and_unroll", "[fastopt] and [unroll] together, in either order",
            R"(float4 main() : sv_target { float s = 0; [unroll(2)] [fastopt] for (int i = 0; i < 4; i++) s += i; return s; }
)",
            "main.fx(1,55): error: 'fastopt' : [unroll] and [fastopt] cannot both be given").with_entry("main"),
    compiles("fastopt_with_loop", "[fastopt] goes with [loop]",
             R"(float4 main() : sv_target { float s = 0; [fastopt] [loop] for (int i = 0; i < 4; i++) s += i; return s; }
)",
             {}).with_entry("main"),
    refuses("matrix_swizzle_mixed_notations", "a matrix swizzle mixing the _m00 and _11 notations",
            R"(float4 main() : sv_target { float3x2 m = 0; float2 p = m._11_m00; return p.xyxy; }
)",
            "main.fx(1,58): error: '_11_m00' : a matrix swizzle mixes the _m00 and _11 notations").with_entry("main"),
    refuses("row_major_twice", "row_major twice",
            R"(row_major row_major float4x4 m;
float4 main() : sv_target { return m[0]; }
)",
            "main.fx(1,11): error: 'row_major' : the qualifier is given twice").with_entry("main"),
    refuses("row_major_and_column_major", "row_major and column_major together",
            R"(column_major row_major float4x4 m;
float4 main() : sv_target { return m[0]; }
)",
            "main.fx(1,14): error: 'row_major' : row_major and column_major contradict each other").with_entry("main"),
    refuses("row_major_on_vector", "row_major on a vector",
            R"(row_major float4 v;
float4 main() : sv_target { return v; }
)",
            "main.fx(1,1): error: 'row_major' : only a matrix has a packing, not float4").with_entry("main"),
    refuses("column_major_on_packed_typedef", "column_major on a typedef that has its packing",
            R"(typedef row_major float4x4 RM;
column_major RM m;
float4 main() : sv_target { return m[0]; }
)",
            "main.fx(2,1): error: 'column_major' : the typedef 'RM' is row_major").with_entry("main"),
    refuses("packing_on_struct", "a packing qualifier is for a matrix, not a struct",
            R"(struct S { float4x4 m; };
typedef row_major float4x4 RM;
row_major RM r;
column_major S s;
float4 main() : sv_target { return r[0] + s.m[0]; }
)",
            "main.fx(4,1): error: 'column_major' : only a matrix has a packing, not S").with_entry("main"),
    refuses("packing_on_array_typedef", "a packing qualifier is for a matrix, not an array typedef",
            R"(typedef float4x4 pair[2];
row_major pair p;
float4 main() : sv_target { return p[0][0]; }
)",
            "main.fx(2,1): error: 'row_major' : only a matrix has a packing, not pair").with_entry("main"),
    refuses("repeating_swizzle_written", "a swizzle that repeats a component, written",
            R"(float4 main() : sv_target
{
    float4 x = 0;
    x.xx = float2(1, 2);
    return x;
}
)",
            "main.fx(4,10): error: 'xx' : a swizzle that repeats a component cannot be written").with_entry("main"),
    refuses("repeating_matrix_swizzle_written", "a matrix swizzle that repeats an element, written",
            R"(float4x4 m;
float4 main() : sv_target { float4x4 w = m; w._m00_m00 += float2(1, 2); return w[0]; }
)",
            "main.fx(2,47): error: '_m00_m00' : a swizzle that repeats a component cannot be written").with_entry("main"),
    refuses("repeating_swizzle_out_argument", "a repeating swizzle as an out argument",
            R"(void f(out float2 x) { x = 2; }
float4 main() : sv_target { float4 y = 0; f(y.xx); return y; }
)",
            "main.fx(2,47): error: 'xx' : a swizzle that repeats a component cannot be written").with_entry("main"),
    refuses("division_by_constant_zero", "division by a constant zero",
            R"(float4 main() : sv_target { float a = 2; a /= 0.0; return a; }
)",
            "main.fx(1,44): error: '/' : division by a constant zero").with_entry("main"),
    refuses("division_by_static_const_zero", "division by a static const zero or a constant expression of zero",
            R"(static const float z = 0;
static const float2 half_zero = {0, 1};
float4 main() : sv_target { float2 a = 1; a /= half_zero; float4 b = 1; b %= (2 - 2); return a.x / z + b; }
)",
            "main.fx(3,75): error: '%' : division by a constant zero").with_entry("main"),
    refuses("division_by_unwritten_static", "division by a static that nothing initialises or writes: it is 0",
            R"(static uint i;
float4 main() : sv_target { return 1 / i; }
)",
            "main.fx(2,38): error: '/' : division by a constant zero").with_entry("main"),
    compiles("division_by_written_statics", "a static given a value, assigned in part, or written as an out argument is no zero",
             R"(static float a = 2;
static float2 b;
static float c;
void set(out float x) { x = 4; }
float4 main() : sv_target { b.x = 1; set(c); return float4(1 / a, (1 / b).x, 1 / c, 0); }
)",
             {}).with_entry("main"),
    refuses("seven_values_for_float4_array", "seven values for an implicit-size array of float4",
            R"(float4 main() : sv_target
{
    float4 a[] = {1, 2, 3, 4, 5, 6, 7};
    return a[0];
}
)",
            "main.fx(3,12): error: 'a' : 7 initial values do not fit the type float4[]").with_entry("main"),
    refuses("glslang_types_in_hlsl_names", "glslang's types are named as HLSL names them in its messages",
            R"(struct S { float a; float2 b[2]; };
float4 main() : sv_target { S s; float4 v = s; return v; }
)",
            "main.fx(2,43): error: '=' :  cannot convert from 'struct { float a; float2[2] b; }' to 'float4'").with_entry("main"),
    refuses("three_values_for_float4", "three values for a float4",
            R"(float4 main() : sv_target { float4 v = {1, 2, 3}; return v; }
)",
            "main.fx(1,36): error: 'v' : 3 initial values do not fit the type float4").with_entry("main"),
    refuses("brace_list_short_of_array", "a brace list that does not fill an array names the array's size",
            R"(float4 main() : sv_target { float2 q = 1; float a[2] = {q, 3}; return a[0]; }
)",
            "main.fx(1,49): error: 'a' : 3 initial values do not fit the type float[2]").with_entry("main"),
    refuses("brace_list_counts_components", "a brace list's values count their components where the text shows them",
            R"(float4 main() : sv_target
{
    float3 a = 1;
    float4 fits = {a.xy, -a.z, 1};
    float2 pairs[2] = {float2(1, 2), a.xy};
    float4 v = {a, 1, 2};
    return v + fits + pairs[1].xyxy;
}
)",
            "main.fx(6,12): error: 'v' : 5 initial values do not fit the type float4").with_entry("main"),
    refuses("float_float1_overloads_ambiguous", "overloads on float and float1 make the call ambiguous",
            R"(float g(float x) { return 1; }
float g(float1 x) { return 2; }
float4 main() : sv_target { float y = 1; return g(y); }
)",
            "main.fx(3,49): error: 'g' : ambiguous call to overloaded function: its overloads differ only by a type against another of as many components (float1 and float, float2x2 and float4)").with_entry("main"),
    compiles("float_float1_overloads_uncalled", "overloads on float and float1, or float2x2 and float4, may both be declared when nothing calls them",
             R"(float g(float x) { return 1; }
float g(float1 x) { return 2; }
float4 h(float2x2 x) { return 2; }
float4 h(float4 x) { return 1; }
float4 main() : sv_target { return 0.5; }
)",
             {"vec4(0.5)"}).with_entry("main"),
    refuses("literal_overloads_ambiguous", "an unsuffixed integer literal against int and uint overloads is ambiguous",
            R"(float f(int x) { return 1; }
float f(uint x) { return 2; }
float4 main() : sv_target { return f(3); }
)",
            "main.fx(3,36): error: 'f' : ambiguous call to overloaded function: a literal argument is as near one overload's parameter as the other's").with_entry("main"),
    refuses("bool_overloads_ambiguous", "a bool literal against int and float overloads is ambiguous",
            R"(float f(int x, float y) { return 1; }
float f(float x, float y) { return 2; }
float4 main() : sv_target { return f(true, 1); }
)",
            "main.fx(3,36): error: 'f' : ambiguous call to overloaded function: a literal argument is as near one overload's parameter as the other's").with_entry("main"),
    compiles("literal_overloads_chosen", "a suffixed literal or a typed argument chooses between int and uint overloads",
             R"(float f(int x) { return 0.25; }
float f(uint x) { return 0.5; }
float4 main() : sv_target { int i = 1; return f(3u) + f(i); }
)",
             {}).with_entry("main"),
    compiles("overload_ranking", "a call takes the overload ranked nearest: a scalar widened to a vector of its type before a promotion to double, a vector narrowed to a scalar of its type before one of another type",
             R"(float f(float2 x) { return 0.5; }
float f(double x) { return 0.25; }
float g(int x) { return 2; }
float g(uint x) { return 4; }
float4 main() : sv_target { float a = 0; int2 b = 1; return float4(f(a), g(b), g(uint2(1, 1)), f(float(0))); }
)",
             {"vec4(0.5, 2.0, 4.0, 0.5)"}).with_entry("main"),
    refuses("overload_ranking_tie", "two overloads as near a call's argument make it ambiguous: two widenings",
            R"(float f(float3 x) { return 1; }
float f(float4 x) { return 2; }
float4 main() : sv_target { float a = 0; return f(a); }
)",
            "main.fx(3,49): error: 'f' : ambiguous call to overloaded function: two overloads are as near the argument's type 'float'").with_entry("main"),
    refuses("matrix_vector_overloads_ambiguous", "overloads on float2x2 and float4 make a call ambiguous, even with a float4",
            R"(float4 h(float2x2 x) { return 2; }
float4 h(float4 x) { return 1; }
float4 main() : sv_target { return h(float4(0, 0, 0, 0)); }
)",
            "main.fx(3,36): error: 'h' : ambiguous call to overloaded function: its overloads differ only by a type against another of as many components (float1 and float, float2x2 and float4)").with_entry("main"),
    refuses("array_over_65536", "an array of more than 65536 elements is refused",
            R"(float4 ps_main() : COLOR { float a[65536]; float b[65537]; a[0] = 1; b[0] = 2; return a[0] + b[0]; }
)",
            "main.fx(1,50): error: 'b' : an array has at most 65536 elements"),
    refuses("argument_shape_no_overload", "an argument of a shape no overload takes",
            R"(float f(float4 v) { return v.x; }
float4 main() : sv_target { float3 y = 1; return f(y); }
)",
            "main.fx(2,50): error: 'f' : no matching overloaded function found").with_entry("main"),
    refuses("expression_for_inout", "an expression for an inout parameter",
            R"(void bump(inout float o) { o += 1; }
float4 main() : sv_target
{
    float x = 0;
    bump(x + 1);
    return x;
}
)",
            "main.fx(5,12): error: 'bump' : argument 1 is out or inout, and is not an l-value").with_entry("main"),
    refuses("out_parameter_default", "a default value on an out parameter",
            R"(void f(out float x = 1) { x = 2; }
float4 main() : sv_target { float y; f(y); return y; }
)",
            "main.fx(1,18): error: 'x' : an out or inout parameter cannot have a default value").with_entry("main"),
    refuses("entry_result_without_semantic", "an entry point result without a semantic",
            R"(float4 main() { return 0; }
)",
            "main.fx(1,8): error: 'main' : the entry point's output has no semantic").with_entry("main"),
    refuses("struct_output_without_semantic", "a struct member output without a semantic",
            R"(struct S { float4 c; };
S main() { S s; s.c = 1; return s; }
)",
            "main.fx(2,3): error: 'main' : the entry point's output has no semantic").with_entry("main"),
    refuses("return_from_switch_in_loop", "a return from a switch inside a loop",
            R"(float4 v;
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
)",
            "main.fx(13,25): error: 'return' : a return from a switch inside a loop cannot be compiled for ps_3_0").with_entry("main"),
    compiles("return_from_switch_unrolled_or_unused", "a return from a switch in a loop the compiler unrolls, or in a function nobody calls, compiles",
             R"(float4 v;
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
)",
             {"switch (int(trunc(layer_c[0].w)))"}).with_entry("main"),
    refuses("missing_semicolon_between_declarations", "a missing ';' between two declarations",
            R"(float a = 1 float b = 2;
float4 main() : sv_target { return a + b; }
)",
            "main.fx(1,13): error: 'float' : a ';' or ',' is missing before this declaration").with_entry("main"),
    refuses("uniform_declared_twice", "a uniform declared twice at file scope",
            R"(float4 a, k : register(c3);
float4 k;
float4 main() : sv_target { return a + k; }
)",
            "main.fx(2,8): error: 'k' : redefinition: the name is declared twice at file scope").with_entry("main"),
    compiles("uniform_in_both_ifdef_branches", "a uniform declared in both branches of #ifdef is declared once",
             R"(#ifdef X
float4 k;
#else
float4 k;
#endif
float4 main() : sv_target { return k; }
)",
             {"// c0 k"}).with_entry("main"),
    compiles("refusals_skip_left_out_branches", "the refusals skip the branches the file's own directives leave out",
             R"(#define FANCY 0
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
)",
             {"_entryPointOutput = vec4(1.0);"}).with_entry("main"),
    refuses("refusals_read_taken_branch", "the refusals read a branch the file's own directives take",
            R"(#define FANCY 1
#if FANCY
float4 main() : sv_target { float a = 1; return a / 0; }
#endif
)",
            "main.fx(3,51): error: '/' : division by a constant zero").with_entry("main"),
    refuses("refusals_read_undecided_branch", "the refusals read a branch the file's own directives do not decide",
            R"(#ifdef DEFINED_ELSEWHERE
float4 f() : sv_target { uniform float u; return u; }
#endif
float4 main() : sv_target { return 1; }
)",
            "main.fx(2,26): error: 'uniform' : a local variable cannot be uniform").with_entry("main"),
    refuses("missing_semicolon_in_function", "a missing ';' between two declarations without values, in a function",
            R"(float4 main() : sv_target
{
    float a float b;
    a = b = 1;
    return a;
}
)",
            "main.fx(3,13): error: 'float' : a ';' or ',' is missing before this declaration").with_entry("main"),
    refuses("refusal_in_included_file", "a refusal in an included file names that file",
            R"(#include "lib.fxh"
float4 main() : sv_target { return 0; }
//-- file lib.fxh
static uniform float4 k;
)",
            "lib.fxh(1,8): error: 'uniform' : a variable cannot be both static and uniform").with_entry("main"),
    refuses("vector_intrinsic_of_one_row_matrix", "dot() of a 1xN matrix is refused: the vector intrinsics take no matrix",
            R"(float1x4 m;
float4 ps_main() : COLOR { return dot(m, float4(1, 1, 1, 1)); }
)",
            "main.fx(2,35): error: 'dot' : a matrix is no argument of dot(); it takes vectors and scalars"),
    refuses("one_column_from_one_row", "a 3x1 return value from a 1x3 is refused: each dimension may only shrink",
            R"(float3x1 f() { return float1x3(1, 2, 3); }
float4 ps_main() : COLOR { return float4(f(), 0); }
)",
            "main.fx(1,16): error: 'return' : cannot implicitly convert from 'float1x3' to 'float3x1'"),
    refuses("noise_reached", "noise() where the entry point reaches it is refused at the call",
            R"(float4 g(float2 p) { return noise(p); }
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return g(uv); }
)",
            "main.fx(1,29): error: 'noise' : noise() is computed only in texture-fill shaders, not in a pixel shader"),
    compiles("noise_not_reached", "noise() in a function the entry point never calls compiles",
             R"(float4 g(float2 p) { return noise(p) + noise(p.x); }
float4 ps_main() : COLOR { return 1; }
)",
             {"vec4(1.0)"}),
    refuses("register_offset_overflow", "a register offset past the register file, the sum of two large numbers",
            R"(float4 k : register(c9223372036854775807[1]);
float4 ps_main() : COLOR { return k; }
)",
            "main.fx(1,21): error: 'c9223372036854775807' : the register offset is outside the register file"),
    refuses("register_offset_division", "a register offset whose integer division would trap",
            R"(float4 k : register(c[(-9223372036854775807-1)/-1]);
float4 ps_main() : COLOR { return k; }
)",
            "main.fx(1,21): error: 'c' : the register offset is outside the register file"),
    refuses("register_offset_too_deep", "a register offset nested too deep for the compiler",
            R"(float4 k : register(c[((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))]);
float4 ps_main() : COLOR { return k; }
)",
            "main.fx(1,22): error: '[' : the register offset nests parentheses and signs too deep"),
    refuses("array_dimension_out_of_range", "an unused local array of more than 65536 elements",
            R"(float4 ps_main() : COLOR { float a[65537]; return 0; }
)",
            "main.fx(1,34): error: 'a' : an array has at most 65536 elements"),
    refuses("implicit_array_of_zero", "an implicit-size array of arrays of none",
            R"(static float a[][0] = {1};
float4 ps_main() : COLOR { return 1; }
)",
            "main.fx(1,14): error: 'a' : an array has at least one element in each dimension"),
    refuses("unclosed_one_row_index", "an unclosed index of a 1xN matrix at the end of the file",
            R"(float1x4 m;
float4 ps_main() : COLOR { return m[0)",
            "main.fx(2,36): error: syntax error: unexpected end of file: '[' is not closed"),
    refuses("state_block_type_as_value", "a type is no value of a state block entry",
            R"(sampler s = sampler_state { foo = float; };
float4 ps_main() : COLOR { return 0; }
)",
            "main.fx(1,35): error: 'float' : a type is no value here"),
    refuses("state_block_count", "one state block for a sampler array of two",
            R"(sampler t[2] { { Filter = POINT; } };
float4 ps_main() : COLOR { return 0; }
)",
            "main.fx(1,14): error: '{' : 1 state blocks for a variable of 2 components"),
    refuses("state_block_index_expression", "a state block entry's index is a number, not an expression",
            R"(sampler s { dogs[3 + 4] = 10; };
float4 ps_main() : COLOR { return 0; }
)",
            "main.fx(1,18): error: '3' : a state block entry's index is a whole number as written"),
    refuses("state_block_undeclared_indexed", "an undeclared name in a state block is a const int, never indexed",
            R"(DepthStencilState d { Field = foobar[2]; };
float4 ps_main() : COLOR { return 0; }
)",
            "main.fx(1,37): error: '[' : 'foobar' is a const int, which is not indexed"),
    refuses("state_block_other_function_local", "another function's local is undeclared in a state block",
            R"(float4 g() { float a[2] = {0.25, 0.5}; return a[0]; }
float4 ps_main() : COLOR { float c { foo = a[1]; }; return g(); }
)",
            "main.fx(2,45): error: '[' : 'a' is a const int, which is not indexed"),
    refuses("state_block_call_arity", "a call in a state block names a function with as many parameters",
            R"(float4 f(float a, float b) { return a + b; }
float g { Field = f(foo); };
float4 ps_main() : COLOR { return 0; }
)",
            "main.fx(2,19): error: 'f' : no function 'f' takes these 1 arguments"),
    refuses("state_block_then_value", "after a state block only ',' or ';'",
            R"(float f {} = 1;
float4 ps_main() : COLOR { return f; }
)",
            "main.fx(1,12): error: '=' : syntax error: a state block ends its declarator"),
    refuses("construct_gs_with_so_arity", "ConstructGSWithSO takes 2 or 6 arguments",
            R"(GeometryShader g = ConstructGSWithSO(1, 2, 3);
float4 ps_main() : COLOR { return 0; }
)",
            "main.fx(1,20): error: 'ConstructGSWithSO' : ConstructGSWithSO takes 2 or 6 arguments, not 3"),
    refuses("sampler_state_to_float4", "a sampler_state is no value of a float4",
            R"(float4 f = sampler_state { MipFilter = LINEAR; };
float4 ps_main() : COLOR { return f; }
)",
            "main.fx(1,12): error: 'sampler_state' : cannot implicitly convert from a sampler_state to float4"),
    refuses("static_list_with_sampler_state", "a static's brace list holding a sampler_state is its value, of another type",
            R"(static float4 f = { sampler_state { MipFilter = LINEAR; }, 1, 2, 3 };
float4 ps_main() : COLOR { return f; }
)",
            "main.fx(1,21): error: 'sampler_state' : cannot implicitly convert from a sampler_state to float4"),
    refuses("sampler_array_state_count", "a sampler array's list holds one sampler_state per element",
            R"(sampler s[2] = { sampler_state { MinFilter = Point; }, };
float4 ps_main() : COLOR { return tex2D(s[0], float2(0, 0)); }
)",
            "main.fx(1,9): error: 's' : 1 initial values do not fit the type sampler"),
    refuses("static_struct_with_sampler", "a static variable cannot hold a sampler in a struct",
            R"(struct A { sampler s; float4 v; };
struct B { A a; };
struct C { float4 v; };
static C c;
uniform B u;
static B b;
float4 ps_main() : COLOR { return c.v + b.a.v; }
)",
            "main.fx(6,10): error: 'b' : a static variable cannot hold a sampler"),
    refuses("built_in_type_typedef_at_file_scope", "a typedef at file scope cannot take a built-in type's name",
            R"(typedef float2 Dword;
typedef float2 dword;
float4 ps_main() : COLOR { return 0; }
)",
            "main.fx(2,16): error: 'dword' : a built-in type's name cannot be redefined at file scope"),
    refuses("built_in_type_variable_at_file_scope", "a global cannot take a built-in type's name",
            R"(float4 double;
float4 ps_main() : COLOR { float4 float = 1; return float; }
)",
            "main.fx(1,8): error: 'double' : a built-in type's name is no variable name at file scope"),
    refuses("in_on_global", "in, out and inout are not for globals",
            R"(uniform in float4 f;
float4 ps_main() : COLOR { return f; }
)",
            "main.fx(1,9): error: 'in' : a global variable cannot be in, out or inout"),
    refuses("out_const_parameter", "an out parameter cannot be const, an inout one can",
            R"(void f(out const float4 c) { }
void g(inout const float4 c) { }
float4 ps_main() : COLOR { float4 c = 0; g(c); f(c); return c; }
)",
            "main.fx(1,12): error: 'const' : an out parameter cannot be const (an inout one can)"),
};
INSTANTIATE_TEST_SUITE_P(Refusals, CompileTable, ValuesIn(kRefusalRows), row_name<Row>);

// Uniforms of every type, registers as the platform allocates them, and
// initial values (docs/platform-rules.md); the pixel table shows their values.
const Row kUniformRows[] = {
    compiles("bool_if_condition_b_register", "a bool read only as an if condition is a b-register, which nothing sets",
             R"(float4 pv_time : register(c0);
uniform bool use_red = true;
float4 ps_main() : COLOR { if (use_red) return 1; if (!use_red) return 0.5; return pv_time; }
)",
             {"// b0 use_red", "// c0 pv_time"}, "layer_c[1]"),
    compiles("bool_register_bn", "register(bN) places a bool in that b-register, read as a value too; the free ones fill the rest",
             R"(bool later;
bool fixed : register(b0);
float4 ps_main() : COLOR { if (later) return 1; return fixed ? 0.5 : 0.25; }
)",
             {"// b0 fixed", "// b1 later", "false ? 0.5 : 0.25"}, "layer_c"),
    compiles("struct_consecutive_registers", "a struct takes consecutive registers, a register for each member",
             R"(struct S { float a; float2 b; float2x2 m; };
S s;
float4 t;
float4 ps_main() : COLOR { return s.a + s.b.xyxy + s.m[1].xyxy + t; }
)",
             {"// c0-c3 s", "// c4 t", "layer_c[0].x", "layer_c[1].xy", "vec2(layer_c[2].y, layer_c[3].y)"}),
    refuses("uniform_struct_with_bool", "a uniform struct with a bool member is refused",
            R"(struct S { float a; bool on; };
S s;
float4 ps_main() : COLOR { return s.a; }
)",
            "main.fx(2,3): error: 's' : a uniform struct with bool members is not supported here"),
    compiles("cbuffer_members", "cbuffer members are constant registers, in declaration order with the globals",
             R"(float4 a;
cbuffer cb { float4 v = {5, 6, 7, 8}; };
float4 z;
float4 ps_main() : COLOR { return a + v + z; }
)",
             {"// c0 a", "// c1 v", "// c2 z", "layer_c[0] + layer_c[1]) + layer_c[2]"}, "vec4(5.0"),
    compiles("used_columns_of_column_major", "only the used columns of a column-major matrix take registers",
             R"(float4x2 a;
float4 b;
float4 ps_main() : COLOR { return float4(a[0].x, a[1].x, a[2].x, a[3].x) + b; }
)",
             {"// c0 a", "// c1 b", "constants layer_c[2]"}),
    compiles("row_major_rows_read", "a row-major matrix takes the rows read, up to the last",
             R"(row_major float4x4 m;
float4 b;
float4 ps_main() : COLOR { return m[1] + b; }
)",
             {"// c0-c1 m", "// c2 b"}),
    compiles("pragma_pack_matrix_from_its_line", "#pragma pack_matrix counts from its line, in included files too; a typedef keeps its packing",
             R"(float2x2 a;
#include "rows.fxh"
float2x2 b;
#pragma pack_matrix(column_major)
float2x2 c;
RM d;
float4 ps_main() : COLOR { return float4(a[0], b[0]) + float4(c[0], d[0]); }
//-- file rows.fxh
#pragma pack_matrix(row_major)
typedef float2x2 RM;
)",
             {"// c0-c1 a", "// c2-c3 c", "// c4 b", "// c5 d"}),
    compiles("struct_members_packed_where_declared", "a struct's matrix members keep the packing in force where the struct is declared",
             R"(#pragma pack_matrix(row_major)
struct S { float2x2 m; };
#pragma pack_matrix(column_major)
S s;
float2x2 c;
float4 ps_main() : COLOR { return float4(s.m[0], c[0]); }
)",
             {"// c0-c1 c", "// c2 s", "layer_c[2].xy"}),
    compiles("typedef_packing_where_declared", "an array typedef keeps the packing where it is declared; a plain typedef before any pragma takes the packing where it is used",
             R"(typedef float2x2 plain_t;
#pragma pack_matrix(row_major)
typedef float2x2 pair_t[2];
#pragma pack_matrix(column_major)
pair_t a;
#pragma pack_matrix(row_major)
plain_t p;
float4 ps_main() : COLOR { return float4(a[1][0], p[1]); }
)",
             {"// c0-c2 a", "// c3-c4 p", "layer_c[2].xy, layer_c[4].xy"}),
    compiles("const_global_is_uniform", "a const global without a value is a uniform",
             R"(const float4 k;
static const float4 zero;
float4 ps_main() : COLOR { return k + zero; }
)",
             {"// c0 k", "layer_c[0]"}),
    compiles("const_global_with_value_is_uniform", "a const global with a value is a uniform too, its value the default; static const folds; a const return type stays",
             R"(const float k = 0.5;
const static float g = 2;
static const float h = 0.25;
const float2 v = {1, 2};
const float4 f() { return 1; }
float4 ps_main() : COLOR { return float4(k, h, g, v.y) + f(); }
)",
             {"// c0 k", "// c1 v", "vec4(layer_c[0].x, 0.25, g, layer_c[1].y) + vec4(1.0)"}),
    refuses("const_global_written", "a const global with a value is a uniform, which a shader may not write",
            R"(const float k = 0.5;
float4 ps_main() : COLOR { k = 1; return k; }
)",
            "main.fx(2,33): error: 'assign' :  l-value required \"$Global\" (can't modify a uniform)"),
    compiles("sampler_array_units", "a sampler array takes consecutive units; each element read is a sampler",
             R"(sampler s[2];
sampler2D t[3] : register(s4);
float4 ps_main() : COLOR { return tex2D(s[1], float2(0.5, 0.5)) + tex2D(t[2], float2(0.5, 0.5)); }
)",
             {"sampler s1 s_1 2D", "sampler s6 t_2 2D", "// s1 s[1]", "// s6 t[2]"}, "uniform sampler2D s["),
    compiles("samplers_largest_first", "unannotated samplers take the free units largest first",
             R"(sampler one;
sampler two[2];
sampler three[3];
float4 ps_main() : COLOR { return 100 * tex2D(three[2], 0.5) + 10 * tex2D(two[0], 0.5) + tex2D(one, 0.5); }
)",
             {"// s2 three[2]", "// s3 one", "// s4 two[0]"}),
    refuses("sampler_array_run_time_index", "a sampler array read by a run-time index is refused",
            R"(sampler s[2];
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s[(int)uv.x], uv); }
)",
            "main.fx(1,9): error: 's' : a sampler array is read here only by constant indices"),
    compiles("statics_start_at_zero", "statics without an initializer start at zero",
             R"(static struct { float4 x; float3 y; } s;
float next() { static float n; n += 1; return n; }
float4 ps_main() : COLOR { return s.x + next(); }
)",
             {"float n = 0.0;", " s = "}),
    compiles("nested_vector_braces", "nested braces of a vector's initializer fill its components in order",
             R"(float4 ps_main(float2 uv : TEXCOORD0) : COLOR { float4 v = {1, {2, 3}, 4}; float2x2 m = {{uv.x, 2}, {3, 4}}; return v + m[1].xyxy; }
)",
             {"vec4(1.0, 2.0, 3.0, 4.0)"}),
    compiles("brace_list_of_decimals", "a brace list of decimals is regrouped too",
             R"(struct pair { float2 a; float3 b; };
float4 ps_main() : COLOR { pair p = {0.5, 2, .25, 4, 5.5e1}; return float4(p.a, p.b.yz); }
)",
             {"pair(vec2(0.5, 2.0), vec3(0.25, 4.0, 55.0))"}),
    refuses("struct_brace_list_regrouped", "a struct's brace list is regrouped as glslang matches it, and lines and columns stay after it",
            R"(struct pair { float2 a; float3 b; };
float4 ps_main() : COLOR
{
    pair p = {1, 2,
        3, 4, 5}; /* a comment */ pair q = {p.a, p.b};
    return float4(p.a, q.b.yz) + zz;
}
)",
            "main.fx(6,34): error: 'zz' : unknown variable"),
    compiles("aggregate_cast_constructor", "a cast between aggregates is a constructor of the components",
             R"(struct s4 { float3 a; float b; };
float4 ps_main(float4 k : TEXCOORD0) : COLOR { float f[4] = {k.x, 2, 3, 4}; s4 v; v = (s4)f; return float4(v.a, v.b); }
)",
             {"s4(vec3(_"}),
    refuses("brace_list_unknown_size", "a brace list with a value whose size the text does not show keeps glslang's message",
            R"(struct pair { float2 a; float3 b; };
float3 f() { return 1; }
float4 ps_main() : COLOR { pair p = {1, 2, f(), 5}; return p.b.x; }
)",
            "main.fx(3,51): error: 'initializer list' : wrong number of structure members"),
    refuses("struct_brace_list_too_few", "a struct's brace list of too few values is refused, a struct array's too",
            R"(struct pair { float2 a; float3 b; };
float4 ps_main() : COLOR { pair q[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; pair p = {1, 2, 3, 4}; return p.b.x + q[1].a.x; }
)",
            "main.fx(2,77): error: 'p' : 4 initial values do not fit the type pair"),
    compiles("aggregate_cast_narrows", "a cast of a larger aggregate takes its first components",
             R"(struct s4 { float3 a; float b; };
float4 ps_main() : COLOR { float f[5] = {1, 2, 3, 4, 5}; s4 v = (s4)f; return v.b; }
)",
             {"s4(vec3("}),
    refuses("aggregate_cast_too_few", "a cast of a smaller aggregate stays refused",
            R"(struct s4 { float3 a; float b; };
float4 ps_main() : COLOR { float f[3] = {1, 2, 3}; s4 v = (s4)f; return v.b; }
)",
            "main.fx(2,64): error: 'constructor' : Number of constructor parameters does not match the number of structure fields"),
    compiles("array_cast_outside_initializer", "a cast to an array type outside an initializer assigns the elements one by one",
             R"(float4 ps_main(float3 u : TEXCOORD0) : COLOR { float c[3]; c = (float[3])u; return c[2]; }
)",
             {"_entryPointOutput = vec4(in_TEXCOORD0.z);"}),
    refuses("narrowing_out_of_matrix", "a matrix of more than one row and column does not narrow into a vector",
            R"(float4 ps_main() : COLOR { float2x2 m = {1, 2, 3, 4}; float3 v = (float3) m; return v.x; }
)",
            "main.fx(1,67): error: 'float3' : cannot convert from 'float2x2' to 'float3'"),
    refuses("narrowing_into_column", "nothing narrows into a matrix of more than one row but a matrix",
            R"(float4 ps_main() : COLOR { float4 v = {1, 2, 3, 4}; float3x1 m; m = (float3x1) v; return 0; }
)",
            "main.fx(1,70): error: 'float3x1' : cannot convert from 'float4' to 'float3x1'"),
    refuses("implicit_aggregate_same_scalars", "an aggregate is assigned another of as many components of the same scalar types only",
            R"(struct A { float3 a; float b; };
struct B { float3 a; int b; };
float4 ps_main() : COLOR { float f[4] = {1, 2, 3, 4}; A a; a = f; B b; b = f; return a.a.xyzx; }
)",
            "main.fx(3,72): error: 'b' : cannot implicitly convert the assigned value to the type of 'b'"),
    refuses("aggregate_argument_out", "an aggregate passed to an inout or out parameter of another type is refused",
            R"(struct A { float3 a; float b; };
struct B { float2 a; float2 b; };
float4 g(inout B b) { b.a = 0; return 1; }
float4 ps_main() : COLOR { A a = {1, 2, 3, 4}; return g(a); }
)",
            "main.fx(4,55): error: 'g' : no matching overloaded function found"),
    refuses("aggregate_argument_other_scalars", "an aggregate argument of other scalar types does not convert implicitly",
            R"(struct A { float3 a; float b; };
struct C { float2 a; int2 b; };
float4 h(C c) { return c.a.xyxy; }
float4 ps_main() : COLOR { A a = {1, 2, 3, 4}; return h(a); }
)",
            "main.fx(4,55): error: 'h' : no matching overloaded function found"),
    refuses("struct_object_read", "a struct whose texture is read keeps it, which the layer cannot translate",
            R"(Texture2D tex;
sampler s;
struct A { float c; Texture2D t; };
float4 ps_main() : COLOR { A a = {1, tex}; return a.c + a.t.Sample(s, 0.5); }
)",
            "main.fx(4,8): error: 'ps_main' : this shader uses a construct the layer cannot translate to GLSL 330; it may compile on the platform"),
    refuses("struct_object_number", "a number is no struct's texture",
            R"(Texture2D tex;
struct A { float c; Texture2D t; };
float4 ps_main() : COLOR { A a = {1, 2}; return a.c; }
)",
            "main.fx(3,40): error: 'initializer list' : wrong number of structure members"),
    refuses("arrays_of_arrays_read_by_row", "an array of arrays read by a row stays as declared, which the layer cannot translate: never one flat array read as the nested one",
            R"(float4 f(float4 a[2]) { return a[1]; }
float4 ps_main() : COLOR { float4 c[2][2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}; return f(c[1]); }
)",
            "main.fx(2,8): error: 'ps_main' : this shader uses a construct the layer cannot translate to GLSL 330; it may compile on the platform"),
    refuses("arrays_of_arrays_read_whole", "an array of arrays passed whole stays as declared",
            R"(float4 g(float4 a[2][2]) { return a[1][1]; }
float4 ps_main() : COLOR { float4 c[2][2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}; return g(c); }
)",
            "main.fx(2,8): error: 'ps_main' : this shader uses a construct the layer cannot translate to GLSL 330; it may compile on the platform"),
    refuses("arrays_of_arrays_in_macro", "an array of arrays a macro names stays as declared: the macro may index it otherwise",
            R"(#define ROW(k) c[k]
float4 ps_main() : COLOR { float4 c[2][2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}; return ROW(1)[0] + c[1][1]; }
)",
            "main.fx(2,8): error: 'ps_main' : this shader uses a construct the layer cannot translate to GLSL 330; it may compile on the platform"),
    refuses("arrays_of_arrays_before_include", "an array of arrays an included file may read stays as declared",
            R"(float4 ps_main() : COLOR { float4 c[2][2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
#include "read.fxh"
    return c[1][1]; }
//-- file read.fxh
c[0][1] = 0;
)",
            "main.fx(1,8): error: 'ps_main' : this shader uses a construct the layer cannot translate to GLSL 330; it may compile on the platform"),
    compiles("arrays_of_arrays_flat", "an array of arrays local to a function or static is one flat array, indexed "
             "i * M + j, within indices, casts and lists, its brace list read whatever its inner braces",
             R"(static float2 s[2][2] = {1, 2, 3, 4, 5, 6, 7, 8};
float4 ps_main(float2 p : VPOS) : COLOR { float4 c[2][2] = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}};
    int i = p.x; float4 v[2] = {c[i][1], (float4)c[1][i]}; return v[1] + s[i][c[0][1].x - 5].xyxy; }
)",
             {"vec4 _", "[4]"}),
};
INSTANTIATE_TEST_SUITE_P(Uniforms, CompileTable, ValuesIn(kUniformRows), row_name<Row>);

// Spellings the platform's compiler takes (spelling_rules.cpp, declaration_spellings.cpp); the pixel table shows their values.
const Row kSpellingRows[] = {
    compiles("unread_registers_may_overlap", "registers reserved by unread globals may overlap",
             R"(float4 a : register(c0);
float4x2 b : register(c0);
float4 used;
float4 ps_main() : COLOR { return used; }
)",
             {"// c2 used"}),
    compiles("sampler_array_states_ignored", "a sampler array's sampler_state initializers are ignored",
             R"(sampler s[2] = { sampler_state { MinFilter = Point; },
    sampler_state { MinFilter = Linear; } };
float4 ps_main() : COLOR { return tex2D(s[1], float2(0.5, 0.5)); }
)",
             {"// s1 s[1]"}),
    compiles("effect_shader_objects_ignored", "an effect's shader objects are ignored: CompileShader, ConstructGSWithSO, compile",
             R"(VertexShader vs = CompileShader(vs_3_0, vs_main());
GeometryShader gs = ConstructGSWithSO(CompileShader(gs_4_0, gs_main()), "POSITION.xyz");
PixelShader ps = compile ps_3_0 ps_main();
float4 ps_main() : COLOR { return 1; }
)",
             {"_entryPointOutput = vec4(1.0);"}),
    compiles("typedef_named_like_type", "a typedef in a body named like a type counts from its line to the end of its block",
             R"(float3 a;
float4 f() { float3 before = a; typedef float4 float3; float3 after = 2; return before.xyzx + after; }
float4 ps_main() : COLOR { float3 v = a; return f() + v.xyzx; }
)",
             {"// c0 a", "layer_c[0].xyz.xyzx + vec4(2.0)"}),
    compiles("built_in_type_spellings", "DWORD is dword, matrix and vector in any case the built-in types, but a typedef's spelling",
             R"(typedef float2 vEctor;
Vector v;
maTrix m;
vEctor p;
DWORD d;
float4 ps_main() : COLOR { typedef float2 dword; dword w = {1, 2}; return v + m[1] + p.xyxy + d + w.xyxy; }
)",
             {"// c0-c3 m", "// c4 v", "// c5 p", "// c6 d"}),
    refuses("precise_as_name", "precise as a name keeps its name in messages",
            R"(float4 ps_main() : COLOR { float precise = 1; float precise = 2; return precise; }
)",
            "main.fx(1,64): error: 'precise' : redefinition"),
    refuses("derived_struct_keeps_columns", "after a derived struct lines and columns stay",
            R"(struct base { float4 x; };
  struct derived : base { float4 y; }; float g;
float4 ps_main() : COLOR { derived d = (derived)0; return d.x + d.z; }
)",
            "main.fx(3,67): error: 'z' : no such field in structure"),    compiles("register_offset_in_float", "a register offset is computed in float and truncated",
             R"(float a : register(c0[0.6 + 0.6]);
float4 ps_main() : COLOR { return a; }
)",
             {"// c1 a"}),
    compiles("state_blocks_ignored", "state blocks, state objects and passes are read and ignored",
             R"(sampler s { Filter = LINEAR; MaxAnisotropy = 3; dogs[3] = {1, {2, "s"}}; Filter = <any>; };
float2 v { { a = 1; }, { b = foobar.x; } };
BlendState bs { random_field = 1; };
DepthStencilState ds { DepthEnable = false; };
RasterizerState rs { CullMode = None; };
technique { pass { cat = {1, 2}; SetPixelShader(CompileShader(ps_3_0, ps_main())); } }
float4 ps_main() : COLOR { return v.xyxy; }
)",
             {"// c0 v"}),
    compiles("local_state_blocks", "a local's state block is ignored, with more declarators after it",
             R"(float4 ps_main() : COLOR { float a { foo = bar; }; float b {}, c = 0.5; struct { int i; } s { x = y; }; return c; }
)",
             {"0.5"}),
    compiles("local_names_in_state_blocks", "a state block in a body reads the function's parameters and locals",
             R"(float4 f(float p[2]) { float b { foo = p[1]; }; return p[0]; }
float4 ps_main() : COLOR { float a[2] = {0.25, 0.5}; float c { foo = a[1]; }; return f(a); }
)",
             {"0.25"}),
    compiles("unsigned_int_types", "unsigned on an int type or an int typedef is its uint type",
             R"(typedef int2 pair;
unsigned int2 v;
unsigned pair w;
float4 ps_main() : COLOR { return float4(v, w); }
)",
             {"// c0 v", "// c1 w"}),
    compiles("single_before_cbuffer", "single before a cbuffer is a modifier, elsewhere a name",
             R"(single cbuffer cb { float4 single; };
float4 ps_main() : COLOR { return single; }
)",
             {"// c0 single"}),
    compiles("default_with_sampler_state_dropped", "a uniform's default list holding a sampler_state is dropped whole",
             R"(float4 f = {
    sampler_state { foo = BAR; },
    1, 2, 3
};
float4 g = { 1, 2, 3, 4 };
float4 ps_main() : COLOR { return f + g; }
)",
             {"// c0 f", "// c1 g"}),
    compiles("texture_in_any_case", "texture in any case is the effect's texture, a typedef's spelling the typedef's",
             R"(typedef float4 texturE;
Texture a;
teXture b < string name = "b.png"; >;
texturE v;
float4 ps_main() : COLOR { return v; }
)",
             {"// c0 v"}),
    compiles("texture2d_is_object", "texture2D is the Texture2D object, sampled with a sampler state",
             R"(texture2D t < string name = "b.png"; >;
sampler s = sampler_state { Texture = <t>; };
float4 ps_main() : COLOR { return t.Sample(s, float2(0, 0)); }
)",
             {"sampler s0 t_s 2D", "uniform sampler2D t_s;", "texture(t_s, vec2(0.0))"}),
    compiles("derived_member_hides_base", "a derived struct's member hides the base's of that name",
             R"(struct A { float4 x; float4 y; };
struct B : A { float4 x; };
B d;
float4 ps_main() : COLOR { return d.x + d.y; }
)",
             {"// c0-c2 d", "layer_c[2] + layer_c[1]"}),
};
INSTANTIATE_TEST_SUITE_P(Spellings, CompileTable, ValuesIn(kSpellingRows), row_name<Row>);

// Constructs the platform's compiler takes that glslang or SPIRV-Cross did not
// (docs/platform-rules.md); the pixel table shows their values.
const Row kConstructRows[] = {
    compiles("run_time_index_uniform_vector", "a run-time index into a uniform vector reads a copy of the register",
             R"(float4 a;
float i;
float4 ps_main() : COLOR { return float4(a.wzyx[i], a[i], 0, 1); }
)",
             {"= layer_c[0].wzyx;", "= layer_c[0];", "[uint(trunc(layer_c[1].x))]"}),
    compiles("run_time_index_uniform_array", "a run-time index into a uniform array is signed; a uniform matrix's row by a run-time index reads a copy",
             R"(float a[3];
float i;
float2x2 m;
float4 ps_main() : COLOR { return float4(a[i], m[i], 0); }
)",
             {"// c0-c2 a", "// c3-c4 m", "// c5 i", "layer_c[int(uint(trunc(layer_c[5].x))) * 1 + 0].x", "= transpose(mat2(layer_c[3].xy, layer_c[4].xy));"}),
    compiles("uniform_array_read_whole", "a uniform array read whole is a constructor of its registers",
             R"(float d[2];
float sum(float v[2]) { return v[0] + v[1]; }
float4 ps_main() : COLOR { float e[2] = d; InputPatch<float, 2> p = d; return float4(e[0], e[1], p[0], sum(d)); }
)",
             {"// c0-c1 d", "float[](layer_c[0].x, layer_c[1].x)"}),
    compiles("scalar_transpose_determinant_any_all", "transpose and determinant of a scalar are the scalar; any and all of a scalar test it",
             R"(float4 c;
float4 ps_main() : COLOR { return float4(transpose(5), determinant(c.y), any(c.x), all(0.5)); }
)",
             {"vec4(5.0, layer_c[0].y, float(layer_c[0].x != 0.0), float(0.5 != 0.0))"}),
    compiles("own_any_float", "a shader's own any(float) takes the place of the scalar helper",
             R"(bool any(float x) { return x > 1; }
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(any(uv.x), any(2), 0, 1); }
)",
             {"in_TEXCOORD0.x > 1.0"}, "!= 0.0"),
    compiles("static_initializer_calls", "a static initializer's calls are the entry point's, with another function defined between",
             R"(float half_of_one() { return 0.5; }
float other() { return 0; }
static float a = half_of_one() + 0.25;
static const int N = 2;
float d[N];
float4 ps_main() : COLOR { return float4(a, d[N - 1], 0, 1); }
)",
             {"// c0-c1 d", "a = 0.5 + 0.25;"}),
    compiles("texture_object_sampler_state", "a sampler state given a register and read only in one pair is that pair, on its register; another pair is a sampler of its own",
             R"(Texture2D t;
TextureCube c;
SamplerState s : register(s2);
sampler sc;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return t.SampleLevel(s, uv, 0) + t.SampleGrad(s, uv, 0, 0) + c.Sample(sc, float3(uv, 1)); }
)",
             {"sampler s2 s 2D", "sampler s0 c_sc CUBE", "uniform sampler2D s;", "textureLod(s, in_TEXCOORD0, 0.0)"}, "texture2D"),
    compiles("texture_sampler_pairs_own_registers", "each texture and sampler state pair is a sampler of its own; by units taken, the pairs first among equals, in their states' order",
             R"(sampler one;
Texture2D t;
TextureCube c;
sampler two[2];
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return tex2D(one, uv) + t.Sample(one, uv) + tex2D(two[1], uv) + c.Sample(two[0], float3(uv, 1)); }
)",
             {"// s1 two[1]", "// s2 t_one", "// s3 c_two", "// s4 one"}),
    refuses("texture_variable_read_before_given", "a static texture read before the function gives it its uniform stays a variable, which the layer cannot translate",
            R"(Texture2D tex;
sampler s;
static Texture2D t;
float4 ps_main() : COLOR { float4 a = t.Sample(s, 0.5); t = tex; return a + t.Sample(s, 0.5); }
)",
            "main.fx(4,8): error: 'ps_main' : this shader uses a construct the layer cannot translate to GLSL 330; it may compile on the platform"),
    refuses("texture_variable_given_in_block", "a texture given its uniform in a block of the function stays a variable",
            R"(Texture2D tex;
sampler s;
static Texture2D t;
float4 ps_main(float2 p : VPOS) : COLOR { if (p.x > 1) t = tex; return t.Sample(s, 0.5); }
)",
            "main.fx(4,8): error: 'ps_main' : this shader uses a construct the layer cannot translate to GLSL 330; it may compile on the platform"),
    refuses("texture_variable_given_twice", "a texture given two uniforms stays a variable",
            R"(Texture2D tex;
Texture2D other;
sampler s;
static Texture2D u;
float4 ps_main() : COLOR { u = tex; u = other; return u.Sample(s, 0.5); }
)",
            "main.fx(5,8): error: 'ps_main' : this shader uses a construct the layer cannot translate to GLSL 330; it may compile on the platform"),
    refuses("texture_variable_of_static", "a texture given a static texture stays a variable",
            R"(Texture2D tex;
sampler s;
static Texture2D none;
static Texture2D t = none;
float4 ps_main() : COLOR { return t.Sample(s, 0.5); }
)",
            "main.fx(5,8): error: 'ps_main' : this shader uses a construct the layer cannot translate to GLSL 330; it may compile on the platform"),
    refuses("texture_variable_of_other_type", "a texture given a uniform of another texture type stays a variable",
            R"(Texture2D tex;
sampler s;
static TextureCube c = tex;
float4 ps_main() : COLOR { return c.Sample(s, 0.5); }
)",
            "main.fx(4,8): error: 'ps_main' : this shader uses a construct the layer cannot translate to GLSL 330; it may compile on the platform"),
    refuses("texture_variable_in_macro", "a texture variable a macro names stays a variable",
            R"(Texture2D tex;
sampler s;
static Texture2D t = tex;
#define T t
float4 ps_main() : COLOR { return T.Sample(s, 0.5) + t.Sample(s, 0.5); }
)",
            "main.fx(5,8): error: 'ps_main' : this shader uses a construct the layer cannot translate to GLSL 330; it may compile on the platform"),
    compiles("cast_written_to", "a cast on the left of an assignment stores the value converted",
             R"(float4 ps_main(float4 c : TEXCOORD0) : COLOR {
    float4 p = 0, q = 0;
    (int4)p = float4(2.5, -3.7, 1.2, 0.9);
    (int4)q = c * 1.5 + 0.25 ; return p * 10 + q; }
)",
             {"trunc(vec4(2.5, -3.7, 1.2, 0.9)) * 10.0"}),
    compiles("casts_written_to_in_places", "casts written to: code after them on the line, after an if, a bool cast, out and inout arguments",
             R"(void set(out float4 o) { o = float4(2.5, -3.7, 1.2, 0.9); }
void bump(float k, inout float2 o) { o += k; }
float4 ps_main(float4 c : TEXCOORD0) : COLOR {
    float k = 0; float2 q = c.xy; float3 w = 0; float4 p = 0;
    (int)k = c.z; if (k > 1) (int)k = k + 0.75; (bool3)w = c.xyz;
    set((int4)p); bump((int)k, (int2)q);
    return p + k + float4(w, q.x); }
)",
             {"trunc(in_TEXCOORD0.z)", "abs(sign(in_TEXCOORD0.xyz))", "= trunc(trunc("}),
    compiles("bare_condition_no_braces",
             "a bare name as the condition of an if or a while without braces is a condition, not a cast",
             R"(float4 ps_main(float4 c : TEXCOORD0) : COLOR {
    bool b = c.x > 0.5; float x = 1, y = c.y;
    if (b) x = y;
    while (b) b = false;
    return x; }
)",
             {"if (in_TEXCOORD0.x > 0.5)", "= in_TEXCOORD0.y;"}),
    refuses("cast_written_fewer_components", "a cast written to with fewer components than the variable is refused",
            R"(void f(out float2 o) { o = 1.5; }
float4 ps_main() : COLOR { float4 v = 0; f((int2)v); return v; }
)",
            "main.fx(2,42): error: 'f' : no matching overloaded function found"),
    compiles("literal_call_of_own_intrinsic", "a call on literals of a function named like an intrinsic calls the shader's function",
             R"(float2 max(float2 a, float2 b) { return a + b; }
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(max(0.1, -2), max(uv, 1).x, max(uv.x, 0.5)); }
)",
             {"vec2(0.1) + vec2(-2.0)", "max(in_TEXCOORD0.x, 0.5)"}),
    compiles("matrix_max_common_shape", "max() of a 2x3 and a 3x2 matrix works row by row on their common 2x2; a cast and a constructor are typed",
             R"(float4 ps_main(float4 c : TEXCOORD0) : COLOR
{
    float2x3 a = {c.x, 2, 3, 4, 5, 6};
    float3x2 b = {6, 5, 4, 3, 2, 1};
    float2x2 r = max(a, b) + min((float2x2)b, float3x3(c.xyz, c.xyz, c.xyz));
    return float4(r);
}
)",
             {"max($a[0].xy, vec2(6.0, 5.0))), vec2(max($a[1].xy, vec2(4.0, 3.0)))", "min($b[0], $c[0].xy)), vec2(min($b[1], $c[1].xy))"}),
    compiles("own_matrix_max", "a shader's own max keeps its matrix calls",
             R"(float2x2 max(float2x3 x, float3x2 y) { return 7; }
float4 ps_main() : COLOR { float2x3 a = 1; float3x2 b = 2; return float4(max(a, b)); }
)",
             {"vec4(7.0, 7.0, 7.0, 7.0)"}),
};
INSTANTIATE_TEST_SUITE_P(Constructs, CompileTable, ValuesIn(kConstructRows), row_name<Row>);

// Overloads that differ only by half against float are two functions, each call
// going to the one its arguments match; the pixel table shows their values.
const Row kHalfOverloadRows[] = {
    compiles("half_overload_macro_name", "overloads on half and float: a macro's name is no free name for the half one",
             R"(#define a 3
float f(float4 x) { return 1; }
float f(half4 x) { return 2; } // b names nothing here either
float4 main() : sv_target { half4 h = 0; return float4(f(h), a, 0, 0); }
)",
             {"vec4(2.0, 3.0, 0.0, 0.0)"}).with_entry("main"),
    compiles("half_overload_float_default", "overloads on half and float: a call no overload wins or that the text does not type takes the float one",
             R"(float f(float4 x) { return 1; }
float f(half4 x) { return 2; }
float g(float a, half b) { return 1; }
float g(half a, float b) { return 2; }
float4 main() : sv_target { half4 h = 0; int4 i = 0; half s = 0; return float4(f(i), f(h * 2), f(s), g(s, s)); }
)",
             {"vec4(1.0);"}).with_entry("main"),
    refuses("half_overload_no_match", "overloads on half and float: an argument no overload takes is refused under the function's name",
            R"(struct P { float z; };
float fn(half4 x, float y) { return 2; }
float fn(float4 x, float y) { return 1; }
float4 main() : sv_target { half4 h = 0; P p = (P)0; return fn(h, p); }
)",
            "main.fx(4,61): error: 'fn' : no matching overloaded function found").with_entry("main"),
    compiles("half_overloads_in_branches", "half and float overloads in branches the preprocessor never both reads stay as they are",
             R"(#ifdef USE_HALF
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
)",
             {"vec4(1.0, 1.0, 1.0, 2.0)"}).with_entry("main"),
    refuses("half_overload_defined_twice", "a half overload defined twice is refused at its second body under the function's name",
            R"(float f(float4 x) { return 1; }
float f(half4 x) { return 2; }
float f(half4 x) { return 3; }
float4 main() : sv_target { half4 h = 0; return f(h); }
)",
            "main.fx(3,7): error: 'f' : function already has a body").with_entry("main"),
};
INSTANTIATE_TEST_SUITE_P(HalfOverloads, CompileTable, ValuesIn(kHalfOverloadRows), row_name<Row>);

// Constant indices out of range compile in code that never runs, and stay
// refused, at their bracket, in code that runs.
const Row kConstantIndexRows[] = {
    compiles("unrun_indices_out_of_range", "constant indices out of range in code that never runs compile, in an included file too",
             R"(#include "lib.fxh"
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
)",
             {"layer_c[0].wzyx"}),
    refuses("index_in_taken_constant_if", "an index out of range in the branch a constant if takes is refused",
            R"(float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    if (1)
        v = v[4];
    return v;
}
)",
            "main.fx(4,14): error: '[' :  vector index out of range '4'"),
    refuses("index_after_break", "an index out of range after a break is refused past the next case label",
            R"(float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    float4 arr[2] = {v, v};
    switch ((int)v.x) {
    case 0: v = 1; break; v = arr[7];
    case 1: v = arr[7]; break;
    }
    return v;
}
)",
            "main.fx(6,20): error: '[' :  array index out of range '7'"),
    refuses("matrix_index_in_loop_once", "a matrix index out of range in a loop that runs once is refused",
            R"(float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    float4x4 m = 0;
    for (int i = 0; i < 1; i++) v += m[7];
    return v;
}
)",
            "main.fx(4,39): error: '[' :  matrix index out of range '7'"),
    refuses("index_in_called_function", "an index out of range in a function the entry point calls is refused at its own bracket",
            R"(float4 f(float4 a[2]) { return a[0][1] + a[1][7]; }
float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    float4 arr[2] = {v, v};
    return f(arr);
}
)",
            "main.fx(1,46): error: '[' :  vector index out of range '7'"),
    refuses("negative_index", "a negative index is refused at its bracket, after others on the line",
            R"(float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    float4 arr[2] = {v, v};
    return arr[0] + arr[-1];
}
)",
            "main.fx(4,24): error: '[' :  index out of range '-1'"),
    refuses("index_in_static_initializer", "an index out of range in a static initializer is refused",
            R"(static const float4 k[2] = {float4(1, 2, 3, 4), float4(5, 6, 7, 8)};
static float4 g = k[2];
float4 ps_main() : COLOR { return g; }
)",
            "main.fx(2,20): error: '[' :  array index out of range '2'"),
    refuses("index_in_included_file", "an index out of range in code that runs in an included file names that file",
            R"(#include "lib.fxh"
float4 ps_main(float4 v : TEXCOORD0) : COLOR { if (false) return v[6]; return flipped(v); }
//-- file lib.fxh
float4 flipped(float4 a) { return a[4]; }
)",
            "lib.fxh(1,36): error: '[' :  vector index out of range '4'"),
};
INSTANTIATE_TEST_SUITE_P(ConstantIndices, CompileTable, ValuesIn(kConstantIndexRows), row_name<Row>);

// Known differences (docs/architecture.md): the platform compiles these.
const Row kKnownDifferenceRows[] = {
    refuses("max_of_computed_matrix", "max() of a matrix computed in the call is refused here: only names, constructors, casts and literals are typed",
            R"(float4 ps_main() : COLOR
{
    float2x3 a = {1, 2, 3, 4, 5, 6};
    float3x2 b = {6, 5, 4, 3, 2, 1};
    float2x2 r = max(a * 2, b);
    return float4(r);
}
)",
            "main.fx(5,18): error: 'max' : no matching overloaded function found"),
    refuses("half_overloads_in_included_file", "overloads on half and float in an included file are one function here",
            R"(#include "lib.fxh"
float4 main() : sv_target { half4 h = 0; return f(h); }
//-- file lib.fxh
float f(float4 x) { return 1; }
float f(half4 x) { return 2; }
)",
            "lib.fxh(2,7): error: 'f' : function already has a body").with_entry("main"),
    refuses("underscore_keeps_index_refusal", "a shader that declares _ keeps the refusal of an index out of range in code that never runs",
            R"(static float _ = 2;
float4 ps_main(float4 v : TEXCOORD0) : COLOR
{
    if (false)
        return v[5];
    return v * _;
}
)",
            "main.fx(5,17): error: '[' :  vector index out of range '5'"),
};
INSTANTIATE_TEST_SUITE_P(KnownDifferences, CompileTable, ValuesIn(kKnownDifferenceRows), row_name<Row>);
// clang-format on

}  // namespace
