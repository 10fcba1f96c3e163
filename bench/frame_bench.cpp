/* frame_bench [FRAMES [RUNS]]: the viewer's frame through the layer against a
   raw GL baseline, interleaved frame by frame in one process; the reload
   (load_shaders, and F5 to the first presented frame, stage by stage) of the
   example shader and of a 500-line one, after an edit of a comment and after
   an edit of the code; update_point_texture alone; the built viewer
   started from nothing to its first presented frame; and pixelview-render's
   frame sequence against the viewer's unpaced frames, at the viewer's size
   and at 1920x1080 and 3840x2160. Prints medians of each run and the median
   over the runs. */
#include "app.h"
#include "f5_stages.h"
#include "frame_sequence.h"
#include "gl_baseline.h"
#include "render.h"
#include "scratch_folder.h"

#include <fcntl.h>
#include <layer_test.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Shader {
    const char *name;
    const char *path;
    const char *constant;  // a number of ps_main's and the code after it, which a code edit changes
    std::string text;
};

/* The edits before an F5: a comment appended, which leaves the code as it
   was, and a constant of ps_main changed, as a user edits, with F5 at once
   after the file is written and, as a user saves and then presses it,
   kSaveToF5Ms later. The layer's server compiles a changed file as soon as
   it is written, so the pause is what a user gives it. */
enum Edit { kCommentEdit, kCodeEdit, kCodeEditPaused, kEdits };
const char *const k_edit_names[kEdits] = {"comment edit", "code edit, F5 at once", "code edit, F5 0.5 s on"};
const int kSaveToF5Ms = 500;

/* The shaders each F5 is measured with. */
const int kReloadShaders = 2;

/* The viewer's start to its first present, and its stages, from the marks
   the start_marks module writes. The device makes two GL programs of its own
   (four shaders), then each pixel shader one: the 5th shader compiled is
   ps_main's first, the 7th ps_main_f's. */
enum StartStage {
    kExec,           // exec and the program's libraries, to the first constructor
    kBeforeVideo,    // the program's start to SDL's video
    kVideo,          // SDL_InitSubSystem(SDL_INIT_VIDEO)
    kGlLibrary,      // SDL_GL_LoadLibrary as SDL_CreateWindow begins: the GL driver stack loaded, started
    kWindow,         // the rest of SDL_CreateWindow
    kContext,        // SDL_GL_CreateContext
    kFirstCompile,   // the device, and ps_main compiled
    kSecondCompile,  // ps_main's GL program, and ps_main_f compiled
    kLoadRest,       // ps_main_f's GL program and the textures, to the first draw
    kFirstFrame,     // the first frame's draws and its Present, finished
    kStartStages,
};
const char *const k_start_stage_names[kStartStages] = {
    "exec, libraries",
    "program start to video",
    "SDL video set-up",
    "GL library",
    "SDL_CreateWindow, the rest",
    "SDL_GL_CreateContext",
    "device, ps_main compile",
    "ps_main GL, ps_main_f compile",
    "ps_main_f GL, textures",
    "first frame, finished",
};
const char *const k_start_marks[kStartStages] = {
    "loaded",       "video-enter",  "video-exit",   "gl-library-exit", "window-exit",
    "context-exit", "gl-compile-5", "gl-compile-7", "first-draw",      nullptr,
};

/* The drivers the viewer is started on: offscreen always, X11 with a display. */
enum StartDriver { kOffscreen, kX11, kStartDrivers };
const char *const k_driver_names[kStartDrivers] = {"offscreen", "x11"};

struct StartFigures {
    std::vector<double> total, stage[kStartStages], library_dlopen, context_dlopen;
};

struct Figures {
    std::vector<double> layer[2], baseline[2], load, compile, compile_here, points, upload;
    StartFigures start[kStartDrivers];
    F5Figures f5[kReloadShaders][kEdits];
    F5Figures steady[kReloadShaders];  // the frame after each F5, marked as F5's is
};

ScratchFolder *g_scratch;
SDL_Window *g_layer_window;
SDL_GLContext g_layer_context;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

/* Milliseconds of `work` and of the GL work it queued: the driver is idle
   when the clock starts and when it stops, so nothing spills into the next
   measurement. */
template <class Work>
double timed(Work work)
{
    glFinish();
    double start = now_ms();
    work();
    glFinish();
    return now_ms() - start;
}

