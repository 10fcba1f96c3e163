/* The raw GL frame: what the layer's Direct3D calls of one viewer frame come
   to on this driver when nothing stands between them and GL. */
#include "gl_baseline.h"

#include "app.h"
#include "render.h"

#include "shader_code.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

const int kWidth = k_width, kHeight = k_height, kPointSize = k_point_texture_size;

/* The screen quad in GL's clip space with the viewer's texture coordinates:
   row 0 of every target is GL's row 0, as in the layer. */
const float kQuad[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}};

bool compile_entry(const char *file, const char *entry, ShaderCode *code)
{
    ID3DXBuffer *buffer = NULL, *messages = NULL;
    bool ok = compile_shader(file, entry, &buffer, &messages) == 0 &&
              decode_shader_code((const DWORD *)buffer->GetBufferPointer(), buffer->GetBufferSize() / 4, code);
    if (!ok)
        fprintf(stderr, "%s %s: %s\n", file, entry, messages ? (const char *)messages->GetBufferPointer() : "");
    if (buffer)
        buffer->Release();
    if (messages)
        messages->Release();
    return ok;
}

/* Feeds the fragment inputs: TEXCOORD0 gets the quad's coordinates, anything
   else zero (the benchmark's shaders read TEXCOORD0 only). */
std::string vertex_source(const ShaderCode &code)
{
    std::string source = "#version 330\n"
                         "layout(location = 0) in vec2 position;\n"
                         "layout(location = 1) in vec2 uv;\n";
    std::string body = "    gl_Position = vec4(position, -1.0, 1.0);\n";
    for (const ShaderInput &input : code.inputs) {
        static const char *kTypes[] = {"float", "vec2", "vec3", "vec4"};
        const char *type = kTypes[input.components - 1];
        source += std::string("out ") + type + " " + input.name + ";\n";
        std::string value = input.semantic == "TEXCOORD0" ? "vec4(uv, 0.0, 1.0)" : "vec4(0.0)";
        body += "    " + input.name + " = " + type + "(" + value + ");\n";
    }
    return source + "void main() {\n" + body + "}\n";
}

GLuint compile_stage(GLenum stage, const std::string &source)
{
    GLuint shader = glCreateShader(stage);
    const char *text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

bool build_pass(const ShaderCode &code, GlPass *pass)
{
    GLuint vertex = compile_stage(GL_VERTEX_SHADER, vertex_source(code));
    GLuint fragment = compile_stage(GL_FRAGMENT_SHADER, code.glsl);
    pass->program = glCreateProgram();
    glAttachShader(pass->program, vertex);
    glAttachShader(pass->program, fragment);
    glLinkProgram(pass->program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(pass->program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = "";
        glGetProgramInfoLog(pass->program, sizeof log, nullptr, log);
        fprintf(stderr, "baseline program does not link: %s\n", log);
        return false;
    }
    glUseProgram(pass->program);
    for (const ShaderSampler &sampler : code.samplers)
        glUniform1i(glGetUniformLocation(pass->program, sampler.name.c_str()), sampler.unit);
    if (!code.constants.empty()) {
        pass->constants = glGetUniformLocation(pass->program, code.constants.c_str());
        pass->constant_count = code.constant_count;
    }
    return true;
}

GLuint create_texture(GLenum internal, GLsizei width, GLsizei height, GLenum format, GLenum type)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)internal, width, height, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

GLuint create_framebuffer(GLuint texture, GLuint depth_stencil)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_stencil);
    return framebuffer;
}

void draw_pass(const GlBaseline &b, const GlPass &pass, GLuint framebuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(pass.program);
    if (pass.constants >= 0)
        glUniform4fv(pass.constants, pass.constant_count, &b.constants[0][0]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace

bool baseline_create(const char *shader_file, int swap_interval, GlBaseline *b)
{
    ShaderCode codes[2];
    if (!compile_entry(shader_file, "ps_main", &codes[0]) || !compile_entry(shader_file, "ps_main_f", &codes[1]))
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    b->window = SDL_CreateWindow("baseline", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    b->context = b->window ? SDL_GL_CreateContext(b->window) : nullptr;
    if (!b->context) {
        fprintf(stderr, "baseline: no GL context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetSwapInterval(swap_interval);
    for (int i = 0; i < 2; i++)
        if (!build_pass(codes[i], &b->passes[i]))
            return false;

    glGenRenderbuffers(1, &b->depth_stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, b->depth_stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    b->float_target = create_texture(GL_RGBA32F, kWidth, kHeight, GL_RGBA, GL_FLOAT);
    b->back_buffer = create_texture(GL_RGBA8, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE);
    b->float_framebuffer = create_framebuffer(b->float_target, b->depth_stencil);
    b->back_framebuffer = create_framebuffer(b->back_buffer, b->depth_stencil);
    b->point_texture = create_texture(GL_RGBA32F, kPointSize, kPointSize, GL_RGBA, GL_FLOAT);
    b->point_memory.assign((size_t)kPointSize * kPointSize * 4, 0.0f);

    // Unit 0 reads the float target, unit 1 the figure, in both passes.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, b->point_texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, b->float_target);

    glGenVertexArrays(1, &b->vertex_array);
    glBindVertexArray(b->vertex_array);
    glGenBuffers(1, &b->vertices);
    glBindBuffer(GL_ARRAY_BUFFER, b->vertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof kQuad[0], (const void *)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof kQuad[0], (const void *)(2 * sizeof(float)));

    // The viewer's passes run with the platform's default depth test.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    return glGetError() == GL_NO_ERROR;
}

void baseline_destroy(GlBaseline *b)
{
    if (b->context) {
        for (GlPass &pass : b->passes)
            glDeleteProgram(pass.program);
        const GLuint textures[3] = {b->float_target, b->back_buffer, b->point_texture};
        glDeleteTextures(3, textures);
        const GLuint framebuffers[2] = {b->float_framebuffer, b->back_framebuffer};
        glDeleteFramebuffers(2, framebuffers);
        glDeleteRenderbuffers(1, &b->depth_stencil);
        glDeleteBuffers(1, &b->vertices);
        glDeleteVertexArrays(1, &b->vertex_array);
        SDL_GL_DeleteContext(b->context);
    }
    if (b->window)
        SDL_DestroyWindow(b->window);
    *b = GlBaseline();
}

void baseline_frame(GlBaseline &b, float seconds)
{
    memset(b.point_memory.data(), 0, b.point_memory.size() * sizeof(float));
    glActiveTexture(GL_TEXTURE1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPointSize, kPointSize, GL_RGBA, GL_FLOAT, b.point_memory.data());
    glActiveTexture(GL_TEXTURE0);

    b.constants[0][0] = seconds;
    draw_pass(b, b.passes[0], b.float_framebuffer);
    draw_pass(b, b.passes[1], b.back_framebuffer);

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(b.window, &width, &height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b.back_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, kWidth, kHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(b.window);
}
