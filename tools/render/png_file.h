/* PNG encoding with stb_image_write, and files that appear whole or not at all. */
#ifndef PNG_FILE_H
#define PNG_FILE_H

#include <string>
#include <vector>

/* An 8-bit RGB image, rows packed, top first, as PNG bytes in `png`. */
bool encode_png(const unsigned char *rgb, int width, int height, std::vector<unsigned char> *png, std::string *why);

/* Writes `bytes` to `path`, replacing it; on failure the reason in `why`. */
bool write_file(const std::string &path, const std::vector<unsigned char> &bytes, std::string *why);

/* Renames `from` to `to`, replacing `to`; on failure the reason in `why`. */
bool rename_file(const std::string &from, const std::string &to, std::string *why);

#endif
