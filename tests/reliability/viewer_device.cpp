/* The window and device of the reliability tests, made and released as the
   viewer's main function does. */
#include "viewer_device.h"

#include "app.h"
#include "render.h"

#include <layer_test.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

void ViewerDevice::SetUp()
{
    layer_reset();
    layer_set_present_pacing(false);
    char pattern[] = "/tmp/reliability-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    live_at_start_ = layer_live_objects();

    static int serial;
    char name[32];
    snprintf(name, sizeof name, "reliability-%d", ++serial);
    WNDCLASSEXA window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = GetModuleHandleA(NULL);
    window_class.lpszClassName = name;
    ASSERT_NE(RegisterClassExA(&window_class), 0);
    g_window = CreateWindowExA(0, name, "test", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, NULL, NULL,
                               window_class.hInstance, NULL);
    ASSERT_NE(g_window, nullptr);
    g_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(g_d3d, nullptr);
    g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                        &g_present_params, &g_device);
    ASSERT_NE(g_device, nullptr);
}

void ViewerDevice::TearDown()
{
    release_resources();
    release(g_device);
    release(g_d3d);
    EXPECT_EQ(layer_live_objects(), live_at_start_) << "objects left alive";
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    }
    remove_main_fx();
    ASSERT_EQ(chdir("/"), 0);
    rmdir(folder_.c_str());
}

void ViewerDevice::write_main_fx(const std::string &text)
{
    remove_main_fx();
    std::ofstream file(folder_ + "/main.fx", std::ios::binary | std::ios::trunc);
    file << text;
}

void ViewerDevice::remove_main_fx()
{
    std::string path = folder_ + "/main.fx";
    if (unlink(path.c_str()) != 0)
        rmdir(path.c_str());
}

std::string read_file(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string drawn_colour()
{
    printed([] { render_frame(); });
    LayerImage image;
    if (!g_back_buffer || !layer_read_surface(g_back_buffer, &image) || image.rgba.size() < 4)
        return "nothing drawn";
    char text[48];
    snprintf(text, sizeof text, "%.0f %.0f %.0f", image.rgba[0] * 255.0f, image.rgba[1] * 255.0f,
             image.rgba[2] * 255.0f);
    return text;
}
