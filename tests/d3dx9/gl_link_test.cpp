/* The translated GLSL on a real GL 3.3 core driver (headless): each shader
   compiles and links with a vertex stage written the way the device writes
   it from the code's input list, and every sampler and the register array are
   there to be set. */
#include "shader_files.h"

#include "shader_code.h"

#include <d3dx9.h>

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

/* Every input the device feeds, as the conventions between the halves state. */
std::string vertex_stage(const ShaderCode &code)
{
    std::ostringstream out;
    out << "#version 330\nlayout(location = 0) in vec4 position;\nlayout(location = 1) in vec2 uv;\n";
    for (const ShaderInput &input : code.inputs)
        out << "out " << (input.components == 1 ? std::string("float") : "vec" + std::to_string(input.components))
            << ' ' << input.name << ";\n";
    out << "void main()\n{\n    gl_Position = position;\n";
    for (const ShaderInput &input : code.inputs) {
        const char *value = input.semantic == "TEXCOORD0" ? "vec4(uv, 0.0, 1.0)"
                            : input.semantic == "COLOR0"  ? "vec4(1.0)"
                            : input.semantic == "COLOR1"  ? "vec4(0.0)"
                                                          : "vec4(0.0, 0.0, 0.0, 1.0)";
        const char *swizzle[] = {"", ".x", ".xy", ".xyz", ""};
        out << "    " << input.name << " = " << value << swizzle[input.components] << ";\n";
    }
    out << "}\n";
    return out.str();
}

GLuint compile_stage(GLenum stage, const std::string &text, std::string *log)
{
    GLuint shader = glCreateShader(stage);
    const char *source = text.c_str();
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    char info[2048] = "";
    glGetShaderInfoLog(shader, sizeof info, NULL, info);
    *log += info;
    return ok ? shader : 0;
}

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
)", "ps_main"},
};

TEST(GlLink, TranslationsCompileAndLinkOnTheDriver)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window *window = SDL_CreateWindow("gl", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();

    std::ostringstream example;
    example << std::ifstream(EXAMPLE_SHADER).rdbuf();
    ShaderFiles files;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        files.write(c.source ? c.source : example.str().c_str());
        LPD3DXBUFFER code = NULL;
        LPD3DXBUFFER messages = NULL;
        ASSERT_EQ(D3DXCompileShaderFromFileA("main.fx", NULL, NULL, c.entry, "ps_3_0", 0x8400, &code, &messages, NULL),
                  S_OK)
            << (messages ? static_cast<const char *>(messages->GetBufferPointer()) : "");
        ShaderCode shader;
        ASSERT_TRUE(decode_shader_code(static_cast<const DWORD *>(code->GetBufferPointer()),
                                       code->GetBufferSize() / 4, &shader));
        code->Release();
        if (messages)
            messages->Release();

        std::string log;
        GLuint vertex = compile_stage(GL_VERTEX_SHADER, vertex_stage(shader), &log);
        GLuint fragment = compile_stage(GL_FRAGMENT_SHADER, shader.glsl, &log);
        ASSERT_TRUE(vertex && fragment) << log << shader.glsl;
        GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        char info[2048] = "";
        glGetProgramInfoLog(program, sizeof info, NULL, info);
        EXPECT_TRUE(linked) << info << shader.glsl;
        for (const ShaderSampler &sampler : shader.samplers) {
            EXPECT_GE(glGetUniformLocation(program, sampler.name.c_str()), 0) << sampler.name;
        }
        if (!shader.constants.empty()) {
            EXPECT_GE(glGetUniformLocation(program, shader.constants.c_str()), 0);
        }
        glDeleteProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
    }

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
