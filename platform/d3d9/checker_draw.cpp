/* The GL checker's link of a program, and its draw of the program as the
   device first drew it (draw_recipe.h): the same target and depth formats,
   textures of each unit's format with the same levels and the same class of
   size (a power of two or not), the same sampler states, vertex layout and
   primitive, and the device's fixed state (culling on, no blending, depth
   test LEQUAL with a depth buffer). What is drawn is a single pixel: the
   driver's compile for that state is the point, and it lands in Mesa's disk
   cache, where the viewer's own first draw of the program finds it. */
#include "gl_check.h"

#include "formats.h"
#include "gl_objects.h"
#include "program.h"
#include "sampler_states.h"
#include "texture.h"
#include "vertex_format.h"

#include <string.h>

#include <vector>

namespace {

/* The smallest size of `size`'s class that has room for `levels` levels. */
UINT size_of_class(UINT size, UINT levels)
{
    UINT least = 1u << (levels - 1);
    bool power_of_two = (size & (size - 1)) == 0;
    if (power_of_two)
        return least;
    return least < 2 ? 3 : least + 1;
}

/* The GL objects of one draw, deleted together. */
struct DrawObjects {
    std::vector<std::pair<GlKind, GLuint>> made;
    GLuint make(GlKind kind)
    {
        GLuint name = gl_create(kind);
        made.push_back({kind, name});
        return name;
    }
    ~DrawObjects()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            gl_delete(it->first, it->second);
    }
};

GLsizei vertices_of(GLenum mode)
{
    switch (mode) {
    case GL_POINTS: return 1;
    case GL_LINES:
    case GL_LINE_STRIP: return 2;
    default: return 3;
    }
}

}  // namespace

unsigned gl_check_program(const ShaderCode &code, std::string *log) { return program_link_quietly(code, log); }

void gl_release_program(unsigned program) { gl_delete(kGlProgram, program); }

bool gl_draw_program(unsigned linked, const ShaderCode &code, const DrawRecipe &recipe)
{
    const FormatInfo *target_format = format_info((D3DFORMAT)recipe.target_format);
    const FormatInfo *depth_format = recipe.depth_format ? format_info((D3DFORMAT)recipe.depth_format) : nullptr;
    VertexLayout layout = vertex_layout(recipe.fvf);
    if (!target_format || target_format->depth || (recipe.depth_format && (!depth_format || !depth_format->depth)) ||
        !layout.pretransformed || recipe.stride < layout.size)
        return false;
    for (const RecipeTexture &texture : recipe.textures) {
        const FormatInfo *format = texture.format ? format_info((D3DFORMAT)texture.format) : nullptr;
        if (texture.format && (!format || format->depth))
            return false;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    DrawObjects objects;
    glActiveTexture(GL_TEXTURE0);
    GLuint target = objects.make(kGlTexture);
    glBindTexture(GL_TEXTURE_2D, target);
    texture_define_levels(target_format, 1, 1, 1);
    GLuint framebuffer = objects.make(kGlFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    if (depth_format) {
        GLuint depth = objects.make(kGlRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, depth_format->internal, 1, 1);
        GLenum attachment = depth_format->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    glViewport(0, 0, 1, 1);
    device_default_state(depth_format != nullptr);

    // A unit no texture is recorded for reads a black one of its sampler's type, as on the device.
    bool mirror_once = gl_has_mirror_once();
    for (const ShaderSampler &sampler : code.samplers) {
        const RecipeTexture *recorded = nullptr;
        for (const RecipeTexture &texture : recipe.textures)
            if ((int)texture.unit == sampler.unit)
                recorded = &texture;
        const FormatInfo *format = recorded && recorded->format ? format_info((D3DFORMAT)recorded->format) : nullptr;
        GLenum kind = sampler.type == "3D"     ? GL_TEXTURE_3D
                      : sampler.type == "CUBE" ? GL_TEXTURE_CUBE_MAP
                                               : GL_TEXTURE_2D;
        glActiveTexture(GL_TEXTURE0 + (GLenum)sampler.unit);
        GLuint texture = objects.make(kGlTexture);
        if (format && kind == GL_TEXTURE_2D) {
            glBindTexture(GL_TEXTURE_2D, texture);
            texture_define_levels(format, size_of_class(recorded->width, recorded->levels),
                                  size_of_class(recorded->height, recorded->levels), recorded->levels);
        } else {
            static const GLubyte kBlack[4] = {0, 0, 0, 255};
            glBindTexture(kind, texture);
            if (kind == GL_TEXTURE_3D)
                glTexImage3D(kind, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kBlack);
            for (int face = 0; kind != GL_TEXTURE_3D && face < (kind == GL_TEXTURE_2D ? 1 : 6); face++)
                glTexImage2D(kind == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8,
                             1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kBlack);
            glTexParameteri(kind, GL_TEXTURE_MAX_LEVEL, 0);
        }
        GLuint sampler_object = objects.make(kGlSampler);
        glBindSampler((GLuint)sampler.unit, sampler_object);
        if (recorded)
            sampler_apply_states(sampler_object, recorded->states, mirror_once);
    }

    program_bind_samplers(linked, code);
    GLint size = glGetUniformLocation(linked, "layer_target_size");
    glUniform2f(size, 1.0f, 1.0f);
    GLuint vertex_array = objects.make(kGlVertexArray);
    glBindVertexArray(vertex_array);
    GLuint buffer = objects.make(kGlBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // One triangle over the pixel, in the target's pixels, with rhw 1.
    std::vector<unsigned char> vertices(3 * recipe.stride, 0);
    const float corners[3][4] = {{-1, -1, 0, 1}, {4, -1, 0, 1}, {-1, 4, 0, 1}};
    for (int i = 0; i < 3; i++)
        memcpy(&vertices[(size_t)i * recipe.stride], corners[i], sizeof corners[i]);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)vertices.size(), vertices.data(), GL_STREAM_DRAW);
    vertex_layout_point(layout, 0, recipe.stride);
    glDrawArrays(recipe.gl_mode, 0, vertices_of(recipe.gl_mode));
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}
