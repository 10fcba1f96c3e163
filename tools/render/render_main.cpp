/* pixelview-render [options] [DIR]: the viewer's frames of DIR/main.fx as
   PNG files, 640x480 or the size asked, drawn with no window shown and no
   display needed, and compared with reference PNGs when asked. Exit codes:
   0 written (and matching), 1 not drawn (the shader does not compile, no
   device), 2 unusable options or references, 3 a file could not be written,
   4 a frame does not match its reference; stopped by a signal, 128 plus its
   number. */
#include "app.h"
#include "frame_sequence.h"
#include "output_target.h"
#include "shader_sources.h"
#include "stop_signals.h"

#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>

#include "early_start.h"
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

namespace {

const char kUsage[] = "usage: pixelview-render [-t SECONDS] [-n FRAMES] [--first N] [-r RATE] [-s WIDTHxHEIGHT] "
                      "[-o PATH] [--expect REF.png [--tolerance LEVELS[:FRACTION]]] [DIR]";

const char kHelp[] = "Draws the viewer's frames of DIR/main.fx (DIR is the current directory by\n"
                     "default) into PNG files, with no window and no display.\n"
                     "\n"
                     "  -t, --time SECONDS  the time of the first frame (default 1.0)\n"
                     "  -n, --frames N      how many frames (default 1)\n"
                     "      --first N       start at frame N: its time, SECONDS + N / RATE, and its\n"
                     "                      number in the patterns (default 0)\n"
                     "  -r, --fps RATE      frame k is drawn at SECONDS + k / RATE (default 60)\n"
                     "  -s, --size WxH      both passes at W x H pixels (default 640x480)\n"
                     "  -o, --output PATH   the file to write, relative to the current directory\n"
                     "                      (default frame.png); with several frames a pattern with\n"
                     "                      one integer field, numbered from 0 (default frame%04d.png),\n"
                     "                      or -, a device or a FIFO, written one PNG after another;\n"
                     "                      %% is % in any name\n"
                     "      --expect REF    compare each frame with the PNG REF (a pattern like -o's\n"
                     "                      for several frames); one line per frame; without -o no\n"
                     "                      frame is written; a frame that differs gets a difference\n"
                     "                      picture beside the output, NAME-diff.png\n"
                     "      --tolerance L[:F]  a pixel is off when a channel differs by more than L\n"
                     "                      levels; the frame matches while at most the share F of\n"
                     "                      its pixels is off (default 1:0.001)\n"
                     "  -h, --help          this help\n"
                     "\n"
                     "Folders of PATH that do not exist are made. A file appears whole or not at\n"
                     "all: it is written under a temporary name beside it and renamed over it;\n"
                     "as cp does, a file with other hard links, another owner, or in a folder you\n"
                     "may not write is written in place instead. A symbolic link is written\n"
                     "through, and a device, FIFO or terminal is written into directly. A file you\n"
                     "may not write, or one of the shader's own, is not written.\n"
                     "\n"
                     "Exit codes: 0 written, and matching; 1 the shader does not compile or cannot\n"
                     "be drawn; 2 unusable options, a size the device cannot make, or a reference\n"
                     "that cannot be read or is of another size; 3 a file cannot be written; 4 a\n"
                     "frame differs from its reference; 128 + N stopped by signal N, with no\n"
                     "temporary file left.\n";

enum ExitCode { kWritten = 0, kNotDrawn = 1, kUsageError = 2, kNotWritten = 3, kDiffers = 4 };

// The largest side a Direct3D 9 device makes; the device may make less.
const long kMaxSide = 16384;
const long kMaxFrames = 1000000000L;

struct Options {
    FrameSequence sequence;
    UINT width = k_width, height = k_height;
    bool output_given = false;
    bool expect_given = false;
    std::string folder = ".";
    bool help = false;
};

/* The first unusable part of the command line, as one line; empty when it is usable. */
std::string usage_error;

bool refuse(const std::string &why)
{
    if (usage_error.empty())
        usage_error = "pixelview-render: " + why + "; " + kUsage;
    return false;
}

/* The text without the blanks around it, which a quoted shell variable may bring. */
std::string trimmed(const char *text)
{
    std::string value = text;
    size_t first = value.find_first_not_of(" \t"), last = value.find_last_not_of(" \t");
    return first == std::string::npos ? "" : value.substr(first, last - first + 1);
}

/* A number the frame clock can hold: c0.x is a float. */
bool parse_number(const char *text, double *value)
{
    const std::string number = trimmed(text);
    char *end = NULL;
    *value = strtod(number.c_str(), &end);
    return !number.empty() && *end == '\0' && isfinite(*value) && fabs(*value) <= FLT_MAX;
}

bool parse_whole(const std::string &text, long low, long high, long *value)
{
    char *end = NULL;
    errno = 0;
    *value = strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && !errno && *value >= low && *value <= high;
}

bool parse_size(const char *text, UINT *width, UINT *height)
{
    const std::string size = trimmed(text);
    const size_t x = size.find_first_of("xX");
    long w = 0, h = 0;
    if (x == std::string::npos || !parse_whole(size.substr(0, x), 1, kMaxSide, &w) ||
        !parse_whole(size.substr(x + 1), 1, kMaxSide, &h))
        return false;
    *width = (UINT)w;
    *height = (UINT)h;
    return true;
}

/* LEVELS[:FRACTION]: a whole number of levels, and a share of the pixels. */
bool parse_tolerance(const char *text, Tolerance *tolerance)
{
    const std::string value = trimmed(text);
    const size_t colon = value.find(':');
    long levels = 0;
    double fraction = tolerance->fraction;
    if (!parse_whole(value.substr(0, colon), 0, 255, &levels))
        return false;
    if (colon != std::string::npos &&
        (!parse_number(value.substr(colon + 1).c_str(), &fraction) || fraction < 0 || fraction > 1))
        return false;
    tolerance->levels = (int)levels;
    tolerance->fraction = fraction;
    return true;
}

/* NAME-diff.png beside NAME.png (or NAME-diff.png after any other name). */
std::string difference_name(const std::string &output)
{
    const std::string png = ".png";
    const bool ends_png =
        output.size() >= png.size() && output.compare(output.size() - png.size(), png.size(), png) == 0;
    return (ends_png ? output.substr(0, output.size() - png.size()) : output) + "-diff.png";
}

bool is_terminal(FILE *stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream));
#else
    return isatty(fileno(stream));
