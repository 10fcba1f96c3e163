/* The GL checker's draw of a program as the device first drew it, on a
   surfaceless context of this process, for recipes of every kind the device
   reports, and the recipes it refuses. */
#include "draw_recipe.h"
#include "gl_check.h"

#include <d3d9.h>

#include <gtest/gtest.h>

namespace {

/* A program with a sampler of each type and two inputs, as the compiler gives it. */
ShaderCode sampling_code()
{
    ShaderCode code;
    code.samplers = {{0, "s0", "2D"}, {1, "s1", "3D"}, {2, "s2", "CUBE"}, {5, "s5", "2D"}};
    code.inputs = {{"TEXCOORD0", "uv", 2}, {"COLOR0", "tint", 4}};
    code.glsl = "#version 330\n"
                "uniform sampler2D s0;\nuniform sampler3D s1;\nuniform samplerCube s2;\nuniform sampler2D s5;\n"
                "in vec2 uv;\nin vec4 tint;\n"
                "layout(location = 0) out vec4 color;\n"
                "void main() {\n"
                "    color = tint * (texture(s0, uv) + texture(s1, uv.xyx) + texture(s2, uv.xyy) +\n"
                "                    textureLod(s5, uv, 2.0));\n"
                "}\n";
    return code;
}

RecipeTexture texture(DWORD unit, D3DFORMAT format, DWORD width, DWORD height, DWORD levels)
{
    RecipeTexture recorded;
    recorded.unit = unit;
    recorded.format = (DWORD)format;
    recorded.width = width;
    recorded.height = height;
    recorded.levels = levels;
    recorded.states[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    recorded.states[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    recorded.states[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    recorded.states[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    return recorded;
}

DrawRecipe recipe(D3DFORMAT target, D3DFORMAT depth, DWORD fvf, DWORD stride, DWORD mode)
{
    DrawRecipe made;
    made.target_format = (DWORD)target;
    made.target_width = 640;
    made.target_height = 480;
    made.depth_format = (DWORD)depth;
    made.fvf = fvf;
    made.stride = stride;
    made.gl_mode = mode;
    made.textures.push_back(texture(0, D3DFMT_A32B32G32R32F, 640, 480, 1));
    return made;
}

const DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
const DWORD kTriangleStrip = 0x0005, kTriangles = 0x0004, kPoints = 0x0000, kLines = 0x0001;

class CheckerDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::string why;
        static bool context = gl_check_context(&why);
        if (!context)
            GTEST_SKIP() << "no surfaceless GL context: " << why;
    }
    bool draws(const DrawRecipe &drawn)
    {
        ShaderCode code = sampling_code();
        std::string log;
        unsigned program = gl_check_program(code, &log);
        EXPECT_NE(program, 0u) << log;
        bool ok = program && gl_draw_program(program, code, drawn);
        gl_release_program(program);
        return ok;
    }
};

TEST_F(CheckerDraw, EachKindOfRecipeDraws)
{
    struct Row {
        const char *name;
        DrawRecipe drawn;
    };
    DrawRecipe textures = recipe(D3DFMT_A8R8G8B8, D3DFMT_D24S8, kQuadFvf, 24, kTriangleStrip);
    textures.textures = {texture(0, D3DFMT_X8R8G8B8, 256, 256, 9), texture(5, D3DFMT_A16B16G16R16F, 640, 480, 4),
                         texture(1, D3DFMT_A8R8G8B8, 8, 8, 1)};  // a 2D texture where the program samples 3D
    textures.textures[1].states[D3DSAMP_MIPFILTER] = D3DTEXF_LINEAR;
    textures.textures[1].states[D3DSAMP_ADDRESSU] = D3DTADDRESS_MIRRORONCE;
    textures.textures[1].states[D3DSAMP_ADDRESSV] = D3DTADDRESS_BORDER;
    const Row rows[] = {
        {"the viewer's first pass", recipe(D3DFMT_A32B32G32R32F, D3DFMT_D24S8, kQuadFvf, 24, kTriangleStrip)},
        {"its second, into the back buffer", recipe(D3DFMT_X8R8G8B8, D3DFMT_D24S8, kQuadFvf, 24, kTriangleStrip)},
        {"half floats, no depth buffer", recipe(D3DFMT_A16B16G16R16F, D3DFMT_UNKNOWN, kQuadFvf, 24, kTriangles)},
        {"a depth buffer without stencil", recipe(D3DFMT_A8R8G8B8, D3DFMT_D16, kQuadFvf, 24, kTriangles)},
        {"colours and two sets, a wider stride",
         recipe(D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN,
                D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2 | (1u << 18),
                64,  // set 1 of three floats
                kTriangleStrip)},
        {"points", recipe(D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, kQuadFvf, 24, kPoints)},
        {"lines", recipe(D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, kQuadFvf, 24, kLines)},
        {"textures of each size class, levels and states, and units with none", textures},
    };
    for (const Row &row : rows) {
        EXPECT_TRUE(draws(row.drawn)) << row.name;
        DrawRecipe decoded;
        EXPECT_TRUE(decode_draw_recipe(encode_draw_recipe(row.drawn), &decoded)) << row.name;
    }
}

TEST_F(CheckerDraw, ARecipeTheDeviceCannotHaveIsRefusedUndrawn)
{
    struct Row {
        const char *name;
        DrawRecipe drawn;
    };
    DrawRecipe bad_texture = recipe(D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, kQuadFvf, 24, kTriangleStrip);
    bad_texture.textures[0].format = 12345;
    const Row rows[] = {
        {"an unknown target format", recipe((D3DFORMAT)12345, D3DFMT_UNKNOWN, kQuadFvf, 24, kTriangleStrip)},
        {"a depth format as the target", recipe(D3DFMT_D24S8, D3DFMT_UNKNOWN, kQuadFvf, 24, kTriangleStrip)},
        {"an unknown depth format", recipe(D3DFMT_A8R8G8B8, (D3DFORMAT)12345, kQuadFvf, 24, kTriangleStrip)},
        {"vertices the device does not draw", recipe(D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, D3DFVF_XYZ, 24, kTriangleStrip)},
        {"a stride shorter than a vertex", recipe(D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, kQuadFvf, 16, kTriangleStrip)},
        {"an unknown texture format", bad_texture},
    };
    for (const Row &row : rows)
        EXPECT_FALSE(draws(row.drawn)) << row.name;
}

/* What the device never sends: a truncated or padded recipe, sizes of 0 or
   beyond 65536, more than 16 units, or more than 13 levels. */
TEST(DrawRecipeBytes, AnythingButOneWholeRecipeIsRefused)
{
    DrawRecipe valid = recipe(D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, kQuadFvf, 24, kTriangleStrip);
    const std::string bytes = encode_draw_recipe(valid);
    DrawRecipe decoded;
    ASSERT_TRUE(decode_draw_recipe(bytes, &decoded));
    auto with = [&valid](void (*change)(DrawRecipe *)) {
        DrawRecipe changed = valid;
        change(&changed);
        return encode_draw_recipe(changed);
    };
    const std::pair<const char *, std::string> rows[] = {
        {"empty", ""},
        {"cut inside a number", bytes.substr(0, bytes.size() - 1)},
        {"cut after a number", bytes.substr(0, bytes.size() - 4)},
        {"one number more", bytes + std::string(4, '\0')},
        {"a target of width 0", with([](DrawRecipe *r) { r->target_width = 0; })},
        {"a target too tall", with([](DrawRecipe *r) { r->target_height = 65537; })},
        {"a texture of height 0", with([](DrawRecipe *r) { r->textures[0].height = 0; })},
        {"a unit beyond 15", with([](DrawRecipe *r) { r->textures[0].unit = 16; })},
        {"no level", with([](DrawRecipe *r) { r->textures[0].levels = 0; })},
        {"14 levels", with([](DrawRecipe *r) { r->textures[0].levels = 14; })},
        {"17 units", with([](DrawRecipe *r) { r->textures.resize(17); })},
    };
    for (const auto &row : rows)
        EXPECT_FALSE(decode_draw_recipe(row.second, &decoded)) << row.first;
}

}  // namespace
