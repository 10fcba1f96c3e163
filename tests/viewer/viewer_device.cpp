/* The folder, window and device of the tests that drive the viewer's own
   functions, made and released as the viewer's main function does. */
#include "viewer_device.h"

#include "app.h"
#include "render.h"

#include <layer_test.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// A derived fixture calls this before it makes anything, so the live-object count taken at the end
// covers all that it adds.
void ViewerFolder::SetUp()
{
    layer_reset();
    layer_set_present_pacing(false);
    for (float &constant : g_ps_constants)
        constant = 0.0f;
    char pattern[] = "/tmp/viewer-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    live_at_start_ = layer_live_objects();
}

// Derived fixtures release their objects before calling this, or the count would not match. The
// folder goes last: rmdir takes only an empty one, hence main.fx is removed first, and the process
// has to be out of it.
void ViewerFolder::TearDown()
{
    EXPECT_EQ(layer_live_objects(), live_at_start_) << "objects left alive";
    drain_messages();
    g_window = NULL;
    remove_main_fx();
    ASSERT_EQ(chdir("/"), 0);
    rmdir(folder_.c_str());
}

void ViewerFolder::write_main_fx(const std::string &text)
{
    // A folder or FIFO left under this name would stop the open or block it.
    remove_main_fx();
    std::ofstream file(folder_ + "/main.fx", std::ios::binary | std::ios::trunc);
    file << text;
}

void ViewerFolder::remove_main_fx()
{
    std::string path = folder_ + "/main.fx";
    // unlink handles files, links and FIFOs but refuses a folder, which rmdir then removes if it
    // is empty. With nothing there both fail and the result is the same.
    if (unlink(path.c_str()) != 0)
        rmdir(path.c_str());
}

WNDPROC ViewerDevice::window_procedure() { return window_proc; }

void ViewerDevice::SetUp()
{
    ViewerFolder::SetUp();
    // A class of each test's own: the layer keeps classes until it is reset.
    static int serial;
    // The counter is shared by all tests of the process: "viewer-test-1", then "viewer-test-2" and
    // so on.
    char name[32];
    snprintf(name, sizeof name, "viewer-test-%d", ++serial);
    WNDCLASSEXA window_class = {};
    window_class.cbSize = sizeof window_class;
    // A virtual call, so a derived fixture can put its own procedure behind the window.
    window_class.lpfnWndProc = window_procedure();
    window_class.hInstance = GetModuleHandleA(NULL);
    window_class.lpszClassName = name;
    ASSERT_NE(RegisterClassExA(&window_class), 0);
    g_window = CreateWindowExA(0, name, "test", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, NULL, NULL,
                               window_class.hInstance, NULL);
    ASSERT_NE(g_window, nullptr);
    g_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(g_d3d, nullptr);
    // The outcome is judged by g_device, which the check below reads.
    g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                        &g_present_params, &g_device);
    ASSERT_NE(g_device, nullptr);
}

// Undone in reverse order of creation: what the device made, the device, then the Direct3D object.
// The base class comes last because it counts what is still alive.
void ViewerDevice::TearDown()
{
    release_resources();
    release(g_device);
    release(g_d3d);
    ViewerFolder::TearDown();
}

std::string read_file(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The current directory is the test's own folder by now, so shaders are found through SHADER_DIR.
std::string test_shader(const char *name) { return read_file(std::string(SHADER_DIR) + "/" + name); }

bool drain_messages()
{
    bool quit = false;
    MSG message;
    // A NULL window takes the messages of all the thread's windows and also those posted to the
    // thread itself, as WM_QUIT is.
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
    // A load may leave the back buffer slot empty; the text returned then matches no colour, so a
    // comparison fails with a readable reason.
    if (!g_back_buffer || !layer_read_surface(g_back_buffer, &image) || image.rgba.size() < 4)
        return "nothing drawn";
    char text[48];
    snprintf(text, sizeof text, "%.0f %.0f %.0f", image.rgba[0] * 255.0f, image.rgba[1] * 255.0f,
             image.rgba[2] * 255.0f);
    return text;
}
