/* ID3DXBuffer: a counted block of bytes, the code and messages of a compile. */
#ifndef LAYER_D3DX9_BUFFER_H
#define LAYER_D3DX9_BUFFER_H

#include <d3dx9.h>

#include <stddef.h>

/* A new buffer holding a copy of `size` bytes; NULL when out of memory. */
ID3DXBuffer *create_d3dx_buffer(const void *data, size_t size);

#endif