void pump_messages()
{
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void layer_current() { SDL_GL_MakeCurrent(g_layer_window, g_layer_context); }

/* `frames` frames each of the viewer and the baseline, alternating which goes
   first, so that what disturbs the machine falls on both alike. */
bool measure_frames(const Shader &shader, int frames, std::vector<double> *layer, std::vector<double> *baseline)
{
    if (!g_scratch->write("main.fx", shader.text))
        return false;
    load_shaders();
    if (!g_ps_main || !g_ps_main_f || !g_point_surface)
        return false;
    GlBaseline raw;
    bool ok = baseline_create("main.fx", SDL_GL_GetSwapInterval(), &raw);
    if (ok) {
        float seconds = 0;
        auto layer_frame = [&] {
            layer_current();
            layer->push_back(timed(render_frame));
            pump_messages();
        };
        auto raw_frame = [&] {
            SDL_GL_MakeCurrent(raw.window, raw.context);
            baseline->push_back(timed([&] { baseline_frame(raw, seconds); }));
            seconds += 1.0f / 60;
        };
        const int kWarmUp = 10;
        for (int i = 0; i < kWarmUp + frames; i++) {
            if (i == kWarmUp) {
                layer->clear();
                baseline->clear();
            }
            if (i % 2) {
                layer_frame();
                raw_frame();
            } else {
                raw_frame();
                layer_frame();
            }
        }
    }
    baseline_destroy(&raw);
    layer_current();
    return ok;
}

/* Each reload follows an edit of the file, so nothing of the last one could
   be reused: load_shaders alone, then F5 to the end of the frame it draws. */
void compile_both()
{
    for (const char *entry : {"ps_main", "ps_main_f"}) {
        ID3DXBuffer *code = NULL, *messages = NULL;
        compile_shader("main.fx", entry, &code, &messages);
        release(code);
        release(messages);
    }
}

/* `shader` with an edit of the kind given. A code edit gives the constant a
   value no earlier edit gave it, in this run or an earlier one: Mesa keeps
   its compiled programs on disk, so a value seen before would come from its
   cache. The values are exact in a float and stay within half of one above
   the original. */
std::string edited(const Shader &shader, Edit edit)
{
    static unsigned edits = (unsigned)time(nullptr) * 97u;
    edits++;
    if (edit == kCommentEdit)
        return shader.text + "\n// edit " + std::to_string(edits) + "\n";
    size_t at = shader.text.find(shader.constant);
    if (at == std::string::npos)
        return std::string();
    size_t digits = strspn(shader.constant, "0123456789.");
    char value[64];
    snprintf(value, sizeof value, "%.9g", atof(shader.constant) + (edits % (1u << 19)) / (double)(1u << 20));
    return shader.text.substr(0, at) + value + shader.text.substr(at + digits);
}

/* F5 after each kind of edit of `shader`, each reload followed by a frame;
   for the example also where load_shaders' time goes. */
bool measure_reloads(const Shader &shader, int reloads, bool with_compiles, F5Figures *f5, F5Figures *steady,
                     Figures *f)
{
    for (int i = 0; i < reloads; i++) {
        if (with_compiles) {
            // load_shaders' compiles, with and without the compiler's child process.
            g_scratch->write("main.fx", edited(shader, kCommentEdit));
            f->compile.push_back(timed(compile_both));
            layer_set_compile_isolation(false);
            g_scratch->write("main.fx", edited(shader, kCommentEdit));
            f->compile_here.push_back(timed(compile_both));
            layer_set_compile_isolation(true);

            g_scratch->write("main.fx", edited(shader, kCommentEdit));
            f->load.push_back(timed(load_shaders));
            render_frame();
            pump_messages();
        }
        for (int edit = 0; edit < kEdits; edit++) {
            std::string text = edited(shader, (Edit)edit);
            if (text.empty() || !g_scratch->write("main.fx", text)) {
                fprintf(stderr, "cannot edit %s\n", shader.path);
                return false;
            }
            if (edit == kCodeEditPaused)
                usleep(kSaveToF5Ms * 1000);
            int compiles = layer_call_count(LayerCall::D3DXCompileShaderFromFileA);
            bool marked = marked_frame(true, &f5[edit]);
            pump_messages();
            marked = marked_frame(false, steady) && marked;
            pump_messages();
            if (!marked || layer_call_count(LayerCall::D3DXCompileShaderFromFileA) != compiles + 2 || !g_ps_main_f) {
                fprintf(stderr, "F5 after a %s of %s did not reload exactly once\n", k_edit_names[edit], shader.path);
                return false;
            }
        }
    }
    return true;
}

/* The whole update, and its lock and upload alone. */
void measure_points(int updates, Figures *f)
{
    for (int i = 0; i < updates; i++) {
        f->points.push_back(timed([i] { update_point_texture(i / 60.0f); }));
        f->upload.push_back(timed([] {
            D3DLOCKED_RECT locked;
            if (g_point_surface->LockRect(&locked, NULL, 0) == 0)
                g_point_surface->UnlockRect();
        }));
    }
}

/* The viewer started as a user starts it, in a folder holding the example
   shader, on `driver`: from just before the spawn to the end of its first
   Present, which the layer reports on standard error (CLOCK_MONOTONIC, as
   here), with the start_marks module's marks of the stages. */
bool start_to_first_present(StartDriver driver, StartFigures *f)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out[1], 2);
    std::vector<std::string> settings = {"LAYER_REPORT_FIRST_PRESENT=1", "LD_PRELOAD=" START_MARKS_MODULE,
                                         std::string("SDL_VIDEODRIVER=") + k_driver_names[driver]};
    for (char **entry = environ; *entry; entry++)
        if (strncmp(*entry, "SDL_VIDEODRIVER=", 16) != 0 && strncmp(*entry, "LD_PRELOAD=", 11) != 0)
            settings.push_back(*entry);
    std::vector<char *> env;
    for (std::string &setting : settings)
        env.push_back(&setting[0]);
    env.push_back(nullptr);
    char *argv[] = {const_cast<char *>(VIEWER_PROGRAM), nullptr};
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t viewer = -1;
    int spawned = posix_spawn(&viewer, VIEWER_PROGRAM, &files, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);
    long long presented_ns = -1;
    std::string text;
    while (spawned == 0 && presented_ns < 0) {
        struct pollfd wait_for = {out[0], POLLIN, 0};
        char chunk[512];
        ssize_t got = poll(&wait_for, 1, 10000) == 1 ? read(out[0], chunk, sizeof chunk) : 0;
        if (got <= 0)
            break;
        text.append(chunk, (size_t)got);
        size_t at = text.find("layer: first present at ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos)
            presented_ns = atoll(text.c_str() + at + 24);
    }
    close(out[0]);
    if (spawned == 0) {
        kill(viewer, SIGTERM);
        waitpid(viewer, nullptr, 0);
    }
    if (presented_ns < 0) {
        fprintf(stderr, "the viewer did not present a frame on %s; it wrote: %s\n", k_driver_names[driver],
                text.c_str());
        return false;
    }
    // A mark's first time ("NAME-enter") or last; -1 when it is missing.
    auto mark = [&text](const std::string &name) {
        const std::string key = "start mark " + name + " ";
        size_t at = name.find("-enter") != std::string::npos ? text.find(key) : text.rfind(key);
        return at == std::string::npos ? -1LL : atoll(text.c_str() + at + key.size());
    };
    long long spawn_ns = start.tv_sec * 1000000000LL + start.tv_nsec, last = spawn_ns;
    for (int s = 0; s < kStartStages; s++) {
        long long until = k_start_marks[s] ? mark(k_start_marks[s]) : presented_ns;
        if (until < last) {
            fprintf(stderr, "the viewer's start on %s lacks the mark %s\n", k_driver_names[driver], k_start_marks[s]);
            return false;
        }
        f->stage[s].push_back((until - last) / 1e6);
        last = until;
    }
    f->library_dlopen.push_back(mark("gl-library-dlopen") / 1e6);
    f->context_dlopen.push_back(mark("context-dlopen") / 1e6);
    f->total.push_back((presented_ns - spawn_ns) / 1e6);
    return true;
}

