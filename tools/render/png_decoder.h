/* PNG decoding of the kind the encoder writes, on the same deflate library. */
#ifndef PNG_DECODER_H
#define PNG_DECODER_H

#include <stddef.h>

#include <string>
#include <vector>

enum class PngDecode {
    decoded,
    other_kind,  // not 8-bit RGB or RGBA without interlace, or no PNG: for another decoder
    broken,      // of that kind, but corrupt; `why` says how
};

/* The PNG in `bytes` as 8-bit RGB in `rgb`, rows packed, top first (alpha
   dropped), when it is 8-bit RGB or RGBA without interlace, with any row
   filters. Every chunk's CRC is checked. */
PngDecode decode_png(const unsigned char *bytes, size_t size, int *width, int *height, std::vector<unsigned char> *rgb,
                     std::string *why);

#endif
