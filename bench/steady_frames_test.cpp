/* 100 steady frames of the viewer's own render_frame call no operator new or
   delete (replaced here, so the layer's C++ allocations go through them) and
   create no GL object. Allocations inside the GL driver and SDL are not ours. */
#include "viewer_fixture.h"

#include <stdlib.h>

#include <atomic>
#include <new>

namespace {
std::atomic<long> g_news, g_deletes;

void release_memory(void *memory)
{
    if (memory)
        g_deletes++;
    free(memory);
}
}  // namespace

void *operator new(size_t size)
{
    g_news++;
    if (void *memory = malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
// The nothrow form too: a sanitizer's runtime would serve it otherwise, and the
// delete below would free what that runtime allocated.
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    g_news++;
    return malloc(size ? size : 1);
}
void operator delete(void *memory) noexcept { release_memory(memory); }
void operator delete(void *memory, size_t) noexcept { release_memory(memory); }

class SteadyFrames : public ViewerFixture {};

TEST_F(SteadyFrames, AllocateNothingAndCreateNoGlObject)
{
    static const struct {
        const char *name;
        const char *path;
    } kShaders[] = {
        {"example", EXAMPLE_SHADER},
        {"heavy", BENCH_HEAVY_SHADER},
    };
    for (const auto &shader : kShaders) {
        std::string text = read_file(shader.path);
        ASSERT_FALSE(text.empty()) << shader.name;
        write_main_fx(text);
        load_shaders();
        ASSERT_TRUE(g_ps_main && g_ps_main_f && g_point_surface) << shader.name << ": the shaders do not load";
        // The first frames compile the driver's code for the new programs.
        for (int frame = 0; frame < 3; frame++)
            render_frame();
        const long news = g_news, deletes = g_deletes;
        const LayerGlCounts gl = layer_gl_counts();
        const int presents = layer_call_count(LayerCall::Present);
        for (int frame = 0; frame < 100; frame++)
            render_frame();
        EXPECT_EQ(g_news - news, 0) << shader.name << ": operator new calls in 100 frames";
        EXPECT_EQ(g_deletes - deletes, 0) << shader.name << ": operator delete calls in 100 frames";
        EXPECT_EQ(layer_gl_counts().created - gl.created, 0) << shader.name << ": GL objects created in 100 frames";
        EXPECT_EQ(layer_call_count(LayerCall::Present) - presents, 100) << shader.name;
    }
    LayerImage image;
    ASSERT_TRUE(layer_read_surface(g_back_buffer, &image));
    float brightest = 0;
    for (float value : image.rgba)
        brightest = value > brightest ? value : brightest;
    EXPECT_GT(brightest, 0.1f) << "the frames reached the back buffer";
}