bool measure_start_up(const Shader &shader, int starts, Figures *f)
{
    if (!g_scratch->write("main.fx", shader.text))
        return false;
    for (int driver = 0; driver < kStartDrivers; driver++)
        for (int i = 0; i < starts && (driver != kX11 || getenv("DISPLAY")); i++)
            if (!start_to_first_present((StartDriver)driver, &f->start[driver]))
                return false;
    return true;
}

/* Frames per second of the example: render_frame in a row, unpaced, as the
   viewer's loop draws, on the viewer's window; pixelview-render's sequence
   writing its PNG files; and the sequence drawing and reading back only. The
   sequences run as the tool runs them, on its message-only window, so the
   viewer is shut down and started again around them. One round measures each
   once, in turn, and every other round in the opposite order, so that a
   change in the machine's other load weighs on each alike; the ratio is taken
   within each round. */
struct SequenceRates {
    std::vector<double> unpaced, encoded, read_back, ratio;
};

/* The viewer shut down and started again, as itself or as pixelview-render
   starts it (at the size given), with main.fx loaded. */
bool restart_viewer(bool offscreen, UINT width = k_width, UINT height = k_height)
{
    shut_down();
    layer_reset();
    if (!(offscreen ? start_offscreen_viewer(width, height) == OffscreenStart::started : start_viewer()))
        return false;
    layer_set_present_pacing(false);
    load_shaders();
    return g_ps_main && g_ps_main_f && g_point_surface;
}

