/* The frame sequence: the drawing thread sets the clock, draws with the
   viewer's render_frame and reads the back buffer back; workers convert,
   encode and write, and rename each file in frame order. */
#include "frame_sequence.h"

#include "frame_compare.h"
#include "output_target.h"
#include "png_encoder.h"
#include "render.h"

#include <string.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const int kBytesPerPixel = 4;  // X8R8G8B8: B, G, R, X in memory

/* One frame between the drawing thread and a worker. */
struct Frame {
    int index = 0;
    std::vector<unsigned char> pixels;  // the frame's size, rows packed, top first
};

/* What the threads share, under `lock`. */
struct Pipeline {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Frame *> free_frames;
    std::vector<Frame *> queued;  // oldest first
    int next_rename = 0;          // the number of the next frame to write: files appear in frame order
    bool drawing_done = false;
    bool failed = false;
    std::string error;
    int stream = -1;             // a device or FIFO, open for every frame of the sequence
    bool bad_reference = false;  // the failure is a reference that cannot be used
    int differing = 0;           // frames that do not match their reference
};

/* A name of the sequence's, from the folder it is taken from. */
std::string path_of(const FrameSequence &sequence, const std::string &pattern, int frame)
{
    if (pattern == "-")
        return pattern;
    std::filesystem::path path = std::filesystem::path(sequence.base) / frame_path(pattern, frame);
    return path.string();
}

/* A file of one frame, encoded and, when it is renamed into place, under
   its temporary name until its turn comes. */
struct PendingFile {
    std::string name;  // as the user gave it, for messages
    OutputTarget target;
    std::string temporary;
    std::vector<unsigned char> png;
};

bool prepare(const FrameSequence &sequence, const std::string &pattern, int index, const unsigned char *rgb, int width,
             int height, PendingFile *file, std::string *why)
{
    file->name = frame_path(pattern, index);
    return encode_png(rgb, width, height, &file->png, why) &&
           find_target(path_of(sequence, pattern, index), sequence.sources, &file->target, why) &&
           (file->target.kind != TargetKind::replaced ||
            write_temporary(file->target, file->png, &file->temporary, why));
}

/* In frame order: the rename, or the write into a stream kept in `*stream`. */
bool finish(PendingFile *file, int *stream, std::string *why)
{
    return file->target.kind == TargetKind::replaced ? commit_temporary(file->temporary, file->target, why)
                                                     : write_into(file->target, file->png, stream, why);
}

/* The frame against its reference: the line that reports it, and the
   difference picture when they differ. False when the reference cannot be used. */
bool compare(const FrameSequence &sequence, int index, const unsigned char *rgb, int width, int height,
             std::vector<unsigned char> *reference, std::string *line, bool *differs, PendingFile *difference,
             std::string *why)
{
    const std::string name = frame_path(sequence.expect, index);
    if (load_reference(path_of(sequence, sequence.expect, index), width, height, reference, why) !=
        ReferenceState::loaded) {
        *why = "the reference " + name + ": " + *why;
        return false;
    }
    const Comparison result = compare_frames(rgb, reference->data(), (size_t)width * height, sequence.tolerance);
    char text[160];
    snprintf(text, sizeof text, "frame %d: max %d, %.2f%% of pixels over %d", index, result.max_difference,
             100.0 * (double)result.over / (double)result.pixels, sequence.tolerance.levels);
    *line = text;
    *differs = !result.matches(sequence.tolerance);
    if (!*differs) {
        *line += ": ok";
        return true;
    }
    std::vector<unsigned char> picture;
    difference_picture(rgb, reference->data(), width, height, sequence.tolerance, &picture);
    if (!prepare(sequence, sequence.difference_names, index, picture.data(), width * 2, height, difference, why)) {
        *why = "cannot write " + difference->name + ": " + *why;
        return false;
    }
    *line += ": differs, see " + difference->name;
    return true;
}

/* Encodes, writes and compares the frames taken from the queue, until
   drawing ends and the queue is empty, or a file fails. */
