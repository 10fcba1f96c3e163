/* PNG bytes from stb_image_write's encoder on zlib's deflate, written with
   the C library and renamed into place with the standard library's
   filesystem calls. */
#include "png_file.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>

#include <zlib.h>

/* stb's own deflate takes about 50 ms a frame here, zlib's fastest level about
   10 ms, for files a tenth smaller: a few encoders then keep up with the drawing. */
static unsigned char *zlib_compress(unsigned char *data, int length, int *compressed_length, int)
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

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS zlib_compress
#define STBIW_CRC32(buffer, length) crc32(0, buffer, (uInt)(length))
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
