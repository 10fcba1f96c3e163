/* Printing the layer's shader code. */
#include "shader_listing.h"

#include "shader_code.h"

#include <sstream>

bool shader_listing(const DWORD *tokens, size_t size_in_bytes, std::string *listing)
{
    ShaderCode code;
    if (!decode_shader_code(tokens, size_in_bytes / sizeof(DWORD), &code))
        return false;
    std::ostringstream out;
    if (!code.constants.empty())
        out << "constants " << code.constants << '[' << code.constant_count << "]\n";
    for (const ShaderSampler &sampler : code.samplers)
        out << "sampler s" << sampler.unit << ' ' << sampler.name << ' ' << sampler.type << '\n';
    for (const ShaderInput &input : code.inputs)
        out << "input " << input.semantic << ' ' << input.name << ' ' << input.components << '\n';
    out << code.glsl;
    *listing = out.str();
    return true;
}