void work(const FrameSequence &sequence, Pipeline *pipeline, UINT width, UINT height)
{
    std::vector<unsigned char> rgb((size_t)width * height * 3), reference;
    std::unique_lock<std::mutex> held(pipeline->lock);
    for (;;) {
        pipeline->changed.wait(held,
                               [&] { return !pipeline->queued.empty() || pipeline->drawing_done || pipeline->failed; });
        if (pipeline->failed || pipeline->queued.empty())
            return;
        Frame *frame = pipeline->queued.front();
        pipeline->queued.erase(pipeline->queued.begin());
        held.unlock();

        for (size_t pixel = 0; pixel < (size_t)width * height; pixel++) {
            const unsigned char *bgrx = &frame->pixels[pixel * kBytesPerPixel];
            rgb[pixel * 3] = bgrx[2];
            rgb[pixel * 3 + 1] = bgrx[1];
            rgb[pixel * 3 + 2] = bgrx[0];
        }
        const int index = frame->index;
        PendingFile output, difference;
        std::string why, line;
        bool differs = false, reference_usable = true;
        bool ok = sequence.output.empty() ||
                  prepare(sequence, sequence.output, index, rgb.data(), (int)width, (int)height, &output, &why);
        if (ok && !sequence.expect.empty()) {
            ok = compare(sequence, index, rgb.data(), (int)width, (int)height, &reference, &line, &differs, &difference,
                         &why);
            reference_usable = ok || !difference.name.empty();
        } else if (!ok) {
            why = "cannot write " + output.name + ": " + why;
        }

        held.lock();
        pipeline->free_frames.push_back(frame);
        pipeline->changed.notify_all();
        // Renames, writes, lines and failures alike in frame order: the files
        // before a failure are whole, the PNGs on a stream follow each other,
        // and a message names the first frame not written.
        pipeline->changed.wait(held, [&] { return pipeline->next_rename == index || pipeline->failed; });
        if (ok && !pipeline->failed && !sequence.output.empty() && !finish(&output, &pipeline->stream, &why)) {
            ok = false;
            why = "cannot write " + output.name + ": " + why;
        }
        int difference_stream = -1;
        if (ok && !pipeline->failed && differs &&
            !(finish(&difference, &difference_stream, &why) && close_stream(&difference_stream, &why))) {
            ok = false;
            why = "cannot write " + difference.name + ": " + why;
        }
        if (!ok || pipeline->failed) {
            drop_temporary(&output.temporary);
            drop_temporary(&difference.temporary);
            close_stream(&difference_stream, &why);
            if (!pipeline->failed) {
                pipeline->failed = true;
                pipeline->bad_reference = !reference_usable;
                pipeline->error = why;
            }
            pipeline->changed.notify_all();
            return;
        }
        if (!line.empty() && sequence.report) {
            fprintf(sequence.report, "%s\n", line.c_str());
            fflush(sequence.report);
        }
        pipeline->differing += differs;
        pipeline->next_rename++;
        if (sequence.progress)
            sequence.progress(pipeline->next_rename - sequence.first, sequence.frames);
        pipeline->changed.notify_all();
    }
}

/* Draws frame `index` at its time and copies the back buffer into `pixels`. */
bool draw_frame(const FrameSequence &sequence, int index, IDirect3DSurface9 *readback, unsigned char *pixels)
{
    reset_frame_clock((float)(sequence.time + index / sequence.fps));
    render_frame();
    if (g_device->GetRenderTargetData(g_back_buffer, readback) != 0)
        return false;
    D3DLOCKED_RECT locked;
    if (readback->LockRect(&locked, NULL, D3DLOCK_READONLY) != 0)
        return false;
    const size_t row_bytes = (size_t)g_frame_width * kBytesPerPixel;
    for (UINT row = 0; row < g_frame_height; row++)
        memcpy(pixels + row * row_bytes, (const unsigned char *)locked.pBits + row * locked.Pitch, row_bytes);
    readback->UnlockRect();
    return true;
}

/* Two encoders keep up with the drawing of the example on the software
   rasterizer; more would take the processors it draws with (README,
   Benchmarks). */
int worker_count()
{
    unsigned processors = std::thread::hardware_concurrency();
    return (int)std::min(2u, std::max(1u, processors / 3));
}

}  // namespace

