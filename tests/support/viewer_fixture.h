/* The fixture of every test that needs a window and a device: the viewer's
   own start-up and shutdown, in a scratch folder, with the layer reset and
   the live-object count checked at the end; and the helpers those tests share. */
#ifndef TESTS_VIEWER_FIXTURE_H
#define TESTS_VIEWER_FIXTURE_H

#include "app.h"
#include "render.h"
#include "scratch_folder.h"

#include <layer_test.h>

#include <gtest/gtest.h>

#include <string>

/* The layer reset (pacing off), the constants and the frame clock at zero,
   and the current directory a new folder; then start_viewer, unless the test
   starts the viewer itself. At the end shut_down, and the live-object count
   is back where it started. */
class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /* False for a test that runs the start-up itself. */
    virtual bool starts_viewer() { return true; }
    /* The procedure the viewer's window class is registered with. */
    virtual WNDPROC window_procedure() { return window_proc; }

    /* main.fx in the test's folder, replacing whatever stands there. */
    void write_main_fx(const std::string &text) { folder_.write("main.fx", text); }
    void remove_main_fx() { folder_.remove("main.fx"); }

    ScratchFolder folder_;
    int live_at_start_ = 0;
};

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
