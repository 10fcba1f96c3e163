/* PNG bytes from stb_image_write's encoder, written with the C library and
   renamed into place with the standard library's filesystem calls. */
#include "png_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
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
