/* The device's lifetime: its context and the GL objects it keeps for its
   whole life, GetBackBuffer, teardown, and the children it orphans. */
#include "device.h"

#include "faults.h"
#include "gl_objects.h"
#include "pixel_shader.h"
#include "refusal.h"
#include "sampler_states.h"
#include "texture.h"
#include "win32_window.h"

#include <SDL.h>
#include <stdio.h>

#include <algorithm>

const IID kIID_IDirect3DDevice9 = {0xd0223b96, 0xbf7a, 0x43fd, {0x92, 0xbd, 0xa4, 0x3b, 0x0d, 0x82, 0xb9, 0xeb}};

namespace {

Device *g_current;  // whose context is current on this thread

const GLsizeiptr kStreamSize = 1 << 20;

/* A device that cannot be made says why: the caller learns only the code. */
bool refuse(const char *why, const char *detail = nullptr)
{
    layer_refuse("d3d9", "CreateDevice", why, detail);
    return false;
}

}  // namespace

DeviceChild::DeviceChild(Device *device) : device_(device) { device->add_child(this); }

void DeviceChild::detach()
{
    if (!device_)
        return;
    if (device_->make_current())
        delete_gl();
    device_->remove_child(this);
    device_ = nullptr;
}

Device::Device(IDirect3D9 *d3d, HWND window, const D3DPRESENT_PARAMETERS &params)
    : ComObject<IDirect3DDevice9>(kIID_IDirect3DDevice9), d3d_(d3d), window_(window), params_(params)
{
    d3d_->AddRef();
    for (int slot = 0; slot < kSamplerSlots; slot++) {
        DWORD *states = sampler_states_[slot];
        states[D3DSAMP_ADDRESSU] = states[D3DSAMP_ADDRESSV] = states[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        states[D3DSAMP_MAGFILTER] = states[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        states[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        states[D3DSAMP_MAXANISOTROPY] = 1;
    }
}

HRESULT Device::create(IDirect3D9 *d3d, HWND window, const D3DPRESENT_PARAMETERS &params, Device **out)
{
    SDL_Window *sdl = win32_display_lost() ? nullptr : win32_sdl_window(window);
    if (!sdl)
        return D3DERR_INVALIDCALL;
    Device *device = new Device(d3d, window, params);
    if (!device->init_gl(sdl)) {
        device->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *out = device;
    return D3D_OK;
}

bool Device::init_gl(SDL_Window *sdl)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    context_ = SDL_GL_CreateContext(sdl);
    if (!context_)
        return refuse("no OpenGL 3.3 core context", SDL_GetError());
    g_current = this;
    if (epoxy_gl_version() < 33) {
        char why[64];
        snprintf(why, sizeof why, "the OpenGL context is version %d.%d, 3.3 is needed", epoxy_gl_version() / 10,
                 epoxy_gl_version() % 10);
        return refuse(why);
    }
    mirror_once_ = gl_has_mirror_once();

    // Xvfb's GLX refuses interval 1; Present then paces on its own.
    bool immediate = params_.PresentationInterval == (UINT)D3DPRESENT_INTERVAL_IMMEDIATE;
    driver_syncs_ = SDL_GL_SetSwapInterval(immediate ? 0 : 1) == 0 && !immediate;

    if (!create_back_buffer())
        return refuse("the back buffer's framebuffer is incomplete");
    create_samplers();

    vertex_array_ = gl_create(kGlVertexArray);
    glBindVertexArray(vertex_array_);
    stream_ = gl_create(kGlBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, stream_);
    stream_size_ = kStreamSize;
    glBufferData(GL_ARRAY_BUFFER, stream_size_, nullptr, GL_STREAM_DRAW);
    // Inputs the vertex format lacks: white diffuse, black specular, and
    // texture coordinates (0, 0, 0, 1).
    glVertexAttrib4f(kAttribDiffuse, 1, 1, 1, 1);
    glVertexAttrib4f(kAttribSpecular, 0, 0, 0, 0);
    for (int set = 0; set < kTexcoordSets; set++)
        glVertexAttrib4f(kAttribTexcoord0 + set, 0, 0, 0, 1);
    if (!program_build(program_fixed_function_code(), "CreateDevice", &fixed_function_))
        return refuse("the fixed-function program does not build");
    if (!build_present())
        return refuse("the program that presents the back buffer does not build");

    device_default_state(depth_ != 0);
    if (glGetError() != GL_NO_ERROR)
        return refuse("the driver refused the device's first GL state");
    return true;
}

void device_default_state(bool depth_buffer)
{
    // Depth test LESSEQUAL with the automatic depth buffer, counter-clockwise
    // faces culled, no blending. Rows are not flipped, so the platform's
    // clockwise is GL's CCW.
    if (depth_buffer)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);
}

/* The automatic depth-stencil buffer, and the back buffer as a texture with
   its framebuffer, bound as the render target. */
bool Device::create_back_buffer()
{
    const GLsizei width = (GLsizei)params_.BackBufferWidth, height = (GLsizei)params_.BackBufferHeight;
    if (params_.EnableAutoDepthStencil) {
        depth_format_ = format_info(params_.AutoDepthStencilFormat);
        depth_ = gl_create(kGlRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, depth_format_->internal, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }

    const FormatInfo *format = format_info(params_.BackBufferFormat);
    back_texture_ = gl_create(kGlTexture);
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, back_texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)format->internal, width, height, 0, format->gl_format, format->gl_type,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (format->opaque)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    back_buffer_ = new Surface(this, nullptr, 0, params_.BackBufferWidth, params_.BackBufferHeight, format);
    back_buffer_->gl_texture = back_texture_;
    back_buffer_->framebuffer = texture_framebuffer(this, back_texture_, 0);
    if (!back_buffer_->framebuffer)
        return false;
    target_ = back_buffer_;
    glBindFramebuffer(GL_FRAMEBUFFER, target_->framebuffer);
    glViewport(0, 0, width, height);
    return true;
}

/* One sampler object a unit, with the platform's default states, and on
   every unit the textures an unbound stage reads. */
void Device::create_samplers()
{
    // What an unbound sampler reads is the driver's choice on the platform;
    // here it is (0, 0, 0, 1) for every sampler type.
    static const GLubyte kBlack[6][4] = {{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255},
                                         {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}};
    static const GLenum kTargets[3] = {GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP};
    for (int i = 0; i < 3; i++) {
        unbound_[i] = gl_create(kGlTexture);
        glBindTexture(kTargets[i], unbound_[i]);
        if (kTargets[i] == GL_TEXTURE_2D)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kBlack);
        else if (kTargets[i] == GL_TEXTURE_3D)
            glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kBlack);
        else
            for (int face = 0; face < 6; face++)
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             kBlack[face]);
        glTexParameteri(kTargets[i], GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(kTargets[i], 0);
    }
    for (int unit = 0; unit < kSamplerUnits; unit++) {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (int i = 0; i < 3; i++)
            glBindTexture(kTargets[i], unbound_[i]);
        samplers_[unit] = gl_create(kGlSampler);
        glBindSampler(unit, samplers_[unit]);
        apply_sampler(unit);
    }
}

