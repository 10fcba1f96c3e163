/* One entry point compiled as the viewer compiles it, for the tools. */
#ifndef VIEWER_COMPILE_H
#define VIEWER_COMPILE_H

#include <d3dx9.h>

/* D3DXCompileShaderFromFileA with the viewer's profile and flags (ps_3_0,
   0x8400); the buffers are the caller's to release. */
inline HRESULT compile_as_viewer(const char *file, const char *entry, LPD3DXBUFFER *code, LPD3DXBUFFER *messages)
{
    return D3DXCompileShaderFromFileA(file, NULL, NULL, entry, "ps_3_0",
                                      D3DXSHADER_OPTIMIZATION_LEVEL3 | D3DXSHADER_PREFER_FLOW_CONTROL, code,
                                      messages, NULL);
}

#endif