/* render_frame drawn `frames` times in a row, unpaced: frames per second. */
double unpaced_rate(int frames)
{
    return frames * 1000.0 / timed([frames] {
               for (int i = 0; i < frames; i++) {
                   render_frame();
                   pump_messages();
               }
           });
}

/* The tool's sequence of `frames` numbered PNG files in the scratch folder. */
FrameSequence bench_sequence(int frames)
{
    FrameSequence sequence;
    sequence.frames = frames;
    sequence.output = "frames/f%04d.png";
    sequence.base = g_scratch->path();
    return sequence;
}

/* The sequence drawn and written, in frames per second; *ok turns false
   when it fails. */
double sequence_rate(const FrameSequence &sequence, bool *ok, std::string *error)
{
    return sequence.frames * 1000.0 /
           timed([&] { *ok = *ok && render_sequence(sequence, error) == SequenceResult::written; });
}

bool measure_sequence(const Shader &shader, int frames, bool reversed, SequenceRates *rates)
{
    if (!g_scratch->write("main.fx", shader.text) || !g_scratch->write("frames/.keep", ""))
        return false;
    load_shaders();
    if (!g_ps_main || !g_ps_main_f || !g_point_surface)
        return false;
    FrameSequence sequence = bench_sequence(frames);
    bool ok = true;
    std::string error;
    auto in_sequence = [&](bool encode) {
        sequence.encode = encode;
        double measured = sequence_rate(sequence, &ok, &error);
        (encode ? rates->encoded : rates->read_back).push_back(measured);
    };
    auto sequences = [&](bool encode_first) {
        ok = ok && restart_viewer(true);
        in_sequence(encode_first);
        in_sequence(!encode_first);
        ok = ok && restart_viewer(false);
    };
    if (reversed) {
        sequences(false);
        rates->unpaced.push_back(unpaced_rate(frames));
    } else {
        rates->unpaced.push_back(unpaced_rate(frames));
        sequences(true);
    }
    rates->ratio.push_back(rates->encoded.back() / rates->unpaced.back());
    g_scratch->remove("frames");
    if (!ok)
        fprintf(stderr, "the frame sequence failed: %s\n", error.c_str());
    return ok;
}

/* pixelview-render --size: at width x height, the sequence with its PNG
   files against render_frame drawn in a row, unpaced, at the same size on
   the same message-only window; in turn, every other round in the opposite
   order, the ratio taken within the round. */
bool measure_size(const Shader &shader, UINT width, UINT height, int frames, bool reversed, SequenceRates *rates)
{
    if (!g_scratch->write("main.fx", shader.text) || !restart_viewer(true, width, height))
        return false;
    FrameSequence sequence = bench_sequence(frames);
    bool ok = true;
    std::string error;
    if (reversed) {
        rates->encoded.push_back(sequence_rate(sequence, &ok, &error));
        rates->unpaced.push_back(unpaced_rate(frames));
    } else {
        rates->unpaced.push_back(unpaced_rate(frames));
        rates->encoded.push_back(sequence_rate(sequence, &ok, &error));
    }
    rates->ratio.push_back(rates->encoded.back() / rates->unpaced.back());
    g_scratch->remove("frames");
    if (!ok)
        fprintf(stderr, "the frame sequence at %ux%u failed: %s\n", width, height, error.c_str());
    return restart_viewer(false) && ok;
}