#endif
}

/* Takes the value of option `name` into `options`. */
bool take_value(char name, const char *value, Options *options)
{
    FrameSequence &sequence = options->sequence;
    long frames = 0, first = 0;
    switch (name) {
    case 'f':
        if (!parse_whole(trimmed(value), 0, kMaxFrames, &first))
            return refuse(std::string("--first needs a frame number from 0 to ") + std::to_string(kMaxFrames) +
                          ", not '" + value + "'");
        sequence.first = (int)first;
        return true;
    case 'e':
        if (!*value)
            return refuse("--expect needs a path");
        sequence.expect = value;
        options->expect_given = true;
        return true;
    case 'T':
        if (!parse_tolerance(value, &sequence.tolerance))
            return refuse(std::string("--tolerance needs LEVELS[:FRACTION], levels from 0 to 255 and a share "
                                      "from 0 to 1, not '") +
                          value + "'");
        return true;
    case 't':
        if (!parse_number(value, &sequence.time))
            return refuse(std::string("-t needs a number of seconds from -3.4e38 to 3.4e38, not '") + value + "'");
        return true;
    case 'n':
        if (!parse_whole(trimmed(value), 1, kMaxFrames, &frames))
            return refuse(std::string("-n needs a whole number of frames from 1 to ") + std::to_string(kMaxFrames) +
                          ", not '" + value + "'");
        sequence.frames = (int)frames;
        return true;
    case 'r':
        if (!parse_number(value, &sequence.fps) || sequence.fps <= 0)
            return refuse(std::string("-r needs a rate above 0 and up to 3.4e38, not '") + value + "'");
        return true;
    case 's':
        if (!parse_size(value, &options->width, &options->height))
            return refuse(std::string("-s needs WIDTHxHEIGHT, each from 1 to ") + std::to_string(kMaxSide) + ", not '" +
                          value + "'");
        return true;
    default:
        if (!*value)
            return refuse("-o needs a path");
        sequence.output = value;
        options->output_given = true;
        return true;
    }
}

