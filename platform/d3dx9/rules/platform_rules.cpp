/* The platform's ps_3_0 rules, built into the translation; each names the
   documented behaviour of the ps_3_0 instruction (or of the platform
   compiler's lowering onto those instructions) that it follows. The rules on
   glslang's tree are in texture_objects.cpp, int_rules.cpp, matrix_rules.cpp,
   trig_rules.cpp, arithmetic_rules.cpp, constant_reads.cpp and
   loop_rules.cpp, in the order they run. */
#include "rules/platform_rules.h"

#include "rules/arithmetic_rules.h"
#include "text/lvalue_casts.h"
#include "registers/constant_reads.h"
#include "rules/int_rules.h"
#include "rules/loop_rules.h"
#include "rules/matrix_rules.h"
#include "rules/trig_rules.h"
#include "semantics.h"
#include "rules/texture_objects.h"
#include "tree/tree_edit.h"

#include <map>

namespace {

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

/* Rule: SV_Position as a ps_3_0 input is VPOS (the compiler maps the
   system-value name onto the Direct3D 9 register, vPos), so it holds whole
   pixel numbers. glslang makes it the built-in gl_FragCoord, the pixel's
   centre; renamed VPOS and made a plain input, it gets VPOS's value from
   platform_input_value. */
struct PositionInputs : public glslang::TIntermTraverser {
    void visitSymbol(glslang::TIntermSymbol *symbol) override
    {
        glslang::TQualifier &qualifier = symbol->getWritableType().getQualifier();
        if (qualifier.builtIn == glslang::EbvFragCoord && qualifier.storage == glslang::EvqVaryingIn) {
            qualifier.builtIn = glslang::EbvNone;
            qualifier.semanticName = "VPOS";
        }
    }
};

const uint32_t kOpFRem = 140;
const uint32_t kOpFMod = 141;
const uint32_t kOpTypePointer = 32;
const uint32_t kOpConstantNull = 46;
const uint32_t kOpVariable = 59;
const uint32_t kStorageClassPrivate = 6;

}  // namespace

const char *platform_rules_preamble() { return kPreamble; }

bool apply_platform_rules(glslang::TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors)
{
    size_t before = errors->size();
    PositionInputs inputs;
    tree->getTreeRoot()->traverse(&inputs);
    apply_texture_objects(tree, errors);
    // Ints become floats first: the other rules see the types the platform computes with.
    apply_int_rules(tree, errors);
    apply_lvalue_casts(tree, files, errors);
    apply_matrix_rules(tree, files, errors);
    apply_trig_rules(tree, errors);
    apply_arithmetic_rules(tree, errors);
    apply_constant_reads(tree, errors);
    apply_loop_rules(tree, files, errors);
    return errors->size() == before;
}

/* Rule: HLSL's fmod and float % truncate; glslang emits OpFMod, GLSL's
   floored mod(). OpFRem has the truncating meaning and the same operands. */
void truncate_float_remainders(std::vector<uint32_t> *words)
{
    for (size_t at = 5; at < words->size();) {
        uint32_t count = (*words)[at] >> 16;
        if (((*words)[at] & 0xFFFF) == kOpFMod)
            (*words)[at] = (count << 16) | kOpFRem;
        if (count == 0)
            break;
        at += count;
    }
}

/* Rule: a static without an initializer starts at zero, a static local too
   (it keeps its value from one call to the next, so it is a module-level
   Private variable): the platform's registers start each pixel cleared,
   where a GLSL global without an initializer is undefined. Each Private
   OpVariable without one gets an OpConstantNull of its type. */
void zero_initialize_statics(std::vector<uint32_t> *words)
{
    std::vector<uint32_t> &in = *words;
    if (in.size() < 5)
        return;
    std::map<uint32_t, uint32_t> pointee;  // Private pointer type -> its type
    std::map<uint32_t, uint32_t> null;     // type -> its OpConstantNull
    std::vector<uint32_t> out(in.begin(), in.begin() + 5);
    out.reserve(in.size() + 16);
    for (size_t at = 5; at < in.size();) {
        uint32_t count = in[at] >> 16, op = in[at] & 0xFFFF;
        if (count == 0 || at + count > in.size())
            return;
        if (op == kOpTypePointer && count == 4 && in[at + 2] == kStorageClassPrivate)
            pointee[in[at + 1]] = in[at + 3];
        if (op == kOpVariable && count == 4 && in[at + 3] == kStorageClassPrivate && pointee.count(in[at + 1])) {
            uint32_t type = pointee[in[at + 1]];
            if (!null.count(type)) {
                null[type] = out[3]++;
                out.insert(out.end(), {(3u << 16) | kOpConstantNull, type, null[type]});
            }
            out.insert(out.end(), {(5u << 16) | kOpVariable, in[at + 1], in[at + 2], in[at + 3], null[type]});
        } else {
            out.insert(out.end(), in.begin() + at, in.begin() + at + count);
        }
        at += count;
    }
    words->swap(out);
}

/* Rule: VPOS ("vPos") holds the pixel's coordinates in whole numbers, where
   gl_FragCoord holds its centre, half a pixel further; row 0 is at the top,
   since the device draws without a flip. VFACE ("vFace") is +1 for a front
   face and -1 for a back one. glslang reads both as ordinary inputs; their
   declarations become macros on these values. */
std::string platform_input_value(const std::string &semantic, unsigned components)
{
    std::string type = components == 1 ? std::string("float") : "vec" + std::to_string(components);
    if (semantic == "VPOS")
        return components == 1   ? "(gl_FragCoord.x - 0.5)"
               : components == 2 ? "(gl_FragCoord.xy - vec2(0.5))"
                                 : type + "(gl_FragCoord.xy - vec2(0.5), " + (components == 3 ? "0.0)" : "0.0, 0.0)");
    if (semantic == "VFACE")
        return type + "(gl_FrontFacing ? 1.0 : -1.0)";
    return std::string();
}

/* Rule: outputs are bound by semantic, not by declaration order: COLORn is
   render target n ("oCn" registers), so COLOR0 reaches the one bound target
   and COLOR1-COLOR3 go nowhere. DEPTH ("oDepth") stays gl_FragDepth. */
int platform_output_location(const std::string &semantic)
{
    int color = semantic_index(semantic, "COLOR");
    int target = semantic_index(semantic, "SV_TARGET");
    int location = color >= 0 ? color : target;
    return location <= 3 ? location : -1;
}

std::string platform_rules_hlsl_names(const std::string &message)
{
    std::string text = message;
    const std::string helper = "layer_lit";
    for (size_t at = text.find(helper); at != std::string::npos; at = text.find(helper, at))
        text.replace(at, helper.size(), "lit");
    return text;
}
