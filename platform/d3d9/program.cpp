/* Building GL programs from the compiler's code buffers. The generated vertex
   shader places a pre-transformed vertex at pixel x + 0.5, y + 0.5 of GL's
   window space with no flip, so row 0 stays row 0 of every target. */
#include "program.h"

#include "gl_check.h"
#include "gl_objects.h"
#include "refusal.h"
#include "semantics.h"

#include <string.h>

#include <string>

namespace {

const char *kTypes[] = {"float", "vec2", "vec3", "vec4"};
const char *kSwizzles[] = {".x", ".xy", ".xyz", ""};

/* The attribute or constant a fragment input reads, as a GLSL expression;
   the compiler gives the semantic normalised. */
std::string input_source(const std::string &semantic)
{
    int color = semantic_index(semantic, "COLOR");
    if (color == 0)
        return "layer_diffuse";
    if (color == 1)
        return "layer_specular";
    int set = semantic_index(semantic, "TEXCOORD");
    if (set >= 0)
        return set < kTexcoordSets ? "layer_texcoord" + std::to_string(set) : "vec4(0.0, 0.0, 0.0, 1.0)";
    return "vec4(0.0)";
}

std::string vertex_source(const ShaderCode &code)
{
    std::string source = "#version 330\n"
                         "layout(location = 0) in vec4 layer_position;\n"
                         "layout(location = 1) in vec4 layer_diffuse;\n"
                         "layout(location = 2) in vec4 layer_specular;\n";
    for (int set = 0; set < kTexcoordSets; set++)
        source += "layout(location = " + std::to_string(kAttribTexcoord0 + set) + ") in vec4 layer_texcoord" +
                  std::to_string(set) + ";\n";
    source += "uniform vec2 layer_target_size;\n";
    for (const ShaderInput &input : code.inputs) {
        int components = input.components >= 1 && input.components <= 4 ? input.components : 4;
        source += std::string("out ") + kTypes[components - 1] + " " + input.name + ";\n";
    }
    // rhw is 1/w: scaling the whole clip position by w keeps the pixel place
    // and makes GL interpolate with the vertex's perspective.
    source += "void main() {\n"
              "    float w = layer_position.w != 0.0 ? 1.0 / layer_position.w : 1.0;\n"
              "    vec2 ndc = (layer_position.xy + 0.5) * 2.0 / layer_target_size - 1.0;\n"
              "    gl_Position = vec4(ndc, layer_position.z * 2.0 - 1.0, 1.0) * w;\n";
    for (const ShaderInput &input : code.inputs) {
        int components = input.components >= 1 && input.components <= 4 ? input.components : 4;
        source += "    " + input.name + " = (" + input_source(input.semantic) + ")" + kSwizzles[components - 1] + ";\n";
    }
    source += "}\n";
    return source;
}

/* What GL refused, and its log. */
struct GlRefusal {
    const char *why = "";
    std::string log;
};

/* A compiled stage, or 0 with what GL said in `refusal`. */
GLuint compile(GlKind kind, const std::string &source, GlRefusal *refusal)
{
    GLuint shader = gl_create(kind);
    const char *text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text_log[2048] = "";
        glGetShaderInfoLog(shader, sizeof text_log, nullptr, text_log);
        refusal->why = kind == kGlVertexShader ? "vertex shader does not compile" : "pixel shader does not compile";
        refusal->log = text_log;
        gl_delete(kind, shader);
        return 0;
    }
    return shader;
}

/* The linked program of two stages, or 0 with what GL said in `refusal`. */
GLuint link_stages(const std::string &vertex_glsl, const std::string &fragment_glsl, GlRefusal *refusal)
{
    GLuint vertex = compile(kGlVertexShader, vertex_glsl, refusal);
    GLuint fragment = vertex ? compile(kGlFragmentShader, fragment_glsl, refusal) : 0;
    if (!fragment) {
        gl_delete(kGlVertexShader, vertex);
        return 0;
    }
    GLuint linked = gl_create(kGlProgram);
    glAttachShader(linked, vertex);
    glAttachShader(linked, fragment);
    glLinkProgram(linked);
    gl_delete(kGlVertexShader, vertex);
    gl_delete(kGlFragmentShader, fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(linked, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text_log[2048] = "";
        glGetProgramInfoLog(linked, sizeof text_log, nullptr, text_log);
        refusal->why = "GL program does not link";
        refusal->log = text_log;
        gl_delete(kGlProgram, linked);
        return 0;
    }
    return linked;
}

}  // namespace

GLuint program_link(const std::string &vertex_glsl, const std::string &fragment_glsl, const char *call)
{
    GlRefusal refusal;
    GLuint linked = link_stages(vertex_glsl, fragment_glsl, &refusal);
    if (!linked)
        layer_refuse("d3d9", call, refusal.why, refusal.log.c_str());
    return linked;
}

GLuint program_link_quietly(const ShaderCode &code, std::string *log)
{
    GlRefusal refusal;
    GLuint linked = link_stages(vertex_source(code), code.glsl, &refusal);
    if (!linked)
        *log = std::string(refusal.why) + ": " + refusal.log;
    return linked;
}

void program_bind_samplers(GLuint linked, const ShaderCode &code)
{
    glUseProgram(linked);
    for (const ShaderSampler &sampler : code.samplers) {
        GLint location = glGetUniformLocation(linked, sampler.name.c_str());
        if (location >= 0)
            glUniform1i(location, sampler.unit);
    }
}

bool program_build(const ShaderCode &code, const char *call, ShaderProgram *program)
{
    *program = ShaderProgram();
    GLuint linked = program_link(vertex_source(code), code.glsl, call);
    if (!linked)
        return false;

    program->program = linked;
    if (!code.constants.empty()) {
        program->constants = glGetUniformLocation(linked, code.constants.c_str());
        program->constant_count = code.constant_count;
    }
    program->target_size = glGetUniformLocation(linked, "layer_target_size");
    program->textured = glGetUniformLocation(linked, "layer_textured");
    program_bind_samplers(linked, code);
    return true;
}

void program_delete(ShaderProgram *program)
{
    gl_delete(kGlProgram, program->program);
    *program = ShaderProgram();
}

ShaderCode program_fixed_function_code()
{
    ShaderCode code;
    code.samplers.push_back({0, "layer_stage0", "2D"});
    code.inputs.push_back({"COLOR0", "layer_in_diffuse", 4});
    code.inputs.push_back({"TEXCOORD0", "layer_in_uv", 2});
    code.glsl = "#version 330\n"
                "uniform sampler2D layer_stage0;\n"
                "uniform bool layer_textured;\n"
                "in vec4 layer_in_diffuse;\n"
                "in vec2 layer_in_uv;\n"
                "layout(location = 0) out vec4 layer_color;\n"
                "void main() {\n"
                "    vec4 texel = layer_textured ? texture(layer_stage0, layer_in_uv) : vec4(1.0);\n"
                "    layer_color = vec4(texel.rgb * layer_in_diffuse.rgb, texel.a);\n"
                "}\n";
    return code;
}
