/* The point figure's arithmetic for a given time, as a test expects it: the
   viewer's update_point_texture drawn into a surface in plain memory, whose
   rows are padded so that a pitch mistake shows. */
#ifndef TESTS_POINT_FIGURE_H
#define TESTS_POINT_FIGURE_H

#include "app.h"
#include "render.h"

#include <gtest/gtest.h>

#include <vector>

const int kFigureSize = (int)k_point_texture_size;
const int kPadding = 48;  // bytes after each row of the locked buffer
const unsigned char kPaddingByte = 0xA5;

// A surface in plain memory whose rows are wider than the texels they hold.
struct MemorySurface : IDirect3DSurface9 {
    int pitch = kFigureSize * 16 + kPadding;
    std::vector<unsigned char> bytes;
    bool refuse_lock = false;
    int locks = 0;
    int unlocks = 0;

    MemorySurface() : bytes((size_t)pitch * kFigureSize, kPaddingByte) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override
    {
        EXPECT_EQ(rect, nullptr);
        EXPECT_EQ(flags, 0u);
        if (refuse_lock)
            return D3DERR_INVALIDCALL;
        locks++;
        locked->Pitch = pitch;
        locked->pBits = bytes.data();
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE UnlockRect() override
    {
        unlocks++;
        return D3D_OK;
    }
    const float *texel(int row, int column) const
    {
        return (const float *)(bytes.data() + (size_t)row * pitch + column * 16);
    }
};

// Draws the figure for time t into a memory surface through the viewer's own slot.
inline void draw_into(MemorySurface *surface, float t)
{
    IDirect3DSurface9 *saved = g_point_surface;
    g_point_surface = surface;
    update_point_texture(t);
    g_point_surface = saved;
}

#endif
