/* Inputs and outputs by semantic, for the GLSL. */
#include "glsl/semantic_io.h"

#include "semantics.h"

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
