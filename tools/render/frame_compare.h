/* A drawn frame against a reference PNG: the largest channel difference,
   how many pixels differ by more than a tolerance, and a picture of where. */
#ifndef FRAME_COMPARE_H
#define FRAME_COMPARE_H

#include <string>
#include <vector>

struct Tolerance {
    int levels = 1;           // a pixel is over when a channel differs by more than this
    double fraction = 0.001;  // the frame matches while at most this share of pixels is over
};

struct Comparison {
    int max_difference = 0;  // of any channel of any pixel, 0-255
    size_t over = 0;         // pixels with a channel that differs by more than the tolerance's levels
    size_t pixels = 0;
    bool matches(const Tolerance &tolerance) const { return (double)over <= tolerance.fraction * (double)pixels; }
};

enum class ReferenceState { loaded, unreadable, other_size };

/* The reference at `path` as 8-bit RGB in `rgb`; unreadable, with the
   reason, when it cannot be read or is no PNG; other_size, with both sizes,
   when it is not width x height. */
ReferenceState load_reference(const std::string &path, int width, int height, std::vector<unsigned char> *rgb,
                              std::string *why);

/* The frame against the reference, both 8-bit RGB of `pixels` pixels. */
Comparison compare_frames(const unsigned char *frame, const unsigned char *reference, size_t pixels,
                          const Tolerance &tolerance);

/* The difference picture, 2*width x height, 8-bit RGB: on the left the
   frame, darkened, with the pixels over the tolerance in magenta; on the
   right each channel's difference times 16. */
void difference_picture(const unsigned char *frame, const unsigned char *reference, int width, int height,
                        const Tolerance &tolerance, std::vector<unsigned char> *picture);

#endif
