/* IDirect3DDevice9 on one OpenGL 3.3 core context, and DeviceChild, what
   every object it makes shares. Its methods are spread by what they do:
   device.cpp (lifetime), device_state.cpp, device_draw.cpp, present.cpp, and
   each Create* beside its object (texture, pixel_shader, offscreen_surface). */
#ifndef LAYER_D3D9_DEVICE_H
#define LAYER_D3D9_DEVICE_H

#include "com_object.h"
#include "draw_recipe.h"
#include "formats.h"
#include "program.h"
#include "ps3_limits.h"
#include "vertex_format.h"

#include <d3d9.h>
#include <epoxy/gl.h>

#include <vector>

struct SDL_Window;
class Device;
class PixelShader;
class Surface;
class Texture;

extern const IID kIID_IDirect3DDevice9;

/* Stages 0-15 are the pixel shader's samplers; the displacement-map sampler
   and the four vertex samplers (256-260) are accepted and kept, and no shader
   of this layer reads them. */
const int kSamplerSlots = kSamplerUnits + 5;
const int kSamplerStates = D3DSAMP_DMAPOFFSET + 1;
static_assert(kSamplerStates == kRecipeSamplerStates, "a draw recipe carries every sampler state");

/* An object made by a device. It outlives the device if the application keeps
   it: the device then deletes its GL objects and leaves it orphaned, with no
   device. */
class DeviceChild {
public:
    Device *device() const { return device_; }

protected:
    /* Joins the device's children. */
    explicit DeviceChild(Device *device);
    virtual ~DeviceChild() = default;
    /* For the destructor of each kind of child, while its GL objects are still
       its own: deletes them and leaves the device's children. Nothing once
       orphaned. */
    void detach();

private:
    friend class Device;
    virtual void delete_gl() = 0;
    Device *device_;
};

/* The platform's default render states in the current GL context, the only
   ones the layer draws with: the device's, and the GL checker's draw of its
   programs (checker_draw.cpp). */
void device_default_state(bool depth_buffer);

/* layer_set_present_pacing; on unless a benchmark turns it off. */
bool present_pacing_enabled();

class Device : public ComObject<IDirect3DDevice9> {
public:
    // device.cpp: the context, the fixed objects and the children.
    /* The parameters are already validated and completed by the caller. */
    static HRESULT create(IDirect3D9 *d3d, HWND window, const D3DPRESENT_PARAMETERS &params, Device **out);
    ~Device() override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                                            IDirect3DSurface9 **out) override;

    // device_state.cpp
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9 *target) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9 *texture) override;
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override;
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9 *shader) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT start, const float *data, UINT count) override;

    // device_draw.cpp
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
                                    DWORD stencil) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void *vertices,
                                              UINT stride) override;

    // present.cpp
    HRESULT STDMETHODCALLTYPE Present(const RECT *source, const RECT *dest, HWND override_window,
                                      const RGNDATA *dirty) override;

    // Beside their objects: texture.cpp, pixel_shader.cpp, offscreen_surface.cpp.
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DTexture9 **out, HANDLE *shared) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **out) override;
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                          IDirect3DSurface9 **out, HANDLE *shared) override;
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9 *source, IDirect3DSurface9 *dest) override;

    /* Makes this device's context current. False once its window or the
       display is gone: from then on it makes no GL call. */
    bool make_current();
    void add_child(DeviceChild *child);
    void remove_child(DeviceChild *child);
    GLuint depth_stencil() const { return depth_; }
    const FormatInfo *depth_format() const { return depth_format_; }
    /* GL texture unit for creating, uploading and reading textures, so that
       none of the stage bindings is disturbed. */
    static const GLenum kScratchUnit = GL_TEXTURE0 + kSamplerUnits;

private:
    Device(IDirect3D9 *d3d, HWND window, const D3DPRESENT_PARAMETERS &params);
    bool init_gl(SDL_Window *sdl);
    bool create_back_buffer();
    void create_samplers();
    void delete_gl();
    void apply_sampler(int slot);
    void bind_stage(int stage);
    void draw_setup(ShaderProgram &program, GLintptr offset, UINT stride);
    void report_first_draw(GLenum mode, UINT stride);
    void trim_after_compiles();
    void pace();
    bool build_present();

    IDirect3D9 *d3d_;
    HWND window_;
    D3DPRESENT_PARAMETERS params_;
    const FormatInfo *depth_format_ = nullptr;
    void *context_ = nullptr;  // SDL_GLContext
    bool lost_ = false;
    bool driver_syncs_ = false;  // the driver accepted swap interval 1
    bool mirror_once_ = false;   // GL has MIRROR_CLAMP_TO_EDGE
    std::vector<DeviceChild *> children_;

    Surface *back_buffer_ = nullptr;
    GLuint back_texture_ = 0;
    GLuint depth_ = 0;
    Surface *target_ = nullptr;
    Texture *stages_[kSamplerSlots] = {};
    DWORD sampler_states_[kSamplerSlots][kSamplerStates] = {};
    GLuint samplers_[kSamplerUnits] = {};
    GLuint unbound_[3] = {};  // 2D, 3D and cube textures reading (0, 0, 0, 1)
    PixelShader *shader_ = nullptr;
    ShaderProgram fixed_function_;
    float constants_[kConstantRegisters][4] = {};
    unsigned constants_version_ = 1;
    VertexLayout vertex_layout_;  // of the last SetFVF
    DWORD fvf_ = 0;
    GLuint vertex_array_ = 0;
    GLuint present_program_ = 0;       // draws the back buffer into the window
    GLuint present_vertex_array_ = 0;  // none of the device's arrays, for that draw
    GLuint present_sampler_ = 0;       // nearest, for that draw
    GLuint stream_ = 0;
    GLsizeiptr stream_size_ = 0;
    GLintptr stream_used_ = 0;
    bool in_scene_ = false;
    bool new_program_drawn_ = false;  // since the last Present
    bool trim_due_ = false;           // at the end of this Present
    long long next_present_ns_ = 0;
};

#endif
