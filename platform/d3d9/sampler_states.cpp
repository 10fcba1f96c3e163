/* A sampler's D3DSAMP_* states as a GL sampler object's parameters. */
#include "sampler_states.h"

#include "formats.h"

#include <string.h>

namespace {

// Turns an array of state values into parameter calls on one sampler object and keeps nothing
// between calls. Address modes outside the cases repeat, and mirror-once falls back to plain
// mirroring when the caller's flag says GL lacks it.
GLint gl_address(DWORD mode, bool mirror_once)
{
    switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return mirror_once ? GL_MIRROR_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

bool filter_linear(DWORD filter) { return filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC; }

}  // namespace

bool gl_has_mirror_once()
{
    // epoxy gives the version as ten times the major plus the minor, so 44 is GL 4.4, where this
    // mode became core.
    return epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge");
}

void sampler_apply_states(GLuint sampler, const DWORD *states, bool mirror_once)
{
    bool min_linear = filter_linear(states[D3DSAMP_MINFILTER]);
    // Direct3D sets the filters within and between levels apart, GL in one enum: linear with a
    // point mip filter gives GL_LINEAR_MIPMAP_NEAREST. D3DTEXF_NONE keeps the plain value, which
    // ignores mipmaps.
    GLint min = min_linear ? GL_LINEAR : GL_NEAREST;
    if (states[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
        min = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (filter_linear(states[D3DSAMP_MIPFILTER]))
        min = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        filter_linear(states[D3DSAMP_MAGFILTER]) ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, gl_address(states[D3DSAMP_ADDRESSU], mirror_once));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, gl_address(states[D3DSAMP_ADDRESSV], mirror_once));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, gl_address(states[D3DSAMP_ADDRESSW], mirror_once));
    float border[4];
    color_rgba(states[D3DSAMP_BORDERCOLOR], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    float bias;
    // The DWORD carries a float's bits, so they are copied, not converted: 0xBF800000 is -1.0.
    memcpy(&bias, &states[D3DSAMP_MIPMAPLODBIAS], sizeof bias);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, bias);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, (float)states[D3DSAMP_MAXMIPLEVEL]);
}
