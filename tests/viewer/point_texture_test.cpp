// The point figure: where the points land, what the rest of the texture holds,
// rows with padding, a refused lock, and the texture the layer really uploads.
#include "point_figure.h"
#include "viewer_fixture.h"

#include <layer_test.h>

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

const int kSize = kFigureSize;

// Runs the update on plain memory, with no device, then checks four known points, every texel and
// every padding byte.
TEST(PointTexture, FigureAtTimeZeroLandsWhereTheArithmeticSays)
{
    MemorySurface surface;
    // Texels of an earlier frame: the update must clear them.
    for (int row = 0; row < kSize; row++)
        memset(surface.bytes.data() + row * surface.pitch, 0x3F, kSize * 16);
    draw_into(&surface, 0.0f);
    EXPECT_EQ(surface.locks, 1);
    EXPECT_EQ(surface.unlocks, 1);

    struct Row {
        const char *name;
        int row, column;
    };
    // Positions wrap at the texture's edge: 640 - 2 * 256 = 128, and -85 + 256 = 171. Truncation
    // goes toward zero; rounding -85.07 down would give -86 and row 170 instead.
    static const Row rows[] = {
        {"point 0: raw row 640 folds to 128", 128, 128},
        {"point 1", 65, 241},
        {"point 2", 148, 88},
        {"point 4: raw row -85.07 truncates to -85 and folds to 171", 171, 229},
    };
    for (const Row &row : rows) {
        const float *texel = surface.texel(row.row, row.column);
        EXPECT_EQ(texel[0], 1.0f) << row.name;
        EXPECT_EQ(texel[1], 1.0f) << row.name;
        EXPECT_EQ(texel[2], 1.0f) << row.name;
        EXPECT_EQ(texel[3], 0.0f) << row.name;
    }

    int white = 0;
    for (int row = 0; row < kSize; row++) {
        for (int column = 0; column < kSize; column++) {
            const float *texel = surface.texel(row, column);
            bool is_white = texel[0] == 1.0f && texel[1] == 1.0f && texel[2] == 1.0f;
            bool is_black = texel[0] == 0.0f && texel[1] == 0.0f && texel[2] == 0.0f;
            // The 0x3F fill reads as a float of about 0.747, neither black nor white, so a texel
            // the update left alone fails here.
            ASSERT_TRUE(is_white || is_black) << "texel " << row << "," << column;
            ASSERT_EQ(texel[3], 0.0f) << "alpha of texel " << row << "," << column;
            white += is_white;
        }
        // The 48 bytes after the texels must keep their first value. Code that took the rows as
        // tightly packed would start its second row in the first row's padding.
        for (int byte = kSize * 16; byte < surface.pitch; byte++)
            ASSERT_EQ(surface.bytes[(size_t)row * surface.pitch + byte], kPaddingByte) << "padding of row " << row;
    }
    // 35 of the 1000 points land on a texel that is already white.
    EXPECT_EQ(white, 965) << "1000 points, some on the same texel";
}

// The buffer starts out filled with the padding byte, texels included, so a single write after the
// refused lock would show. An unlock without a lock would show in the count.
TEST(PointTexture, RefusedLockSkipsTheFrame)
{
    MemorySurface surface;
    surface.refuse_lock = true;
    draw_into(&surface, 1.0f);
    EXPECT_EQ(surface.unlocks, 0);
    for (unsigned char byte : surface.bytes)
        ASSERT_EQ(byte, kPaddingByte);
}

TEST(PointTexture, FigureMovesWithTheTime)
{
    MemorySurface at_zero, later;
    draw_into(&at_zero, 0.0f);
    draw_into(&later, 5.0f);
    // Padding is the same in both buffers, so a difference can only come from the texels.
    EXPECT_NE(at_zero.bytes, later.bytes);
}

// Through the layer: the texture the device holds is the figure of the time before each frame.
class PointTextureOnDevice : public ViewerFixture {
protected:
    // The base class goes first: it makes the folder that main.fx is written to and the device
    // that load_shaders needs.
    void SetUp() override
    {
        ViewerFixture::SetUp();
        write_main_fx(test_shader("points.fx"));
        EXPECT_EQ(printed([] { load_shaders(); }), "Load Shader.\n");
    }
};

TEST_F(PointTextureOnDevice, UploadedTextureEqualsTheFigureOfEachTime)
{
    // Moving the tick forward makes seconds pass without waiting for them.
    for (DWORD offset : {0u, 1500u, 4000u}) {
        layer_set_tick_offset(offset);
        // Read before the frame, which draws with the time measured so far and then moves it on.
        // Read afterwards, it would be the next frame's time.
        float t = g_ps_constants[0];
        render_frame();
        MemorySurface expected;
        // draw_into puts the device's surface back into g_point_surface, so the read below gets
        // the uploaded texture and not the memory copy.
        draw_into(&expected, t);
        LayerImage image;
        ASSERT_TRUE(layer_read_surface(g_point_surface, &image));
        ASSERT_EQ(image.width, (UINT)kSize);
        ASSERT_EQ(image.height, (UINT)kSize);
        int differing = 0;
        for (int row = 0; row < kSize; row++)
            for (int column = 0; column < kSize; column++)
                differing +=
                    memcmp(&image.rgba[((size_t)row * kSize + column) * 4], expected.texel(row, column), 16) != 0;
        EXPECT_EQ(differing, 0) << "at t = " << t;
    }
    // Shows that the offsets reached the clock, so the loop compared figures of different times.
    EXPECT_GT(g_ps_constants[0], 3.0f);

    // The window shows the figure through sampler 1: pass 2 of points.fx copies it to the top left.
    LayerImage shown;
    ASSERT_TRUE(layer_read_surface(g_back_buffer, &shown));
    int white = 0;
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++)
            white += shown.rgba[((size_t)y * shown.width + x) * 4] == 1.0f;
    EXPECT_GT(white, 900);
}

TEST_F(PointTextureOnDevice, EmptySlotTakesNoLock)
{
    release(g_point_surface);
    // Taken just before the frame, so locks made during the load do not count.
    int locks = layer_call_count(LayerCall::LockRect);
    render_frame();
    EXPECT_EQ(layer_call_count(LayerCall::LockRect), locks);
}

}  // namespace