/* Reads the whole command line: -h anywhere asks for the help, whatever else is wrong. */
bool parse(int argc, char **argv, Options *options)
{
    struct Long {
        const char *name;
        char short_name;
    };
    static const Long kLong[] = {{"time", 't'},  {"frames", 'n'}, {"fps", 'r'},       {"size", 's'}, {"output", 'o'},
                                 {"first", 'f'}, {"expect", 'e'}, {"tolerance", 'T'}, {"help", 'h'}};
    bool folder_given = false;
    bool options_end = false;
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        if (options_end || argument[0] != '-' || argument[1] == '\0') {
            if (folder_given)
                refuse(std::string("one folder only, and '") + argument + "' is a second one");
            options->folder = argument;
            folder_given = true;
            continue;
        }
        if (strcmp(argument, "--") == 0) {
            options_end = true;
            continue;
        }
        char name = 0;
        const char *value = NULL;
        if (argument[1] == '-') {
            const char *equals = strchr(argument, '=');
            size_t length = equals ? (size_t)(equals - argument - 2) : strlen(argument + 2);
            for (const Long &option : kLong)
                if (strlen(option.name) == length && strncmp(argument + 2, option.name, length) == 0)
                    name = option.short_name;
            if (equals)
                value = equals + 1;
        } else if (strchr("tnrsoh", argument[1])) {
            name = argument[1];
            if (argument[2])
                value = argument + 2;
        }
        if (!name) {
            refuse(std::string("unknown option '") + argument + "'");
            continue;
        }
        if (name == 'h') {
            if (value)
                refuse(std::string("'") + argument + "' takes no value");
            else
                options->help = true;
            continue;
        }
        if (!value) {
            if (++i == argc)
                return refuse(std::string("'") + argument + "' needs a value");
            value = argv[i];
        }
        take_value(name, value, options);
    }
    if (!usage_error.empty())
        return false;

    FrameSequence &sequence = options->sequence;
    const std::string default_output = sequence.frames > 1 ? "frame%04d.png" : "frame.png";
    if (!options->output_given)
        sequence.output = default_output;
    if (options->expect_given) {
        if (sequence.frames > 1 && !is_frame_pattern(sequence.expect))
            return refuse("with several frames --expect needs one integer field such as %04d, not '" + sequence.expect +
                          "'");
        // Beside the frames written, or where they would be; a stream has no beside.
        sequence.difference_names = difference_name(
            options->output_given && !is_stream_target(frame_path(sequence.output, 0)) ? sequence.output
                                                                                       : default_output);
    }
    if (sequence.frames > 1 && !is_frame_pattern(sequence.output) && !is_stream_target(frame_path(sequence.output, 0)))
        return refuse("with several frames -o needs one integer field such as %04d, -, a device or a FIFO, not '" +
                      sequence.output + "'");
    const double last = sequence.time + ((double)sequence.first + sequence.frames - 1) / sequence.fps;
    if (!(fabs(last) <= FLT_MAX)) {
        char when[32];
        snprintf(when, sizeof when, "%g", last);
        return refuse(std::string("the last frame would be drawn at ") + when +
                      " s, beyond the clock's range of -3.4e38 to 3.4e38");
    }
    if (sequence.output == "-" && is_terminal(stdout))
        return refuse("-o - writes PNG data, and standard output is a terminal");
    if (options->expect_given && !options->output_given)
        sequence.output.clear();
    return true;
}

/* The viewer's messages, kept until it is known whether loading failed. */
std::string g_messages;

void keep_message(const char *text) { g_messages += text; }

/* One line on a terminal, redrawn at most ten times a second and at the end. */
std::chrono::steady_clock::time_point g_started, g_shown;
std::atomic<bool> g_progress_open(false);

void show_progress(int written, int frames)
{
    auto now = std::chrono::steady_clock::now();
    if (written < frames && now - g_shown < std::chrono::milliseconds(100))
        return;
    g_shown = now;
    double seconds = std::chrono::duration<double>(now - g_started).count();
    fprintf(stderr, "\rframe %d of %d, %.0f frames/s ", written, frames, seconds > 0 ? written / seconds : 0.0);
    g_progress_open = written < frames;
    if (written == frames)
        fputc('\n', stderr);
    fflush(stderr);
}

