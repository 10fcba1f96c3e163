/* The device's drawing: scenes, Clear, and DrawPrimitiveUP through one
   streaming vertex buffer that is written in rounds. */
#include "device.h"

#include "draw_recipe.h"
#include "faults.h"
#include "pixel_shader.h"
#include "texture.h"

#include <string.h>

#include <algorithm>

namespace {

/* A primitive type as GL draws it: `count` primitives take
   vertices_each * count + vertices_more vertices. */
struct Primitive {
    D3DPRIMITIVETYPE type;
    GLenum mode;
    UINT vertices_each, vertices_more;
};

const Primitive kPrimitives[] = {
    {D3DPT_POINTLIST, GL_POINTS, 1, 0},
    {D3DPT_LINELIST, GL_LINES, 2, 0},
    {D3DPT_LINESTRIP, GL_LINE_STRIP, 1, 1},
    {D3DPT_TRIANGLELIST, GL_TRIANGLES, 3, 0},
    {D3DPT_TRIANGLESTRIP, GL_TRIANGLE_STRIP, 1, 2},
    {D3DPT_TRIANGLEFAN, GL_TRIANGLE_FAN, 1, 2},
};

const Primitive *primitive_of(D3DPRIMITIVETYPE type)
{
    for (const Primitive &primitive : kPrimitives)
        if (primitive.type == type)
            return &primitive;
    return nullptr;
}

}  // namespace

HRESULT Device::BeginScene()
{
    if (layer_fault(LayerCall::BeginScene) || in_scene_)
        return D3DERR_INVALIDCALL;
    in_scene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene()
{
    if (!in_scene_)
        return D3DERR_INVALIDCALL;
    in_scene_ = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    const DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if ((count && !rects) || !flags || (flags & ~known) || !(z >= 0.0f && z <= 1.0f))
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth_)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !depth_format_->stencil)
        return D3DERR_INVALIDCALL;
    if (!make_current())
        return D3D_OK;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        float rgba[4];
        color_rgba(color, rgba);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil((GLint)(stencil & 0xFF));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (!count) {
        glClear(mask);
        return D3D_OK;
    }
    // Rows are not flipped, so a rectangle's top row is GL's y.
    const LONG width = (LONG)target_->width(), height = (LONG)target_->height();
    glEnable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < count; i++) {
        LONG left = std::max<LONG>(rects[i].x1, 0), top = std::max<LONG>(rects[i].y1, 0);
        LONG right = std::min<LONG>(rects[i].x2, width), bottom = std::min<LONG>(rects[i].y2, height);
        if (left >= right || top >= bottom)
            continue;
        glScissor(left, top, right - left, bottom - top);
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
    return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void *vertices, UINT stride)
{
    if (!in_scene_ || !count || !vertices || !stride)
        return D3DERR_INVALIDCALL;
    const Primitive *primitive = primitive_of(type);
    if (!primitive)
        return D3DERR_INVALIDCALL;
    const GLenum mode = primitive->mode;
    const UINT vertex_count = primitive->vertices_each * count + primitive->vertices_more;
    // Only pre-transformed vertices: the layer has no transform state.
    if (!vertex_layout_.pretransformed || stride < vertex_layout_.size)
        return D3DERR_INVALIDCALL;
    if (!make_current())
        return D3D_OK;

    GLsizeiptr bytes = (GLsizeiptr)vertex_count * stride;
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    if (bytes > stream_size_) {
        while (stream_size_ < bytes)
            stream_size_ *= 2;
        glBufferData(GL_ARRAY_BUFFER, stream_size_, nullptr, GL_STREAM_DRAW);
        stream_used_ = 0;
    } else if (stream_used_ + bytes > stream_size_) {
        stream_used_ = 0;
    }
    // Regions are written once per round of the buffer; starting a round
    // orphans it, so no draw still reading the old contents is overwritten.
    if (stream_used_ == 0)
        access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
    void *mapped = glMapBufferRange(GL_ARRAY_BUFFER, stream_used_, bytes, access);
    if (!mapped)
        return D3DERR_INVALIDCALL;
    memcpy(mapped, vertices, (size_t)bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);

    ShaderProgram &program = shader_ ? shader_->program : fixed_function_;
    draw_setup(program, stream_used_, stride);
    glDrawArrays(mode, 0, (GLsizei)vertex_count);
    if (shader_ && !shader_->drawn)
        report_first_draw(mode, stride);
    stream_used_ = (stream_used_ + bytes + 15) / 16 * 16;
    return D3D_OK;
}

/* How the current shader was first drawn, for the compiler half to draw it
   so ahead of its next version (draw_recipe.h). */
void Device::report_first_draw(GLenum mode, UINT stride)
{
    shader_->drawn = true;
    new_program_drawn_ = true;
    DrawRecipe recipe;
    recipe.target_format = (DWORD)target_->format()->format;
    recipe.target_width = target_->width();
    recipe.target_height = target_->height();
    recipe.depth_format = depth_ ? (DWORD)depth_format_->format : 0;
    recipe.fvf = fvf_;
    recipe.stride = stride;
    recipe.gl_mode = mode;
    for (int unit = 0; unit < kSamplerUnits; unit++) {
        RecipeTexture texture;
        texture.unit = (DWORD)unit;
        const Surface *level0 = stages_[unit] ? stages_[unit]->level0() : nullptr;
        if (level0) {
            texture.format = (DWORD)level0->format()->format;
            texture.width = level0->width();
            texture.height = level0->height();
            texture.levels = stages_[unit]->levels();
        }
        memcpy(texture.states, sampler_states_[unit], sizeof texture.states);
        recipe.textures.push_back(texture);
    }
    layer_first_draw(shader_->recipe_key, recipe);
}

void Device::draw_setup(ShaderProgram &program, GLintptr offset, UINT stride)
{
    glUseProgram(program.program);
    if (program.constants >= 0 && program.uploaded_constants != constants_version_) {
        GLsizei registers = (GLsizei)std::min(program.constant_count, kConstantRegisters);
        glUniform4fv(program.constants, registers, &constants_[0][0]);
        program.uploaded_constants = constants_version_;
    }
    float width = (float)target_->width(), height = (float)target_->height();
    if (program.uploaded_size[0] != width || program.uploaded_size[1] != height) {
        glUniform2f(program.target_size, width, height);
        program.uploaded_size[0] = width;
        program.uploaded_size[1] = height;
    }
    if (program.textured >= 0)
        glUniform1i(program.textured, stages_[0] != nullptr);

    vertex_layout_point(vertex_layout_, offset, stride);
}