Device::~Device()
{
    bool usable = make_current();
    if (target_)
        target_->bind_release();
    target_ = nullptr;
    for (Texture *&texture : stages_) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
    if (shader_)
        shader_->Release();
    shader_ = nullptr;
    while (!children_.empty()) {
        DeviceChild *child = children_.back();
        children_.pop_back();
        if (usable)
            child->delete_gl();
        child->device_ = nullptr;
    }
    if (usable)
        delete_gl();
    delete back_buffer_;
    if (usable && context_)
        SDL_GL_DeleteContext(context_);
    if (g_current == this)
        g_current = nullptr;
    d3d_->Release();
}

void Device::delete_gl()
{
    program_delete(&fixed_function_);
    gl_delete(kGlProgram, present_program_);
    gl_delete(kGlVertexArray, present_vertex_array_);
    gl_delete(kGlSampler, present_sampler_);
    gl_delete(kGlBuffer, stream_);
    gl_delete(kGlVertexArray, vertex_array_);
    for (GLuint &sampler : samplers_)
        gl_delete(kGlSampler, sampler);
    for (GLuint &texture : unbound_)
        gl_delete(kGlTexture, texture);
    if (back_buffer_)
        gl_delete(kGlFramebuffer, back_buffer_->framebuffer);
    gl_delete(kGlTexture, back_texture_);
    gl_delete(kGlRenderbuffer, depth_);
}

bool Device::make_current()
{
    if (lost_)
        return false;
    SDL_Window *sdl = win32_display_lost() ? nullptr : win32_sdl_window(window_);
    if (!sdl || !context_) {
        lost_ = true;
        if (g_current == this)
            g_current = nullptr;
        return false;
    }
    if (g_current != this) {
        if (SDL_GL_MakeCurrent(sdl, context_) != 0) {
            lost_ = true;
            return false;
        }
        g_current = this;
    }
    return true;
}

void Device::add_child(DeviceChild *child) { children_.push_back(child); }

void Device::remove_child(DeviceChild *child)
{
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

HRESULT Device::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (layer_fault(LayerCall::GetBackBuffer) || swap_chain != 0 || index >= params_.BackBufferCount ||
        type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    // Every back buffer of the chain is the one texture the layer renders to.
    *out = back_buffer_;
    back_buffer_->AddRef();
    return D3D_OK;
}
