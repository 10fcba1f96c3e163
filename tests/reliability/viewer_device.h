/* A window and device as the viewer's main function makes them, in a folder of
   the test's own, for tests that drive load_shaders and render_frame. */
#ifndef RELIABILITY_VIEWER_DEVICE_H
#define RELIABILITY_VIEWER_DEVICE_H

#include <gtest/gtest.h>

#include <string>

class ViewerDevice : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Writes main.fx in the test's folder, replacing whatever stands there. */
    void write_main_fx(const std::string &text);
    /* Removes main.fx, be it a file, a link, a FIFO or a folder. */
    void remove_main_fx();

    std::string folder_;
    int live_at_start_ = 0;
};

std::string read_file(const std::string &path);

/* What `action` printed on standard output. */
template <class Action>
std::string printed(Action action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

/* The back buffer's top-left pixel in 8 bits as "r g b", after one frame. */
std::string drawn_colour();

#endif
