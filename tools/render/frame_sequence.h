/* A sequence of the viewer's frames written to PNG files: each frame drawn by
   render_frame at its own time and size, read back from the back buffer, and
   encoded and written by worker threads while the next one draws. Files
   appear in frame order, each whole or not at all. */
#ifndef FRAME_SEQUENCE_H
#define FRAME_SEQUENCE_H

#include <string>
#include <vector>

struct FrameSequence {
    double time = 1.0;  // of frame 0, in seconds
    int frames = 1;
    double fps = 60.0;   // frame k is drawn at time + k / fps
    std::string output;  // a path, a pattern with one integer field, or "-" for standard output
    std::string base;    // the folder a relative output is taken from
    /* The shader's files, from the current directory: never written over. */
    std::vector<std::string> sources;
    bool encode = true;  // false draws and reads back only: for measuring
    /* Called after each file, in order, from a worker thread. */
    void (*progress)(int written, int frames) = nullptr;
};

enum class SequenceResult {
    written,
    not_drawn,    // the frame could not be read back; `error` says why
    not_written,  // a file could not be written; `error` names it and says why
};

/* Needs the viewer started and its shaders loaded; draws at g_frame_width x
   g_frame_height. Sets the frame clock before each frame, so c0.x and the
   point figure hold that frame's time. */
SequenceResult render_sequence(const FrameSequence &sequence, std::string *error);

/* True when `pattern` holds exactly one printf integer field (%d, %05d, %i)
   and no other conversion than %%. */
bool is_frame_pattern(const std::string &pattern);

/* The path of frame `frame`: the pattern with the number in its field, or
   the path as it stands when it is no pattern; %% is % in both. */
std::string frame_path(const std::string &pattern, int frame);

#endif
