/* The window and device of the tests, made and released by the viewer's own
   start_viewer and shut_down. */
#include "viewer_fixture.h"

#include <stdio.h>

void ViewerFixture::SetUp()
{
    layer_reset();
    layer_set_present_pacing(false);
    for (float &constant : g_ps_constants)
        constant = 0.0f;
    reset_frame_clock(0.0f);
    ASSERT_TRUE(folder_.entered()) << "no scratch folder";
    // Counted before start_viewer, so whatever it makes must be gone again when TearDown compares.
    live_at_start_ = layer_live_objects();
    if (starts_viewer()) {
        // Set before start_viewer, which registers the class with it. The structure is global and
        // outlives the test, hence TearDown puts window_proc back.
        g_window_class.lpfnWndProc = window_procedure();
        ASSERT_TRUE(start_viewer()) << "the viewer does not start";
    }
}

void ViewerFixture::TearDown()
{
    // Some tests have already called shut_down by now, so it has to cope with a second call.
    shut_down();
    g_window_class.lpfnWndProc = window_proc;
    EXPECT_EQ(layer_live_objects(), live_at_start_) << "objects left alive";
    drain_messages();
    // The viewer never destroys its window; the next reset forgets it.
    g_window = NULL;
}

std::string test_shader(const char *name) { return read_file(std::string(SHADER_DIR) + "/" + name); }

bool drain_messages()
{
    bool quit = false;
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            quit = true;
        else
            DispatchMessageA(&message);
    }
    return quit;
}

std::string drawn_colour()
{
    printed([] { render_frame(); });
    LayerImage image;
    if (!g_back_buffer || !layer_read_surface(g_back_buffer, &image) || image.rgba.size() < 4)
        return "nothing drawn";
    char text[48];
    // Channels are floats from 0 to 1: 0.2, 0.4 and 0.6 times 255 give "51 102 153". The frame's
    // own printing is captured and dropped.
    snprintf(text, sizeof text, "%.0f %.0f %.0f", image.rgba[0] * 255.0f, image.rgba[1] * 255.0f,
             image.rgba[2] * 255.0f);
    return text;
}
