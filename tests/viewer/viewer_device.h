/* Fixtures for tests that drive the viewer's own functions: a folder of the
   test's own with the layer reset, and the window and device made as the
   viewer's main function makes them. */
#ifndef TESTS_VIEWER_DEVICE_H
#define TESTS_VIEWER_DEVICE_H

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

/* The layer reset (pacing off), the constants zeroed, and the current
   directory a new folder; at the end the live-object count is back. */
class ViewerFolder : public ::testing::Test {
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

/* The viewer's window, Direct3D object and device in the Renderer globals;
   all released at the end, as at shutdown. */
class ViewerDevice : public ViewerFolder {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual WNDPROC window_procedure();
};

std::string read_file(const std::string &path);

/* A shader of tests/viewer/shaders. */
std::string test_shader(const char *name);

/* What `action` printed on standard output. */
template <class Action>
std::string printed(Action action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

/* Takes every waiting message off the queue, dispatching all but WM_QUIT;
   true when one of them was WM_QUIT. */
bool drain_messages();

/* The back buffer's top-left pixel in 8 bits as "r g b", after one frame. */
std::string drawn_colour();

#endif