int processors()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

double current_load()
{
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

void print_load(FILE *report, const char *when)
{
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    fprintf(report, "load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char **argv)
{
    const int frames = argc > 1 ? atoi(argv[1]) : 200;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    // "edit-loop": the reloads and the start-up only.
    const bool edit_loop = argc > 3 && strcmp(argv[3], "edit-loop") == 0;
    const int reloads = 10;
    Shader shaders[3] = {{"example", EXAMPLE_SHADER, "10.0 * r", ""},
                         {"heavy", BENCH_HEAVY_SHADER, "", ""},
                         {"long.fx", BENCH_LONG_SHADER, "0.15 * distance", ""}};
    Shader *reloaded[kReloadShaders] = {&shaders[0], &shaders[2]};
    for (Shader &shader : shaders)
        if ((shader.text = read_file(shader.path)).empty()) {
            fprintf(stderr, "cannot read %s\n", shader.path);
            return 1;
        }
    ScratchFolder scratch;
    g_scratch = &scratch;
    if (frames < 1 || runs < 1 || !scratch.entered())
        return 1;
    if (!start_viewer()) {
        fprintf(stderr, "the viewer does not start\n");
        return 1;
    }
    g_layer_window = SDL_GL_GetCurrentWindow();
    g_layer_context = SDL_GL_GetCurrentContext();
    layer_set_present_pacing(false);
    // The viewer prints "Load Shader." on every reload: the figures go to the
    // original standard output and the viewer's lines nowhere.
    fflush(stdout);
    FILE *report = fdopen(dup(1), "w");
    if (!report || !freopen("/dev/null", "w", stdout))
        return 1;

    const char *threads = getenv("LP_NUM_THREADS");
    fprintf(report, "nproc %d, LP_NUM_THREADS %s, GL renderer %s\n", processors(), threads ? threads : "unset",
            (const char *)glGetString(GL_RENDERER));
    fprintf(report, "%d interleaved frames per shader and run, %d runs, %d reloads of each kind per run, pacing off\n",
            frames, runs, reloads);
    print_load(report, "at start");

    std::vector<Figures> results(runs);
    fprintf(report,
            "\nrun  frame ms, layer / raw GL = ratio       reload ms                          point figure ms\n"
            "     example            heavy              load_shaders F5-frame compile(here)  update  upload  start\n");
    for (int run = 0; run < runs; run++) {
        Figures &f = results[run];
        for (int s = 0; s < 2 && !edit_loop; s++)
            if (!measure_frames(shaders[s], frames, &f.layer[s], &f.baseline[s])) {
                fprintf(stderr, "the %s shader does not run\n", shaders[s].name);
                return 1;
            }
        for (int s = 0; s < kReloadShaders; s++)
            if (!measure_reloads(*reloaded[s], reloads, s == 0, f.f5[s], &f.steady[s], &f))
                return 1;
        if (!edit_loop)
            measure_points(frames, &f);
        if (!measure_start_up(shaders[0], 5, &f))
            return 1;
        fprintf(report, "%3d  %.2f/%.2f=%.3f  %.2f/%.2f=%.3f  %8.1f %9.1f %7.1f (%4.1f)  %6.3f  %6.3f %6.1f\n", run + 1,
                median(f.layer[0]), median(f.baseline[0]), median(f.layer[0]) / median(f.baseline[0]),
                median(f.layer[1]), median(f.baseline[1]), median(f.layer[1]) / median(f.baseline[1]), median(f.load),
                median(f.f5[0][kCommentEdit].total), median(f.compile), median(f.compile_here), median(f.points),
                median(f.upload), median(f.start[kOffscreen].total));
        fprintf(report, "     F5 to the end of its frame, ms:");
        for (int s = 0; s < kReloadShaders; s++)
            for (int edit = 0; edit < kEdits; edit++)
                fprintf(report, "  %s %s %.1f", reloaded[s]->name, k_edit_names[edit], median(f.f5[s][edit].total));
        for (int driver = 0; driver < kStartDrivers; driver++)
            if (!f.start[driver].total.empty())
                fprintf(report, "  start %s %.1f", k_driver_names[driver], median(f.start[driver].total));
        fprintf(report, "  (load %.1f)\n", current_load());
        fflush(report);
    }

    // The median over the runs of each run's median.
    auto over_runs = [&](std::vector<double> Figures::*figure) {
        std::vector<double> medians;
        for (Figures &f : results)
            medians.push_back(median(f.*figure));
        return median(medians);
    };
    fprintf(report, "\nmedian of the %d run medians:\n", runs);
    for (int s = 0; s < 2 && !edit_loop; s++) {
        std::vector<double> medians;
        for (Figures &f : results)
            medians.push_back(median(f.layer[s]) / median(f.baseline[s]));
        double ratio = median(medians);
        medians.clear();
        for (Figures &f : results)
            medians.push_back(median(f.layer[s]));
        double layer = median(medians);
        medians.clear();
        for (Figures &f : results)
            medians.push_back(median(f.baseline[s]));
        fprintf(report, "  frame, %-7s layer %.3f ms, raw GL %.3f ms, ratio %.3f (goal <= 1.05: %s)\n", shaders[s].name,
                layer, median(medians), ratio, ratio <= 1.05 ? "met" : "missed");
    }
    // edit kEdits: the steady frame after the reloads.
    auto f5_over_runs = [&](int s, int edit, int stage) {
        std::vector<double> medians;
        for (Figures &f : results) {
            const F5Figures &figures = edit == kEdits ? f.steady[s] : f.f5[s][edit];
            medians.push_back(median(stage < 0 ? figures.total : figures.stage[stage]));
        }
        return median(medians);
    };
    double load = over_runs(&Figures::load), f5 = f5_over_runs(0, kCommentEdit, -1),
           points = over_runs(&Figures::points);
    fprintf(report, "  load_shaders, example edited each time  %.2f ms (goal < 16: %s)\n", load,
            load < 16 ? "met" : "missed");
    fprintf(report, "  F5 to the first presented frame, comment edit %.2f ms (goal <= 16: %s)\n", f5,
            f5 <= 16 ? "met" : "missed");
    // Beyond the frame itself (the one after F5), what a reload costs: the same goal at any load.
    std::vector<double> beyond;
    for (Figures &f : results)
        beyond.push_back(median(f.f5[0][kCommentEdit].total) - median(f.steady[0].total));
    fprintf(report, "    beyond the example's steady frame     %.2f ms (goal <= 8: %s)\n", median(beyond),
            median(beyond) <= 8 ? "met" : "missed");
    fprintf(report, "    of which both compiles %.2f ms; in this process, without the child, %.2f ms\n",
            over_runs(&Figures::compile), over_runs(&Figures::compile_here));
    if (!edit_loop) {
        fprintf(report, "  update_point_texture with its upload    %.4f ms (goal < 0.1: %s)\n", points,
                points < 0.1 ? "met" : "missed");
        fprintf(report, "    of which the lock and upload alone %.4f ms\n", over_runs(&Figures::upload));
    }
    // A code edit: the whole within two refreshes for the 500-line shader.
    const double kCodeEditGoal[kReloadShaders] = {20, 33};
    // By stage: each shader's comment edit, code edit and the steady frame
    // after, whose draw stages are the passes' drawing without compiles.
    fprintf(report, "  F5 to the end of its frame, by stage, ms (the frame after F5 beside it):\n    %-22s", "");
    for (int s = 0; s < kReloadShaders; s++)
        fprintf(report, " %-8s comment    code  paused  after", reloaded[s]->name);
    for (int stage = -1; stage < kF5Stages; stage++) {
        fprintf(report, "\n    %-22s", stage < 0 ? "whole (median)" : k_f5_stage_names[stage]);
        for (int s = 0; s < kReloadShaders; s++)
            fprintf(report, " %16.2f %7.2f %7.2f %6.2f", f5_over_runs(s, kCommentEdit, stage),
                    f5_over_runs(s, kCodeEdit, stage), f5_over_runs(s, kCodeEditPaused, stage),
                    f5_over_runs(s, kEdits, stage));
    }
    fprintf(report, "\n");
    for (int s = 0; s < kReloadShaders; s++) {
        double at_once = f5_over_runs(s, kCodeEdit, -1), paused = f5_over_runs(s, kCodeEditPaused, -1);
        fprintf(report,
                "  F5 after a code edit, %-8s at once %.2f ms; %d ms after the save %.2f ms (goal <= %.0f: %s)\n",
                reloaded[s]->name, at_once, kSaveToF5Ms, paused, kCodeEditGoal[s],
                paused <= kCodeEditGoal[s] ? "met" : "missed");
    }
    // Start-up on each driver, by stage; X11 within 70 ms.
    auto start_over_runs = [&](int driver, std::vector<double> StartFigures::*figure) {
        std::vector<double> medians;
        for (Figures &f : results)
            medians.push_back(median(f.start[driver].*figure));
        return median(medians);
    };
    for (int driver = 0; driver < kStartDrivers; driver++) {
        if (results[0].start[driver].total.empty())
            continue;
        double start_up = start_over_runs(driver, &StartFigures::total);
        fprintf(report, "  process start to the first presented frame, %s, %.1f ms (goal <= %d: %s)\n",
                k_driver_names[driver], start_up, driver == kX11 ? 70 : 100,
                start_up <= (driver == kX11 ? 70 : 100) ? "met" : "missed");
        for (int stage = 0; stage < kStartStages; stage++) {
            std::vector<double> medians;
            for (Figures &f : results)
                medians.push_back(median(f.start[driver].stage[stage]));
            fprintf(report, "    %-30s %6.1f ms", k_start_stage_names[stage], median(medians));
            if (stage == kGlLibrary || stage == kContext)
                fprintf(report, "  (in dlopen %.1f ms)",
                        start_over_runs(driver, stage == kGlLibrary ? &StartFigures::library_dlopen
                                                                    : &StartFigures::context_dlopen));
            fprintf(report, "\n");
        }
    }

    if (edit_loop) {
        print_load(report, "at end");
        shut_down();
        return 0;
    }

    // pixelview-render's goal: its sequence at 80% of the unpaced rate or more.
    const int kSequenceFrames = 600;
    SequenceRates rates;
    fprintf(report,
            "\nround  frames/s, %d frames of the example: render_frame unpaced, pixelview-render with PNG "
            "files, reading back only; with PNG files / unpaced\n",
            kSequenceFrames);
    for (int run = 0; run < runs; run++) {
        if (!measure_sequence(shaders[0], kSequenceFrames, run % 2 == 1, &rates))
            return 1;
        fprintf(report, "%3d    %6.1f  %6.1f  %6.1f  %.3f\n", run + 1, rates.unpaced.back(), rates.encoded.back(),
                rates.read_back.back(), rates.ratio.back());
        fflush(report);
    }
    double ratio = median(rates.ratio);
    fprintf(report,
            "  pixelview-render, example, %d frames: %.1f frames/s with PNG files, %.1f reading back only;\n"
            "    render_frame unpaced %.1f frames/s; ratio within a round %.3f (goal >= 0.80: %s)\n",
            kSequenceFrames, median(rates.encoded), median(rates.read_back), median(rates.unpaced), ratio,
            ratio >= 0.80 ? "met" : "missed");

    // The same at the sizes of -s: fewer frames, which take longer each.
    struct Size {
        UINT width, height;
        int frames;
    };
    const Size kSizes[] = {{1920, 1080, 120}, {3840, 2160, 30}};
    fprintf(report, "\nround  frames/s of the example at a size: render_frame unpaced, pixelview-render with PNG "
                    "files; with PNG files / unpaced\n");
    for (const Size &size : kSizes) {
        SequenceRates at_size;
        for (int run = 0; run < runs; run++) {
            if (!measure_size(shaders[0], size.width, size.height, size.frames, run % 2 == 1, &at_size))
                return 1;
            fprintf(report, "%3d    %ux%u, %d frames: %6.1f  %6.1f  %.3f\n", run + 1, size.width, size.height,
                    size.frames, at_size.unpaced.back(), at_size.encoded.back(), at_size.ratio.back());
            fflush(report);
        }
        fprintf(report,
                "  pixelview-render --size %ux%u: %.1f frames/s with PNG files; render_frame unpaced %.1f frames/s;\n"
                "    ratio within a round %.3f\n",
                size.width, size.height, median(at_size.encoded), median(at_size.unpaced), median(at_size.ratio));
    }
    print_load(report, "at end");
    shut_down();
    return 0;
}
