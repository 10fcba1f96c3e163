/* The layout of a flexible vertex format, field by field in the platform's
   order: position, diffuse, specular, then the coordinate sets. */
#include "vertex_format.h"

namespace {
// vertex_layout walks the format bits once, adding each field's bytes to a running size that is
// also the next field's offset. vertex_layout_point turns those offsets into attribute pointers
// for the bound array buffer.
const DWORD kPositionMask = 0x400E;
}

VertexLayout vertex_layout(DWORD fvf)
{
    VertexLayout layout;
    // The whole position field is compared because types share bits: XYZRHW is 0x004, but XYZB1 is
    // 0x006.
    layout.pretransformed = (fvf & kPositionMask) == D3DFVF_XYZRHW;
    layout.size = 16;
    const DWORD colors[2] = {D3DFVF_DIFFUSE, D3DFVF_SPECULAR};
    for (int i = 0; i < 2; i++) {
        if (fvf & colors[i]) {
            layout.colors[i] = layout.size;
            layout.size += 4;
        }
    }
    // Two bits a set give its size: 2, 3, 4 or 1 floats.
    static const int kFloats[4] = {2, 3, 4, 1};
    // For 0x144 (XYZRHW, diffuse, one set) diffuse sits at 16 and the set at 20 with 2 floats,
    // making 28 bytes.
    UINT sets = (fvf >> 8) & 0xF;
    layout.texcoord_sets = sets < (UINT)kTexcoordSets ? sets : (UINT)kTexcoordSets;
    for (UINT set = 0; set < layout.texcoord_sets; set++) {
        layout.texcoords[set] = layout.size;
        layout.texcoord_floats[set] = kFloats[(fvf >> (16 + 2 * set)) & 3];
        layout.size += 4 * (UINT)layout.texcoord_floats[set];
    }
    return layout;
}

void vertex_layout_point(const VertexLayout &layout, GLintptr offset, UINT stride)
{
    auto at = [offset](UINT bytes) { return (const void *)(offset + (GLintptr)bytes); };
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 4, GL_FLOAT, GL_FALSE, (GLsizei)stride, at(0));
    for (int i = 0; i < 2; i++) {
        GLuint attrib = kAttribDiffuse + i;
        if (layout.colors[i]) {
            glEnableVertexAttribArray(attrib);
            // A D3DCOLOR lies in memory as blue, green, red, alpha; GL_BGRA restores the order,
            // and GL accepts it only with normalization on.
            glVertexAttribPointer(attrib, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, (GLsizei)stride, at(layout.colors[i]));
        } else {
            glDisableVertexAttribArray(attrib);
        }
    }
    for (UINT set = 0; set < (UINT)kTexcoordSets; set++) {
        GLuint attrib = kAttribTexcoord0 + set;
        if (set < layout.texcoord_sets) {
            glEnableVertexAttribArray(attrib);
            glVertexAttribPointer(attrib, layout.texcoord_floats[set], GL_FLOAT, GL_FALSE, (GLsizei)stride,
                                  at(layout.texcoords[set]));
        } else {
            // Enabled arrays stay enabled between calls, so a set left from an earlier layout
            // would still be fetched.
            glDisableVertexAttribArray(attrib);
        }
    }
}
