/* PNG bytes from stb_image_write's encoder on a fast deflate, written with
   the C library and renamed into place with the standard library's
   filesystem calls. */
#include "png_file.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>

/* The deflate under stb's PNG writer. A frame of the example encodes in
   about 50 ms on stb's own deflate; on zlib's fastest level in 12 ms, to
   345 KB; on libdeflate's fastest in 5 ms, to 313 KB. With libdeflate the
   encoders take little from the processors the software rasterizer draws
   with. It has no Windows package, so that build keeps zlib. */
#ifdef PNG_WITH_LIBDEFLATE
#include <libdeflate.h>

#include <memory>

namespace {

struct FreeCompressor {
    void operator()(libdeflate_compressor *compressor) const { libdeflate_free_compressor(compressor); }
};

}  // namespace

static unsigned char *deflate_fast(unsigned char *data, int length, int *compressed_length, int)
{
    // One per encoding thread: it holds the match tables, which are costly to set up for each frame.
    static thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
        libdeflate_alloc_compressor(1));
    *compressed_length = 0;
    if (!compressor)
        return NULL;
    size_t bound = libdeflate_zlib_compress_bound(compressor.get(), (size_t)length);
    unsigned char *compressed = (unsigned char *)malloc(bound);
    if (!compressed)
        return NULL;
    size_t size = libdeflate_zlib_compress(compressor.get(), data, (size_t)length, compressed, bound);
    if (size == 0) {
        free(compressed);
        return NULL;
    }
    *compressed_length = (int)size;
    return compressed;
}
#define STBIW_CRC32(buffer, length) libdeflate_crc32(0, buffer, (size_t)(length))
#else
#include <zlib.h>

static unsigned char *deflate_fast(unsigned char *data, int length, int *compressed_length, int)
{
    uLongf size = compressBound((uLong)length);
    unsigned char *compressed = (unsigned char *)malloc(size);
    if (compressed && compress2(compressed, &size, data, (uLong)length, Z_BEST_SPEED) != Z_OK) {
        free(compressed);
        compressed = NULL;
    }
    *compressed_length = (int)size;
    return compressed;
}
#define STBIW_CRC32(buffer, length) crc32(0, buffer, (uInt)(length))
#endif

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS deflate_fast
#include <stb_image_write.h>

namespace {

void append(void *context, void *data, int size)
{
    std::vector<unsigned char> *png = (std::vector<unsigned char> *)context;
    png->insert(png->end(), (const unsigned char *)data, (const unsigned char *)data + size);
}

}  // namespace

bool encode_png(const unsigned char *rgb, int width, int height, std::vector<unsigned char> *png, std::string *why)
{
    // Each row from the one above: a tenth smaller than no filter, at its
    // cost; trying every filter on each row takes twice the time. Set once,
    // before any encoder reads it.
    static const bool filter_set = [] {
        stbi_write_force_png_filter = 2;
        return true;
    }();
    (void)filter_set;
    png->clear();
    if (!stbi_write_png_to_func(append, png, width, height, 3, rgb, width * 3)) {
        *why = "the PNG encoder failed";
        return false;
    }
    return true;
}

bool write_file(const std::string &path, const std::vector<unsigned char> &bytes, std::string *why)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) {
        *why = strerror(errno);
        return false;
    }
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int error = errno;
    // A full disk may show only when the buffer is flushed at close.
    if (fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        *why = strerror(error);
        remove(path.c_str());
    }
    return written;
}

bool rename_file(const std::string &from, const std::string &to, std::string *why)
{
    std::error_code failure;
    std::filesystem::rename(from, to, failure);
    if (failure)
        *why = failure.message();
    return !failure;
}
