/* A linked GL program for one pixel shader: the compiler's fragment GLSL and
   the vertex shader the layer generates to feed its inputs. */
#ifndef LAYER_D3D9_PROGRAM_H
#define LAYER_D3D9_PROGRAM_H

#include "shader_code.h"

#include <epoxy/gl.h>

#include <string>

/* Vertex attribute locations of the generated vertex shaders. Attributes the
   vertex format lacks are disabled arrays and read their constant default. */
enum {
    kAttribPosition = 0,
    kAttribDiffuse = 1,
    kAttribSpecular = 2,
    kAttribTexcoord0 = 3,
    kTexcoordSets = 8,
};

struct ShaderProgram {
    GLuint program = 0;
    GLint constants = -1;  // uniform vec4 array: the c-register file
    int constant_count = 0;
    GLint target_size = -1;           // vec2, pixels of the bound render target
    GLint textured = -1;              // fixed-function default only: stage 0 has a texture
    unsigned uploaded_constants = 0;  // device's constants version last uploaded
    float uploaded_size[2] = {0, 0};
};

/* Compiles and links two GLSL stages; on failure writes GL's log as a
   refusal of `call` and returns 0. */
GLuint program_link(const std::string &vertex_glsl, const std::string &fragment_glsl, const char *call);

/* Links `code`; on failure writes GL's log as a refusal of `call` and returns false. */
bool program_build(const ShaderCode &code, const char *call, ShaderProgram *program);
void program_delete(ShaderProgram *program);

/* Links `code` with its vertex shader and no refusal line: 0, with GL's
   words in `log`, when the driver refuses it. */
GLuint program_link_quietly(const ShaderCode &code, std::string *log);

/* Makes `linked` current and gives each of `code`'s samplers its unit. */
void program_bind_samplers(GLuint linked, const ShaderCode &code);

/* The code of the fixed-function default of texture stage 0: the texture
   modulated by the diffuse colour, alpha from the texture; white without one. */
ShaderCode program_fixed_function_code();

#endif
