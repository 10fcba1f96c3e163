/* The platform's rules written as HLSL that glslang reads before main.fx;
   each names the documented behaviour of the ps_3_0 instruction (or of the
   platform compiler's lowering onto those instructions) that it follows. */
#include "rules/platform_preamble.h"

#include "source/text_tokens.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/MachineIndependent/ParseHelper.h>

#include <sstream>

namespace {

/* Rule: the platform's compiler predefines no GL_ macro; glslang defines
   one for each extension it knows, and one for its profile (the GLSL
   profile names, set apart from that preamble), so that `#ifdef
   GL_ARB_gpu_shader5` would take a GLSL path. Each is undefined again,
   the names read from the preamble glslang's version parse context writes
   for the environment the compile sets (OpenGL client, SPIR-V 1.0). */
std::string glslang_macro_undefines()
{
    // glslang reads HLSL as version 500 of its core profile (its __VERSION__).
    const int hlsl_version = 500;
    glslang::TSymbolTable symbols;
    glslang::TIntermediate tree(EShLangFragment);
    TInfoSink sink;
    glslang::SpvVersion spirv;
    spirv.openGl = 100;
    spirv.spv = glslang::EShTargetSpv_1_0;
    glslang::TParseContext context(symbols, tree, false, hlsl_version, ECoreProfile, spirv, EShLangFragment, sink,
                                   false, EShMsgReadHlsl);
    std::string preamble;
    context.getPreamble(preamble);
    std::string undefines = "#undef GL_core_profile\n#undef GL_compatibility_profile\n#undef GL_es_profile\n";
    std::istringstream lines(preamble);
    for (std::string directive, name; lines >> directive >> name;) {
        if (directive == "#define")
            undefines += "#undef " + name + "\n";
        std::getline(lines, directive);
    }
    return undefines;
}

/* Rule: lit(n_dot_l, n_dot_h, m) = (1, max(n_dot_l, 0), s, 1), where s is 0
   when n_dot_l < 0 or n_dot_h < 0 and pow(n_dot_h, m) otherwise (the lit
   instruction's documented result; ps_3_0 has no lit, the compiler builds it
   from the same formula). glslang's own expansion multiplies instead of pow.
   The parameters carry a prefix so that a caller's #define cannot reach them.
   Rule: a DEPTH output is oDepth; glslang knows no DEPTH semantic, and
   SV_Depth is the same thing.
   Rule: mul() with a one-component vector cuts the matrix to its first row
   (vector on the left) or column (on the right); source_rules.cpp gives such
   calls these names.
   Rule: transpose() and determinant() of a scalar are the scalar, a 1x1
   matrix; any() and all() of a scalar test it against 0. glslang finds
   every matrix overload equally good for a scalar, or (any, all) emits a
   test SPIR-V allows on vectors only. A shader's own function of that name
   (source_rules.cpp defines layer_own_NAME for it) keeps the helper out. */
const char kPreamble[] =
    "#define DEPTH SV_Depth\n"
    "#define DEPTH0 SV_Depth\n"
    "float4 layer_lit(float layer_n_dot_l, float layer_n_dot_h, float layer_m)\n"
    "{\n"
    "    float layer_s = (layer_n_dot_l < 0 || layer_n_dot_h < 0) ? 0 : pow(layer_n_dot_h, layer_m);\n"
    "    return float4(1, max(layer_n_dot_l, 0), layer_s, 1);\n"
    "}\n"
    "#define lit layer_lit\n"
    "#ifndef layer_own_transpose\n"
    "float transpose(float layer_x) { return layer_x; }\n"
    "#endif\n"
    "#ifndef layer_own_determinant\n"
    "float determinant(float layer_x) { return layer_x; }\n"
    "#endif\n"
    "#ifndef layer_own_any\n"
    "bool any(float layer_x) { return layer_x != 0; }\n"
    "#endif\n"
    "#ifndef layer_own_all\n"
    "bool all(float layer_x) { return layer_x != 0; }\n"
    "#endif\n"
    "#define _1m(layer_v, layer_m) ((layer_v).x * (layer_m)[0])\n"
    "#define _m1(layer_m, layer_v) mul((layer_m), float4((layer_v).x, 0, 0, 0))\n";

}  // namespace

const char *platform_preamble() { return kPreamble; }

void undefine_glslang_macros(TextTokens *code, std::string *preamble, GeneratedNames *)
{
    // Only a file that names a GL_ macro or includes another can test one.
    if (code->text.find("GL_") == std::string::npos && code->text.find("include") == std::string::npos)
        return;
    static const std::string undefines = glslang_macro_undefines();
    *preamble += undefines;
}

std::string platform_preamble_hlsl_names(const std::string &message)
{
    std::string text = message;
    const std::string helper = "layer_lit";
    for (size_t at = text.find(helper); at != std::string::npos; at = text.find(helper, at))
        text.replace(at, helper.size(), "lit");
    return text;
}
