/* Timing program, not a test: the rate at which the viewer's own render_frame
   presents with pacing on, and its frame-to-frame jitter. Run it under Xvfb
   (tests/with-xvfb.sh), where the driver cannot sync and the layer paces itself;
   headless, the offscreen driver accepts swap interval 1 but never waits. */
#include "app.h"
#include "render.h"
#include "scratch_folder.h"

#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace {

double now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    ScratchFolder scratch;
    if (!scratch.entered() || !scratch.write("main.fx", read_file(EXAMPLE_SHADER)) || !start_viewer())
        return 1;
    load_shaders();
    const int frames = 300;
    for (int frame = 0; frame < 10; frame++)
        render_frame();

    std::vector<double> intervals;
    double start = now_ms(), last = start;
    for (int frame = 0; frame < frames; frame++) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        render_frame();
        double now = now_ms();
        intervals.push_back(now - last);
        last = now;
    }
    std::vector<double> jitter;
    for (size_t i = 1; i < intervals.size(); i++)
        jitter.push_back(intervals[i] > intervals[i - 1] ? intervals[i] - intervals[i - 1]
                                                         : intervals[i - 1] - intervals[i]);
    printf("present, pacing on: %.2f frames/s; interval median %.3f ms, shortest %.3f, longest %.3f; "
           "frame-to-frame jitter median %.3f ms, worst %.3f ms\n",
           frames / ((last - start) / 1e3), median(intervals), *std::min_element(intervals.begin(), intervals.end()),
           *std::max_element(intervals.begin(), intervals.end()), median(jitter),
           *std::max_element(jitter.begin(), jitter.end()));
    shut_down();
    return 0;
}
