/* The chunks walked and checked, the image data inflated in one call of
   libdeflate's zlib decompressor (zlib's on Windows, where libdeflate has no
   package), and the rows unfiltered: several times faster than stb_image's
   inflate on a 1920x1080 frame (README, Checking frames against references). */
#include "png_decoder.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#ifdef PNG_WITH_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

namespace {

#ifdef PNG_WITH_LIBDEFLATE
struct FreeDecompressor {
    void operator()(libdeflate_decompressor *decompressor) const { libdeflate_free_decompressor(decompressor); }
};

uint32_t crc_of(const unsigned char *data, size_t size) { return libdeflate_crc32(0, data, size); }

/* True when `in` is one zlib stream of exactly `out_size` bytes. */
bool inflate_exactly(const unsigned char *in, size_t in_size, unsigned char *out, size_t out_size)
{
    // One per thread, as the encoder keeps its compressor.
    static thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor &&
           libdeflate_zlib_decompress(decompressor.get(), in, in_size, out, out_size, NULL) == LIBDEFLATE_SUCCESS;
}
#else
uint32_t crc_of(const unsigned char *data, size_t size) { return (uint32_t)crc32(0, data, (uInt)size); }

bool inflate_exactly(const unsigned char *in, size_t in_size, unsigned char *out, size_t out_size)
{
    uLongf got = (uLongf)out_size;
    return uncompress(out, &got, in, (uLong)in_size) == Z_OK && got == out_size;
}
#endif

uint32_t big_endian(const unsigned char *p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

unsigned char paeth(int left, int up, int up_left)
{
    const int estimate = left + up - up_left;
    const int to_left = abs(estimate - left), to_up = abs(estimate - up), to_up_left = abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left)
        return (unsigned char)left;
    return (unsigned char)(to_up <= to_up_left ? up : up_left);
}

/* One row of `length` bytes, `step` bytes a pixel, from its filtered bytes
   and the row above it, unfiltered. False for a filter type PNG does not have. */
bool unfilter(int filter, const unsigned char *in, const unsigned char *above, unsigned char *out, size_t length,
              size_t step)
{
    switch (filter) {
    case 0: memcpy(out, in, length); return true;
    case 1:
        for (size_t i = 0; i < length; i++)
            out[i] = (unsigned char)(in[i] + (i >= step ? out[i - step] : 0));
        return true;
    case 2:
        for (size_t i = 0; i < length; i++)
            out[i] = (unsigned char)(in[i] + above[i]);
        return true;
    case 3:
        for (size_t i = 0; i < length; i++)
            out[i] = (unsigned char)(in[i] + (((i >= step ? out[i - step] : 0) + above[i]) >> 1));
        return true;
    case 4:
        for (size_t i = 0; i < length; i++)
            out[i] = (unsigned char)(in[i] + (i >= step ? paeth(out[i - step], above[i], above[i - step])
                                                        : paeth(0, above[i], 0)));
        return true;
    default: return false;
    }
}

PngDecode broken(std::string *why, const std::string &reason)
{
    *why = reason;
    return PngDecode::broken;
}

}  // namespace

PngDecode decode_png(const unsigned char *bytes, size_t size, int *width, int *height, std::vector<unsigned char> *rgb,
                     std::string *why)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature, then IHDR: 13 bytes of data between its length and type and its CRC.
    if (size < 8 + 25 || memcmp(bytes, kSignature, 8) != 0 || big_endian(bytes + 8) != 13 ||
        memcmp(bytes + 12, "IHDR", 4) != 0)
        return PngDecode::other_kind;
    const unsigned char *header = bytes + 16;
    const uint32_t columns = big_endian(header), rows = big_endian(header + 4);
    const int depth = header[8], colour = header[9], interlace = header[12];
    const size_t step = colour == 6 ? 4 : 3, row_bytes = (size_t)columns * step;
    // zlib's lengths are 32 bits on Windows: larger images go to the other decoder, which refuses them.
    if (depth != 8 || (colour != 2 && colour != 6) || header[10] != 0 || header[11] != 0 || interlace != 0 ||
        columns == 0 || rows == 0 || columns > 1u << 24 || rows > 1u << 24 ||
        (double)(row_bytes + 1) * rows > 4294967295.0)
        return PngDecode::other_kind;

    // Every chunk up to IEND, its CRC checked; the image data may be split over several IDAT chunks.
    const unsigned char *data = nullptr;
    size_t data_size = 0;
    std::vector<unsigned char> joined;
    for (size_t at = 8;;) {
        if (size - at < 12)
            return broken(why, "it ends before its IEND chunk");
        const uint32_t length = big_endian(bytes + at);
        const unsigned char *type = bytes + at + 4, *content = type + 4;
        const std::string name((const char *)type, 4);
        if (length > size - at - 12)
            return broken(why, "its " + name + " chunk runs past the end of the file");
        if (crc_of(type, length + 4) != big_endian(content + length))
            return broken(why, "the CRC of its " + name + " chunk is wrong");
        at += 12 + length;
        if (name == "IEND")
            break;
        if (name == "IDAT") {
            if (data && joined.empty())
                joined.assign(data, data + data_size);
            if (data)
                joined.insert(joined.end(), content, content + length);
            data = joined.empty() ? content : joined.data();
            data_size += length;
        } else if (!(type[0] & 0x20) && name != "IHDR" && name != "PLTE") {
            return broken(why, "it has a critical chunk " + name + " that PNG does not define");
        }
    }
    if (!data)
        return broken(why, "it has no IDAT chunk");

    // Deflate makes at most 1032 bytes of one, so a header that claims more than the data can hold is
    // refused before its buffer is made.
    const size_t filtered_size = (row_bytes + 1) * rows;
    if (filtered_size / 1032 > data_size)
        return broken(why, "its image data is too short for " + std::to_string(columns) + "x" + std::to_string(rows) +
                               " pixels");
    std::vector<unsigned char> filtered(filtered_size);
    if (!inflate_exactly(data, data_size, filtered.data(), filtered.size()))
        return broken(why, "its image data does not inflate to " + std::to_string(columns) + "x" +
                               std::to_string(rows) + " pixels");
    *width = (int)columns;
    *height = (int)rows;
    rgb->resize((size_t)columns * rows * 3);
    // RGB rows unfilter straight into `rgb`; RGBA ones into two rows of their own, then lose the alpha.
    std::vector<unsigned char> zeros(row_bytes, 0), with_alpha(step == 4 ? row_bytes * 2 : 0);
    const unsigned char *above = zeros.data();
    for (size_t y = 0; y < rows; y++) {
        const unsigned char *in = filtered.data() + y * (row_bytes + 1);
        unsigned char *out = step == 3 ? rgb->data() + y * row_bytes : with_alpha.data() + (y % 2) * row_bytes;
        if (!unfilter(in[0], in + 1, above, out, row_bytes, step))
            return broken(why, "row " + std::to_string(y) + " has filter type " + std::to_string(in[0]) +
                                   ", which PNG does not have");
        if (step == 4)
            for (size_t x = 0; x < columns; x++)
                memcpy(rgb->data() + (y * columns + x) * 3, out + x * 4, 3);
        above = out;
    }
    return PngDecode::decoded;
}
