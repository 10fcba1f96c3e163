/* IDirect3DTexture9 and IDirect3DSurface9: a GL texture with one surface per
   level. Lockable textures keep a copy of each level in memory, which Lock
   hands out and Unlock uploads, so a lock allocates nothing. */
#ifndef LAYER_D3D9_TEXTURE_H
#define LAYER_D3D9_TEXTURE_H

#include "device.h"

#include <vector>

class Surface : public ComObject<IDirect3DSurface9> {
public:
    /* `texture` is NULL for the back buffer, whose container is the device. */
    Surface(IUnknown *container, Texture *texture, UINT level, UINT width, UINT height, const FormatInfo *format);
    ~Surface() override;

    /* A surface shares the reference count of its container: holding a level
       keeps its texture (or the back buffer its device) alive. */
    ULONG STDMETHODCALLTYPE AddRef() override { return container_->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return container_->Release(); }
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;

    /* What the device holds while the surface is its render target: a
       reference to the texture; none for its own back buffer. */
    void bind_ref();
    void bind_release();
    /* Gives the surface the memory that Lock hands out, of `pitch` bytes a row. */
    void allocate_memory();

    /* An offscreen plain surface answers for itself (offscreen_surface.cpp). */
    virtual Device *device() const;
    Texture *texture() const { return texture_; }
    UINT level() const { return level_; }
    UINT width() const { return width_; }
    UINT height() const { return height_; }
    const FormatInfo *format() const { return format_; }

    GLuint gl_texture = 0;
    GLuint framebuffer = 0;             // render targets and the back buffer
    std::vector<unsigned char> memory;  // lockable levels
    UINT pitch = 0;

private:
    IUnknown *container_;
    Texture *texture_;
    UINT level_, width_, height_;
    const FormatInfo *format_;
    bool locked_ = false;
};

class Texture : public ComObject<IDirect3DTexture9>, public DeviceChild {
public:
    static HRESULT create(Device *device, UINT width, UINT height, UINT levels, DWORD usage, const FormatInfo *format,
                          D3DPOOL pool, Texture **out);
    ~Texture() override;

    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9 **out) override;

    GLuint gl_texture() const { return gl_texture_; }
    bool bindable() const { return pool_ == D3DPOOL_DEFAULT || pool_ == D3DPOOL_MANAGED; }
    D3DPOOL pool() const { return pool_; }
    UINT levels() const { return (UINT)surfaces_.size(); }
    const Surface *level0() const { return surfaces_.empty() ? nullptr : surfaces_[0]; }
    bool lockable() const;

private:
    void delete_gl() override;
    Texture(Device *device, DWORD usage, D3DPOOL pool);
    GLuint gl_texture_ = 0;
    DWORD usage_;
    D3DPOOL pool_;
    std::vector<Surface *> surfaces_;
};

/* The levels of the 2D texture bound to the active unit, with no contents,
   as CreateTexture makes them. */
void texture_define_levels(const FormatInfo *format, UINT width, UINT height, UINT levels);

/* Creates a framebuffer with `color` level 0 of `texture` and the device's
   depth-stencil buffer; 0 when GL refuses the combination. */
GLuint texture_framebuffer(Device *device, GLuint texture, UINT level);

#endif
