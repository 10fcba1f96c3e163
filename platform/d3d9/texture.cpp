/* CreateTexture, textures and their level surfaces, the memory of lockable
   surfaces, and locking. */
#include "texture.h"

#include "faults.h"
#include "gl_objects.h"

namespace {

const IID kIID_IDirect3DTexture9 = {0x85c31227, 0x3de5, 0x4f00, {0x9b, 0x3a, 0xf1, 0x1a, 0xc3, 0x8c, 0x18, 0xb5}};
const IID kIID_IDirect3DSurface9 = {0x0cfbaf3a, 0x9ff6, 0x429a, {0x99, 0xb3, 0xa2, 0x79, 0x6a, 0xf8, 0xb8, 0x9b}};

UINT level_size(UINT size, UINT level) { return (size >> level) ? (size >> level) : 1; }

}  // namespace

Surface::Surface(IUnknown *container, Texture *texture, UINT level, UINT width, UINT height, const FormatInfo *format)
    : ComObject<IDirect3DSurface9>(kIID_IDirect3DSurface9), container_(container), texture_(texture), level_(level),
      width_(width), height_(height), format_(format)
{
}

Surface::~Surface() = default;

Device *Surface::device() const
{
    return texture_ ? texture_->device() : static_cast<Device *>(static_cast<IDirect3DDevice9 *>(container_));
}

void Surface::bind_ref()
{
    if (texture_)
        texture_->AddRef();
}

void Surface::bind_release()
{
    if (texture_)
        texture_->Release();
}

void Surface::allocate_memory()
{
    // Rows start on 16 bytes; callers must use Pitch, not the width.
    pitch = (width_ * format_->bytes + 15) / 16 * 16;
    memory.assign((size_t)pitch * height_, 0);
}

HRESULT Surface::LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD)
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    locked->Pitch = 0;
    locked->pBits = nullptr;
    if (layer_fault(LayerCall::LockRect))
        return D3DERR_INVALIDCALL;
    if (memory.empty() || locked_ || !device())
        return D3DERR_INVALIDCALL;
    LONG left = 0, top = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            (UINT)rect->right > width_ || (UINT)rect->bottom > height_)
            return D3DERR_INVALIDCALL;
        left = rect->left;
        top = rect->top;
    }
    locked_ = true;
    locked->Pitch = (INT)pitch;
    locked->pBits = memory.data() + (size_t)top * pitch + (size_t)left * format_->bytes;
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    Device *owner = device();
    // An offscreen plain surface lives in memory only.
    if (!gl_texture || !owner || !owner->make_current())
        return D3D_OK;
    glActiveTexture(Device::kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, gl_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(pitch / format_->bytes));
    glTexSubImage2D(GL_TEXTURE_2D, (GLint)level_, 0, 0, (GLsizei)width_, (GLsizei)height_, format_->gl_format,
                    format_->gl_type, memory.data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return D3D_OK;
}

GLuint texture_framebuffer(Device *device, GLuint texture, UINT level)
{
    GLuint framebuffer = gl_create(kGlFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, (GLint)level);
    if (device->depth_stencil()) {
        GLenum attachment = device->depth_format()->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, device->depth_stencil());
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        gl_delete(kGlFramebuffer, framebuffer);
        return 0;
    }
    return framebuffer;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9 **out, HANDLE *shared)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (layer_fault(LayerCall::CreateTexture))
        return D3DERR_OUTOFVIDEOMEMORY;
    if (shared || !width || !height || (unsigned)pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    const FormatInfo *info = format_info(format);
    if (!info || info->depth || (usage & D3DUSAGE_DEPTHSTENCIL))
        return D3DERR_NOTAVAILABLE;
    UINT chain = 1;
    while ((width >> chain) || (height >> chain))
        chain++;
    if (levels == 0)
        levels = chain;
    if (levels > chain)
        return D3DERR_INVALIDCALL;
    if (!make_current())
        return D3DERR_DEVICELOST;
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (width > (UINT)max_size || height > (UINT)max_size)
        return D3DERR_INVALIDCALL;
    Texture *texture = nullptr;
    HRESULT result = Texture::create(this, width, height, levels, usage, info, pool, &texture);
    glBindFramebuffer(GL_FRAMEBUFFER, target_->framebuffer);
    if (result == D3D_OK)
        *out = texture;
    return result;
}

Texture::Texture(Device *device, DWORD usage, D3DPOOL pool)
    : ComObject<IDirect3DTexture9>(kIID_IDirect3DTexture9), DeviceChild(device), usage_(usage), pool_(pool)
{
}

bool Texture::lockable() const
{
    if (usage_ & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))
        return false;
    return pool_ != D3DPOOL_DEFAULT || (usage_ & D3DUSAGE_DYNAMIC);
}

void texture_define_levels(const FormatInfo *format, UINT width, UINT height, UINT levels)
{
    for (UINT level = 0; level < levels; level++)
        glTexImage2D(GL_TEXTURE_2D, (GLint)level, (GLint)format->internal, (GLsizei)level_size(width, level),
                     (GLsizei)level_size(height, level), 0, format->gl_format, format->gl_type, nullptr);
    // GL's default of 1000 levels would leave a one-level texture incomplete
    // under a mipmapping filter; the sampler objects carry the filters.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, (GLint)levels - 1);
    if (format->opaque)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
}

HRESULT Texture::create(Device *device, UINT width, UINT height, UINT levels, DWORD usage, const FormatInfo *format,
                        D3DPOOL pool, Texture **out)
{
    while (glGetError() != GL_NO_ERROR) {
    }
    Texture *texture = new Texture(device, usage, pool);
    texture->gl_texture_ = gl_create(kGlTexture);
    glActiveTexture(Device::kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, texture->gl_texture_);
    texture_define_levels(format, width, height, levels);
    glBindTexture(GL_TEXTURE_2D, 0);

    bool ok = glGetError() == GL_NO_ERROR;
    for (UINT level = 0; ok && level < levels; level++) {
        Surface *surface =
            new Surface(texture, texture, level, level_size(width, level), level_size(height, level), format);
        texture->surfaces_.push_back(surface);
        surface->gl_texture = texture->gl_texture_;
        if (usage & D3DUSAGE_RENDERTARGET) {
            surface->framebuffer = texture_framebuffer(device, texture->gl_texture_, level);
            ok = surface->framebuffer != 0;
        }
        if (texture->lockable())
            surface->allocate_memory();
    }
    if (!ok || glGetError() != GL_NO_ERROR) {
        texture->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = texture;
    return D3D_OK;
}

Texture::~Texture()
{
    detach();
    for (Surface *surface : surfaces_)
        delete surface;
}

void Texture::delete_gl()
{
    for (Surface *surface : surfaces_) {
        gl_delete(kGlFramebuffer, surface->framebuffer);
        surface->framebuffer = 0;
        surface->gl_texture = 0;
    }
    gl_delete(kGlTexture, gl_texture_);
    gl_texture_ = 0;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9 **out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (layer_fault(LayerCall::GetSurfaceLevel) || level >= surfaces_.size())
        return D3DERR_INVALIDCALL;
    *out = surfaces_[level];
    AddRef();
    return D3D_OK;
}
