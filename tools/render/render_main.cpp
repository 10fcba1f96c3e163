/* pixelview-render [options] [DIR]: the viewer's frames of DIR/main.fx as
   640x480 PNG files, drawn with no window shown and no display needed.
   Exit codes: 0 written, 1 not drawn (the shader does not compile, no
   device), 2 unusable options, 3 a file could not be written. */
#include "app.h"
#include "frame_sequence.h"
#include "render.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <string>

namespace {

const char kUsage[] = "usage: pixelview-render [-t SECONDS] [-n FRAMES] [-r RATE] [-o PATH] [DIR]";

const char kHelp[] = "Draws the viewer's frames of DIR/main.fx (DIR is the current directory by\n"
                     "default) into 640x480 PNG files, with no window and no display.\n"
                     "\n"
                     "  -t, --time SECONDS  the time of the first frame (default 1.0)\n"
                     "  -n, --frames N      how many frames (default 1)\n"
                     "  -r, --fps RATE      frame k is drawn at SECONDS + k / RATE (default 60)\n"
                     "  -o, --output PATH   the file to write, relative to the current directory\n"
                     "                      (default frame.png); with several frames a pattern with\n"
                     "                      one integer field, numbered from 0 (default frame%04d.png)\n"
                     "  -h, --help          this help\n"
                     "\n"
                     "Exit codes: 0 written; 1 the shader does not compile or cannot be drawn;\n"
                     "2 unusable options; 3 a file cannot be written.\n";

enum ExitCode { kWritten = 0, kNotDrawn = 1, kUsageError = 2, kNotWritten = 3 };

struct Options {
    FrameSequence sequence;
    bool output_given = false;
    std::string folder = ".";
    bool help = false;
};

/* The one line of an unusable command line; empty when it is usable. */
std::string usage_error;

bool refuse(const std::string &why)
{
    usage_error = "pixelview-render: " + why + "; " + kUsage;
    return false;
}

bool parse_number(const char *text, double *value)
{
    char *end = NULL;
    *value = strtod(text, &end);
    return *text && end && *end == '\0' && isfinite(*value);
}

bool parse_frames(const char *text, int *frames)
{
    char *end = NULL;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (!*text || *end || errno || value < 1 || value > 1000000000L)
        return false;
    *frames = (int)value;
    return true;
}

/* Takes the value of option `name` into `options`. */
bool take_value(char name, const char *value, Options *options)
{
    FrameSequence &sequence = options->sequence;
    switch (name) {
    case 't':
        if (!parse_number(value, &sequence.time))
            return refuse(std::string("-t needs a number of seconds, not '") + value + "'");
        return true;
    case 'n':
        if (!parse_frames(value, &sequence.frames))
            return refuse(std::string("-n needs a whole number of frames of at least 1, not '") + value + "'");
        return true;
    case 'r':
        if (!parse_number(value, &sequence.fps) || sequence.fps <= 0)
            return refuse(std::string("-r needs a rate above 0, not '") + value + "'");
        return true;
    default:
        if (!*value)
            return refuse("-o needs a path");
        sequence.output = value;
        options->output_given = true;
        return true;
    }
}

bool parse(int argc, char **argv, Options *options)
{
    struct Long {
        const char *name;
        char short_name;
    };
    static const Long kLong[] = {{"time", 't'}, {"frames", 'n'}, {"fps", 'r'}, {"output", 'o'}, {"help", 'h'}};
    bool folder_given = false;
    bool options_end = false;
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        if (options_end || argument[0] != '-' || argument[1] == '\0') {
            if (folder_given)
                return refuse(std::string("one folder only, and '") + argument + "' is a second one");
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
        } else if (strchr("tnroh", argument[1])) {
            name = argument[1];
            if (argument[2])
                value = argument + 2;
        }
        if (!name)
            return refuse(std::string("unknown option '") + argument + "'");
        if (name == 'h') {
            if (value)
                return refuse(std::string("'") + argument + "' takes no value");
            options->help = true;
            continue;
        }
        if (!value) {
            if (++i == argc)
                return refuse(std::string("'") + argument + "' needs a value");
            value = argv[i];
        }
        if (!take_value(name, value, options))
            return false;
    }

    FrameSequence &sequence = options->sequence;
    if (!options->output_given)
        sequence.output = sequence.frames > 1 ? "frame%04d.png" : "frame.png";
    if (sequence.frames > 1 && !is_frame_pattern(sequence.output))
        return refuse("with several frames -o needs one integer field such as %04d, not '" + sequence.output + "'");
    return true;
}

/* The viewer's messages, kept until it is known whether loading failed. */
std::string g_messages;

void keep_message(const char *text) { g_messages += text; }

/* One line on a terminal, redrawn at most ten times a second and at the end. */
std::chrono::steady_clock::time_point g_started, g_shown;
bool g_progress_shown;

void show_progress(int written, int frames)
{
    auto now = std::chrono::steady_clock::now();
    if (written < frames && now - g_shown < std::chrono::milliseconds(100))
        return;
    g_shown = now;
    g_progress_shown = true;
    double seconds = std::chrono::duration<double>(now - g_started).count();
    fprintf(stderr, "\rframe %d of %d, %.0f frames/s ", written, frames, seconds > 0 ? written / seconds : 0.0);
    if (written == frames)
        fputc('\n', stderr);
    fflush(stderr);
}

int render(Options &options)
{
    FrameSequence &sequence = options.sequence;
    std::error_code failure;
    sequence.base = std::filesystem::current_path(failure).string();
    if (!failure)
        std::filesystem::current_path(options.folder, failure);
    if (failure) {
        fprintf(stderr, "pixelview-render: %s: %s\n", options.folder.c_str(), failure.message().c_str());
        return kNotDrawn;
    }

    if (!start_offscreen_viewer()) {
        fprintf(stderr, "pixelview-render: no device to draw with\n");
        return kNotDrawn;
    }
    set_message_sink(keep_message);
    load_shaders();
    set_message_sink(NULL);
    if (!g_ps_main || !g_ps_main_f) {
        fputs(g_messages.c_str(), stderr);
        return kNotDrawn;
    }
    if (!g_back_buffer || !g_rt_surface || !g_point_surface) {
        fprintf(stderr, "pixelview-render: the device cannot create the frame's targets\n");
        return kNotDrawn;
    }

#ifdef _WIN32
    bool terminal = _isatty(_fileno(stderr));
#else
    bool terminal = isatty(fileno(stderr));
#endif
    if (terminal && sequence.frames > 1) {
        g_started = g_shown = std::chrono::steady_clock::now();
        sequence.progress = show_progress;
    }
    std::string error;
    SequenceResult result = render_sequence(sequence, &error);
    if (result == SequenceResult::written)
        return kWritten;
    // The error goes below the progress line, not over it.
    if (g_progress_shown)
        fputc('\n', stderr);
    fprintf(stderr, "pixelview-render: %s\n", error.c_str());
    return result == SequenceResult::not_drawn ? kNotDrawn : kNotWritten;
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse(argc, argv, &options)) {
        fprintf(stderr, "%s\n", usage_error.c_str());
        return kUsageError;
    }
    if (options.help) {
        printf("%s\n\n%s", kUsage, kHelp);
        return 0;
    }
    int code = render(options);
    shut_down();
    return code;
}
