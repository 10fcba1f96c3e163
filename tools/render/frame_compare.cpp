/* The comparison on packed RGB rows; the reference decoded by the tool's own
   decoder when it is of the kind the tool writes, by stb_image otherwise. */
#include "frame_compare.h"

#include "png_decoder.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace {

/* The whole file, or false with the reason. */
bool read_whole(const std::string &path, std::vector<unsigned char> *bytes, std::string *why)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) {
        *why = strerror(errno);
        return false;
    }
    unsigned char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    // fread returns 0 both at the end of the file and on an error, so ferror tells them apart. The
    // reason is taken from errno before fclose, which may change it.
    const bool failed = ferror(file) != 0;
    if (failed)
        *why = strerror(errno);
    fclose(file);
    return !failed;
}

int channel_difference(const unsigned char *a, const unsigned char *b, int channel)
{
    return abs((int)a[channel] - (int)b[channel]);
}

// The largest of the three channel differences, not their sum: (10, 20, 30) against (12, 15, 30)
// gives 5.
int pixel_difference(const unsigned char *a, const unsigned char *b)
{
    return std::max(channel_difference(a, b, 0), std::max(channel_difference(a, b, 1), channel_difference(a, b, 2)));
}

}  // namespace

ReferenceState load_reference(const std::string &path, int width, int height, std::vector<unsigned char> *rgb,
                              std::string *why)
{
    std::vector<unsigned char> bytes;
    if (!read_whole(path, &bytes, why))
        return ReferenceState::unreadable;
    int got_width = 0, got_height = 0, channels = 0;
    std::string reason;
    // For other_kind, decode_png returns before it sets the sizes or `rgb`, so stb_image then
    // starts from untouched outputs. A broken file is not tried again.
    const PngDecode decoded = decode_png(bytes.data(), bytes.size(), &got_width, &got_height, rgb, &reason);
    unsigned char *pixels = nullptr;
    if (decoded == PngDecode::other_kind) {
        // The final 3 asks for RGB whatever the file holds, so grey or alpha images also come back
        // as three bytes a pixel; `channels` gets the file's own count and is not used.
        pixels = stbi_load_from_memory(bytes.data(), (int)bytes.size(), &got_width, &got_height, &channels, 3);
        if (!pixels)
            reason = stbi_failure_reason();
    }
    if (decoded == PngDecode::broken || (decoded == PngDecode::other_kind && !pixels)) {
        *why = "not a PNG that can be read (" + reason + ")";
        return ReferenceState::unreadable;
    }
    if (got_width != width || got_height != height) {
        // `pixels` is null when decode_png did the work, and freeing null does nothing. In that
        // case `rgb` already holds the image of the other size.
        stbi_image_free(pixels);
        *why = "it is " + std::to_string(got_width) + "x" + std::to_string(got_height) + ", the frame " +
               std::to_string(width) + "x" + std::to_string(height);
        return ReferenceState::other_size;
    }
    if (pixels) {
        // The sizes were found equal above, so width * height * 3 is exactly the length of
        // stb_image's buffer.
        rgb->assign(pixels, pixels + (size_t)width * height * 3);
        stbi_image_free(pixels);
    }
    return ReferenceState::loaded;
}

Comparison compare_frames(const unsigned char *frame, const unsigned char *reference, size_t pixels,
                          const Tolerance &tolerance)
{
    Comparison result;
    result.pixels = pixels;
    for (size_t pixel = 0; pixel < pixels; pixel++) {
        const int difference = pixel_difference(frame + pixel * 3, reference + pixel * 3);
        result.max_difference = std::max(result.max_difference, difference);
        // Adds 0 or 1. The test is strict: with levels at 1, a difference of 1 is not counted and
        // 2 is.
        result.over += difference > tolerance.levels;
    }
    return result;
}

void difference_picture(const unsigned char *frame, const unsigned char *reference, int width, int height,
                        const Tolerance &tolerance, std::vector<unsigned char> *picture)
{
    const size_t row = (size_t)width * 3;
    picture->assign(row * 2 * height, 0);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const unsigned char *a = frame + y * row + x * 3, *b = reference + y * row + x * 3;
            // A picture row is two frame rows long. At width 4, `row` is 12, so pixel x=2, y=1 is
            // marked at byte 30 and amplified at byte 42.
            unsigned char *marked = picture->data() + y * row * 2 + x * 3, *amplified = marked + row;
            const bool over = pixel_difference(a, b) > tolerance.levels;
            for (int c = 0; c < 3; c++) {
                marked[c] = over ? (c == 1 ? 0 : 255) : (unsigned char)(a[c] / 3);
                // Clamped before the cast, which would otherwise wrap: a difference of 1 shows as
                // 16, and one of 16 or more as 255.
                amplified[c] = (unsigned char)std::min(255, channel_difference(a, b, c) * 16);
            }
        }
}
