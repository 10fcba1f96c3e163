/* Flexible vertex formats: where each field of a vertex sits, counting only
   what the layer reads (the position, two colours, eight coordinate sets). */
#ifndef LAYER_D3D9_VERTEX_FORMAT_H
#define LAYER_D3D9_VERTEX_FORMAT_H

#include "program.h"

#include <d3d9.h>

struct VertexLayout {
    bool pretransformed = false;  // XYZRHW, the only position the layer draws
    UINT size = 0;                // bytes of one vertex
    UINT colors[2] = {};          // diffuse, specular; 0 when absent, as the position is at 0
    UINT texcoord_sets = 0;
    UINT texcoords[kTexcoordSets] = {};
    int texcoord_floats[kTexcoordSets] = {};
};

VertexLayout vertex_layout(DWORD fvf);

/* Points the generated vertex shader's attributes (program.h) at vertices of
   `layout`, `stride` bytes apart from `offset` of the bound array buffer. */
void vertex_layout_point(const VertexLayout &layout, GLintptr offset, UINT stride);

#endif
