/* The layer's shader code as text: its maps, then the GLSL. Shared by the
   checker and the compiler's tests. */
#ifndef SHADER_LISTING_H
#define SHADER_LISTING_H

#include <windows.h>

#include <string>

/* "constants NAME[N]", "sampler sU NAME TYPE", "input SEMANTIC NAME N" lines,
   then the GLSL; false when the buffer is not the layer's code. */
bool shader_listing(const DWORD *tokens, size_t size_in_bytes, std::string *listing);

#endif
