/* Compiling generated GLSL with glslang's GLSL front end. */
#include "glsl/glsl_check.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

bool check_fragment_glsl(const std::string &glsl, std::string *log)
{
    glslang::TShader shader(EShLangFragment);
    // setStrings keeps the pointer it is given and copies nothing, so this variable and `glsl`
    // must both last through the parse.
    const char *text = glsl.c_str();
    shader.setStrings(&text, 1);
    if (!shader.parse(GetDefaultResources(), 330, ECoreProfile, false, false, EShMsgDefault)) {
        *log = shader.getInfoLog();
        return false;
    }
    // Declared after the shader so that it is destroyed first: the program holds a pointer to the
    // shader.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(EShMsgDefault)) {
        *log = program.getInfoLog();
        return false;
    }
    return true;
}
