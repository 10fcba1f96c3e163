/* reference_bench [ROUNDS [TOOL]]: what --expect costs a 1920x1080 frame of
   the example. Each round runs pixelview-render (TOOL, an absolute path, to
   compare another build's; default the one built with this) on 30 frames
   writing PNG files, then again also comparing each with the first run's
   files, both timed by the processor time of the process and its children;
   and in this process decodes the first reference with the tool's decoder
   and with stb_image, and compares it with itself. Prints each round and the
   medians over the rounds, with the load average before and after. */
#include "frame_compare.h"
#include "scratch_folder.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

extern char **environ;

namespace {

const int kFrames = 30;
const char *g_tool = PIXELVIEW_RENDER;

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

/* pixelview-render at 1920x1080 on kFrames frames of the example, its output
   quiet: processor milliseconds per frame, or a negative number when it fails. */
double tool_ms_per_frame(std::vector<std::string> args)
{
    std::vector<std::string> all = {g_tool, "-s", "1920x1080", "-n", std::to_string(kFrames)};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(EXAMPLE_DIR);
    std::vector<char *> argv;
    for (std::string &arg : all)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    pid_t child;
    const int spawned = posix_spawn(&child, g_tool, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    struct rusage usage;
    if (spawned != 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return (ms(usage.ru_utime) + ms(usage.ru_stime)) / kFrames;
}

/* Milliseconds of `work`, the fastest of five. */
template <class Work>
double best_of_five(Work work)
{
    double best = 1e30;
    for (int i = 0; i < 5; i++) {
        const double start = now_ms();
        work();
        best = std::min(best, now_ms() - start);
    }
    return best;
}

void print_load(const char *when)
{
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? atoi(argv[1]) : 5;
    if (argc > 2)
        g_tool = argv[2];
    ScratchFolder scratch;
    if (rounds < 1 || !scratch.entered())
        return 1;
    print_load("at start");
    if (tool_ms_per_frame({"-o", "refs/f%04d.png"}) < 0) {
        fprintf(stderr, "pixelview-render does not write the references\n");
        return 1;
    }
    const std::string png = read_file("refs/f0000.png");
    std::vector<double> written, compared, added, ours, stb, comparison;
    printf("round  processor ms a frame: written, written and compared (added)   in process ms: decode with the "
           "tool's decoder, with stb_image; compare\n");
    for (int round = 0; round < rounds; round++) {
        // Every other round in the opposite order, so that a change in the machine's load weighs on both alike.
        const bool reversed = round % 2 == 1;
        double plain = 0, with_expect = 0;
        for (int turn = 0; turn < 2; turn++)
            (turn == reversed ? with_expect : plain) = tool_ms_per_frame(
                turn == reversed ? std::vector<std::string>{"-o", "frames/f%04d.png", "--expect", "refs/f%04d.png"}
                                 : std::vector<std::string>{"-o", "frames/f%04d.png"});
        if (plain < 0 || with_expect < 0) {
            fprintf(stderr, "pixelview-render failed\n");
            return 1;
        }
        std::vector<unsigned char> reference;
        std::string why;
        bool loaded = true;
        ours.push_back(best_of_five([&] {
            loaded = loaded && load_reference("refs/f0000.png", 1920, 1080, &reference, &why) == ReferenceState::loaded;
        }));
        stb.push_back(best_of_five([&] {
            int width, height, channels;
            stbi_image_free(stbi_load_from_memory((const unsigned char *)png.data(), (int)png.size(), &width, &height,
                                                  &channels, 3));
        }));
        Comparison result;
        comparison.push_back(best_of_five(
            [&] { result = compare_frames(reference.data(), reference.data(), 1920 * 1080, Tolerance()); }));
        if (!loaded || result.max_difference != 0) {
            fprintf(stderr, "the reference does not load: %s\n", why.c_str());
            return 1;
        }
        written.push_back(plain);
        compared.push_back(with_expect);
        added.push_back(with_expect - plain);
        printf("%3d    %7.1f %7.1f (%+5.1f)   %6.2f %6.2f %5.2f\n", round + 1, plain, with_expect, added.back(),
               ours.back(), stb.back(), comparison.back());
        fflush(stdout);
    }
    const double frame = median(written), decode = median(ours), compare = median(comparison);
    printf("median over %d rounds, 1920x1080, %d frames a run:\n"
           "  a frame drawn and written: %.1f ms of processor time; with --expect %.1f ms (%+.1f ms)\n"
           "  the reference decoded: %.2f ms with the tool's decoder, %.2f ms with stb_image; compared: %.2f ms\n"
           "  decode and compare against the frame: %.1f %% (goal < 10 %%); with stb_image %.1f %%\n",
           rounds, kFrames, frame, median(compared), median(added), decode, median(stb), compare,
           100 * (decode + compare) / frame, 100 * (median(stb) + compare) / frame);
    print_load("at end");
    return 0;
}
