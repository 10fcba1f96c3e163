/* The viewer's start-up, reduced to what a benchmark needs: no message loop. */
#include "viewer_setup.h"

#include "app.h"
#include "render.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
std::string g_scratch;
}

bool enter_scratch_directory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pixelview-bench-XXXXXX").string();
    if (!mkdtemp(&pattern[0]) || chdir(pattern.c_str()) != 0) {
        perror("scratch directory");
        return false;
    }
    g_scratch = pattern;
    return true;
}

void remove_scratch_directory()
{
    std::error_code ignored;
    if (!g_scratch.empty())
        std::filesystem::remove_all(g_scratch, ignored);
    g_scratch.clear();
}

bool open_viewer()
{
    g_window_class.hInstance = GetModuleHandleA(NULL);
    if (!RegisterClassExA(&g_window_class)) {
        fprintf(stderr, "RegisterClassExA failed\n");
        return false;
    }
    g_window = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, g_window_class.lpszClassName,
                               g_window_class.lpszClassName, WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, NULL, NULL,
                               g_window_class.hInstance, NULL);
    if (!g_window) {
        fprintf(stderr, "CreateWindowExA failed\n");
        return false;
    }
    ShowWindow(g_window, SW_SHOW);
    g_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (g_d3d)
        g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                            &g_present_params, &g_device);
    if (!g_device) {
        fprintf(stderr, "no Direct3D device\n");
        return false;
    }
    return true;
}

void close_viewer()
{
    release_resources();
    release(g_device);
    release(g_d3d);
}

bool read_text(const char *path, std::string *text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

bool write_main_fx(const std::string &text)
{
    std::ofstream out("main.fx", std::ios::binary | std::ios::trunc);
    out << text;
    return out.good();
}
