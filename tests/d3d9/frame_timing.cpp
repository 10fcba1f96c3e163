/* Timing program, not a test: the cost of the viewer's two-pass frame with a
   trivial and a heavy shader (pacing off), then the present rate and its
   frame-to-frame jitter with pacing on. Run headless or under Xvfb. */
#include "viewer_frame.h"

#include <layer_test.h>
#include <stdio.h>
#include <time.h>
#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// Times the viewer's two-pass frame, first its cost with present pacing off, then the interval
// between presents with pacing on. frame_cost loads a shader, warms it up and times its frames
// between two read-backs, so GPU work queued earlier stays out and the work of the timed frames is
// included. main runs it on a light shader, a heavy one, and the light one without its point
// surface. The two shader texts have the same second pass, so their costs differ through the
// first.
const char kTrivial[] =
    "sampler2D rt : register(s0);\nsampler2D points : register(s1);\nfloat4 time : register(c0);\n"
    "float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0.5 + 0.5 * sin(time.x), 1); }\n"
    "float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR { return tex2D(rt, uv) + tex2D(points, uv); }\n";
const char kHeavy[] =
    "sampler2D rt : register(s0);\nsampler2D points : register(s1);\nfloat4 time : register(c0);\n"
    "float4 ps_main(float2 uv : TEXCOORD0) : COLOR {\n"
    "    float3 c = 0;\n"
    "    for (int i = 0; i < 64; i++) { c += float3(sin(uv.x * i + time.x), cos(uv.y * i), sin(i * 0.1)); }\n"
    "    return float4(c / 64.0, 1);\n"
    "}\n"
    "float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR { return tex2D(rt, uv) + tex2D(points, uv); }\n";

double now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Both parts become milliseconds: 2 s and 500000 ns give 2000.5.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(window, message, wparam, lparam);
}

void pump()
{
    MSG message;
    // Removes what is queued without blocking, so an empty queue ends the loop at once.
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

// Returns milliseconds per frame, or -1 when the shaders do not load.
double frame_cost(IDirect3DDevice9 *device, const char *hlsl, int frames, bool upload = true)
{
    ViewerObjects objects;
    if (!viewer_load(device, hlsl, &objects)) {
        fprintf(stderr, "shaders do not load\n");
        return -1;
    }
    // What the first frames create falls before the counter and the clock are read.
    for (int i = 0; i < 10; i++)
        viewer_frame(device, objects, i / 60.0f);
    // Kept so that the objects are whole again when viewer_release gets them.
    IDirect3DSurface9 *point_surface = objects.point_surface;
    if (!upload)
        objects.point_surface = NULL;
    LayerImage image;
    layer_read_surface(objects.back_buffer, &image);  // waits for the GPU
    const LayerGlCounts gl = layer_gl_counts();
    double start = now_ms();
    for (int i = 0; i < frames; i++) {
        pump();
        viewer_frame(device, objects, i / 60.0f);
    }
    // Read before the clock, so the GPU has finished the timed frames. The read's own time is
    // spread over them too: 3 ms over 300 frames adds 0.01 ms.
    layer_read_surface(objects.back_buffer, &image);
    double cost = (now_ms() - start) / frames;
    if (layer_gl_counts().created != gl.created)
        printf("  (GL objects created in steady frames: %ld)\n", layer_gl_counts().created - gl.created);
    objects.point_surface = point_surface;
    viewer_release(&objects);
    return cost;
}

}  // namespace

int main()
{
    WNDCLASSEXA window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_proc;
    window_class.lpszClassName = "timing";
    RegisterClassExA(&window_class);
    HWND window = CreateWindowExA(0, "timing", "timing", WS_POPUP, 0, 0, 640, 480, NULL, NULL, NULL, NULL);
    ShowWindow(window, SW_SHOW);
    IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params = {640, 480, D3DFMT_X8R8G8B8, 1, D3DMULTISAMPLE_NONE, 0, D3DSWAPEFFECT_DISCARD,
                                    NULL, TRUE, TRUE, D3DFMT_D24S8, 0, 0, D3DPRESENT_INTERVAL_ONE};
    IDirect3DDevice9 *device = NULL;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                  &device) != D3D_OK) {
        fprintf(stderr, "no device\n");
        return 1;
    }

    layer_set_present_pacing(false);
    double trivial = frame_cost(device, kTrivial, 300);
    double heavy = frame_cost(device, kHeavy, 100);
    // Same shader and frame count as the first run, so the difference between the two is the point
    // texture update.
    double bare = frame_cost(device, kTrivial, 300, false);
    printf("two-pass frame, pacing off: trivial %.2f ms, heavy %.2f ms (%.1fx); trivial without the point "
           "texture update %.2f ms\n",
           trivial, heavy, heavy / trivial, bare);

    layer_set_present_pacing(true);
    ViewerObjects objects;
    viewer_load(device, kTrivial, &objects);
    std::vector<double> intervals;
    // The first interval runs from here, so the 300 intervals add up to last - start.
    double last = now_ms(), start = last;
    for (int i = 0; i < 300; i++) {
        pump();
        viewer_frame(device, objects, i / 60.0f);
        double t = now_ms();
        intervals.push_back(t - last);
        last = t;
    }
    double seconds = (last - start) / 1e3;
    std::vector<double> jitter;
    // Needs the intervals in time order, so it comes before they are sorted. Intervals of 16, 18
    // and 17 ms give jitters of 2 and 1; 300 intervals give 299.
    for (size_t i = 1; i < intervals.size(); i++)
        jitter.push_back(intervals[i] > intervals[i - 1] ? intervals[i] - intervals[i - 1]
                                                         : intervals[i - 1] - intervals[i]);
    std::sort(jitter.begin(), jitter.end());
    std::sort(intervals.begin(), intervals.end());
    printf("present, pacing on: %.2f frames/s; interval median %.3f ms, shortest %.3f, longest %.3f; "
           "frame-to-frame jitter median %.3f ms, worst %.3f ms\n",
           300 / seconds, intervals[intervals.size() / 2], intervals.front(), intervals.back(),
           jitter[jitter.size() / 2], jitter.back());
    viewer_release(&objects);
    device->Release();
    d3d->Release();
    return 0;
}
