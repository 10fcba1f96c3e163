/* A sequence of the viewer's frames written to PNG files: each frame drawn by
   render_frame at its own time and size, read back from the back buffer, and
   encoded and written by worker threads while the next one draws. Files
   appear in frame order, each whole or not at all. */
#ifndef FRAME_SEQUENCE_H
#define FRAME_SEQUENCE_H

#include "frame_compare.h"

#include <stdio.h>

#include <string>
#include <vector>

struct FrameSequence {
    double time = 1.0;  // of frame 0, in seconds
    int frames = 1;
    int first = 0;       // the number of the first frame drawn: frames first .. first + frames - 1
    double fps = 60.0;   // frame k is drawn at time + k / fps, and numbered k in a pattern
    std::string output;  // a path, a pattern with one integer field, or "-" for standard output; empty: none
    std::string expect;  // the reference of each frame, a path or pattern as `output`; empty: none
    Tolerance tolerance;
    std::string difference_names;  // a pattern or path for the difference pictures of frames that differ
    FILE *report = nullptr;        // where each comparison's line goes, in frame order
    std::string base;              // the folder a relative output is taken from
    /* The shader's files, from the current directory: never written over. */
    std::vector<std::string> sources;
    bool encode = true;  // false draws and reads back only: for measuring
    /* Called after each file, in order, from a worker thread. */
    void (*progress)(int written, int frames) = nullptr;
};

enum class SequenceResult {
    written,
    not_drawn,      // the frame could not be read back; `error` says why
    not_written,    // a file could not be written; `error` names it and says why
    differs,        // every frame written and compared, and some do not match their references
    bad_reference,  // a reference could not be read or is of another size; `error` says which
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