/* Whatever comes next starts on a line of its own. */
void end_progress_line()
{
    if (g_progress_open.exchange(false)) {
        fputc('\n', stderr);
        fflush(stderr);
    }
}

/* Whether standard output was closed when the program started (the layer
   then put /dev/null there); on Windows, whether it has no handle. */
bool standard_output_closed()
{
#ifdef _WIN32
    return _get_osfhandle(1) < 0;  // -1 none, -2 none given at start
#else
    return layer_standard_descriptor_was_closed(1);
#endif
}

int render(Options &options)
{
    FrameSequence &sequence = options.sequence;
    if (sequence.output == "-" && standard_output_closed()) {
        fprintf(stderr, "pixelview-render: cannot write -: standard output is closed\n");
        return kNotWritten;
    }
    std::error_code failure;
    sequence.base = std::filesystem::current_path(failure).string();
    if (!failure)
        std::filesystem::current_path(options.folder, failure);
    if (failure) {
        fprintf(stderr, "pixelview-render: %s: %s\n", options.folder.c_str(), failure.message().c_str());
        return kNotDrawn;
    }

    const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    switch (start_offscreen_viewer(options.width, options.height)) {
    case OffscreenStart::started: break;
    case OffscreenStart::size_refused:
        fprintf(stderr, "pixelview-render: the device cannot make %s frames; %s\n", size.c_str(), kUsage);
        return kUsageError;
    case OffscreenStart::failed: fprintf(stderr, "pixelview-render: no device to draw with\n"); return kNotDrawn;
    }
    set_message_sink(keep_message);
    load_shaders();
    set_message_sink(NULL);
    if (!g_ps_main || !g_ps_main_f) {
        fputs(g_messages.c_str(), stderr);
        return kNotDrawn;
    }
    if (!g_back_buffer || !g_rt_surface || !g_point_surface) {
        if (options.width != k_width || options.height != k_height) {
            fprintf(stderr, "pixelview-render: the device cannot make a %s float target; %s\n", size.c_str(), kUsage);
            return kUsageError;
        }
        fprintf(stderr, "pixelview-render: the device cannot create the frame's targets\n");
        return kNotDrawn;
    }
    sequence.sources = shader_sources("main.fx");
#ifdef _WIN32
    if (sequence.output == "-")
        _setmode(_fileno(stdout), _O_BINARY);
#endif

    // The comparison's lines go where the PNGs do not.
    sequence.report = sequence.output == "-" ? stderr : stdout;
    if (is_terminal(stderr) && sequence.frames > 1 && sequence.expect.empty()) {
        g_started = g_shown = std::chrono::steady_clock::now();
        sequence.progress = show_progress;
    }
    if (!stop_on_signals(end_progress_line)) {
        fprintf(stderr, "pixelview-render: cannot watch for signals: %s\n", strerror(errno));
        return kNotDrawn;
    }
    std::string error;
    SequenceResult result = render_sequence(sequence, &error);
    stop_on_signals_end();
    if (result == SequenceResult::written)
        return kWritten;
    // The error goes below the progress line, not over it.
    end_progress_line();
    fprintf(stderr, "pixelview-render: %s\n", error.c_str());
    switch (result) {
    case SequenceResult::not_drawn: return kNotDrawn;
    case SequenceResult::differs: return kDiffers;
    case SequenceResult::bad_reference: return kUsageError;
    default: return kNotWritten;
    }
}

}  // namespace

int main(int argc, char **argv)
{
#ifndef _WIN32
    // No window is ever shown, so the headless driver draws every frame: a
    // driver named for other programs (x11, wayland) would only fail without
    // a display, and would draw the same pixels with one.
    unsetenv("SDL_VIDEODRIVER");
#endif
    Options options;
    const bool usable = parse(argc, argv, &options);
    if (options.help) {
        printf("%s\n\n%s", kUsage, kHelp);
        return 0;
    }
    if (!usable) {
        fprintf(stderr, "%s\n", usage_error.c_str());
        return kUsageError;
    }
    int code = render(options);
    shut_down();
    return code;
}