bool is_frame_pattern(const std::string &pattern)
{
    int fields = 0;
    for (size_t i = 0; i < pattern.size(); i++) {
        if (pattern[i] != '%')
            continue;
        if (++i < pattern.size() && pattern[i] == '%')
            continue;
        while (i < pattern.size() && strchr("-+ #0", pattern[i]))
            i++;
        // Bounded, so no field can ask for a path longer than the system allows.
        size_t digits = 0;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
            i++, digits++;
        if (digits > 2)
            return false;
        if (i < pattern.size() && pattern[i] == '.') {
            digits = 0;
            while (++i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
                digits++;
            if (digits > 2)
                return false;
        }
        if (i >= pattern.size() || (pattern[i] != 'd' && pattern[i] != 'i'))
            return false;
        fields++;
    }
    return fields == 1;
}

std::string frame_path(const std::string &pattern, int frame)
{
    if (!is_frame_pattern(pattern)) {
        // %% is % here too, as in a pattern.
        std::string path = pattern;
        for (size_t at = 0; (at = path.find("%%", at)) != std::string::npos; at++)
            path.erase(at, 1);
        return path;
    }
    int length = snprintf(NULL, 0, pattern.c_str(), frame);
    if (length < 0)
        return pattern;
    std::vector<char> path((size_t)length + 1);
    snprintf(path.data(), path.size(), pattern.c_str(), frame);
    return path.data();
}

SequenceResult render_sequence(const FrameSequence &sequence, std::string *error)
{
    IDirect3DSurface9 *readback = NULL;
    const UINT width = g_frame_width, height = g_frame_height;
    if (g_device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readback, NULL) !=
        0) {
        *error = "cannot create a surface to read the frames back into";
        return SequenceResult::not_drawn;
    }

    const int workers = sequence.encode ? worker_count() : 0;
    std::vector<Frame> frames(workers + 2);
    Pipeline pipeline;
    pipeline.next_rename = sequence.first;
    for (Frame &frame : frames) {
        frame.pixels.resize((size_t)width * height * kBytesPerPixel);
        pipeline.free_frames.push_back(&frame);
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; i++)
        threads.emplace_back(work, std::cref(sequence), &pipeline, width, height);

    bool drawn = true;
    for (int index = sequence.first; index < sequence.first + sequence.frames && drawn; index++) {
        Frame *frame;
        {
            std::unique_lock<std::mutex> held(pipeline.lock);
            pipeline.changed.wait(held, [&] { return !pipeline.free_frames.empty() || pipeline.failed; });
            if (pipeline.failed)
                break;
            frame = pipeline.free_frames.back();
            pipeline.free_frames.pop_back();
        }
        frame->index = index;
        drawn = draw_frame(sequence, index, readback, frame->pixels.data());
        std::lock_guard<std::mutex> held(pipeline.lock);
        if (drawn && sequence.encode)
            pipeline.queued.push_back(frame);
        else
            pipeline.free_frames.push_back(frame);
        pipeline.changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> held(pipeline.lock);
        pipeline.drawing_done = true;
        // Frames drawn after a failed read-back must not be written either.
        if (!drawn)
            pipeline.failed = true;
        pipeline.changed.notify_all();
    }
    for (std::thread &thread : threads)
        thread.join();
    release(readback);
    std::string why;
    if (!close_stream(&pipeline.stream, &why) && !pipeline.failed) {
        pipeline.failed = true;
        pipeline.error = "cannot write " + frame_path(sequence.output, sequence.first) + ": " + why;
    }

    if (!drawn) {
        *error = "cannot read the frame back from the device";
        return SequenceResult::not_drawn;
    }
    if (pipeline.failed) {
        *error = pipeline.error;
        return pipeline.bad_reference ? SequenceResult::bad_reference : SequenceResult::not_written;
    }
    if (pipeline.differing) {
        *error = std::to_string(pipeline.differing) + " of " + std::to_string(sequence.frames) +
                 (sequence.frames == 1 ? " frame differs" : " frames differ") + " from the reference";
        return SequenceResult::differs;
    }
    return SequenceResult::written;
}
