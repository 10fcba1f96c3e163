/* A steady frame of the viewer allocates no memory in the layer's C++ code
   and creates no GL object. Counts every operator new of the program. */
#include "device_fixture.h"
#include "viewer_frame.h"

#include <stdlib.h>

#include <atomic>
#include <new>

namespace {
std::atomic<long> g_allocations;
}

void *operator new(size_t size)
{
    g_allocations++;
    if (void *memory = malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
// The nothrow form too: a sanitizer's runtime would serve it otherwise, and the
// delete below would free what that runtime allocated.
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    g_allocations++;
    return malloc(size ? size : 1);
}
void operator delete(void *memory) noexcept { free(memory); }
void operator delete(void *memory, size_t) noexcept { free(memory); }

TEST_F(DeviceTest, SteadyFrameAllocatesNothingAndCreatesNoGlObject)
{
    static const char kShader[] =
        "sampler2D rt : register(s0);\nsampler2D points : register(s1);\nfloat4 time : register(c0);\n"
        "float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(uv, sin(time.x), 1) + tex2D(points, uv); }\n"
        "float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR { return tex2D(rt, uv); }\n";
    ViewerObjects objects;
    ASSERT_TRUE(viewer_load(device_, kShader, &objects));
    layer_set_present_pacing(false);
    for (int frame = 0; frame < 3; frame++)
        viewer_frame(device_, objects, frame / 60.0f);
    const long allocations = g_allocations;
    const LayerGlCounts before = layer_gl_counts();
    for (int frame = 3; frame < 13; frame++)
        viewer_frame(device_, objects, frame / 60.0f);
    EXPECT_EQ(g_allocations - allocations, 0) << "operator new calls in 10 frames";
    EXPECT_EQ(layer_gl_counts().created, before.created) << "GL objects created in 10 frames";
    LayerImage image;
    ASSERT_TRUE(layer_read_surface(objects.back_buffer, &image));
    EXPECT_NEAR(pixel(image, 639, 0)[0], 1.0f, 1.0f / 255) << "the frame reached the back buffer";
    viewer_release(&objects);
}
