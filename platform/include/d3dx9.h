/* The D3DX 9 subset the viewer uses, for Linux: the HLSL compiler entry
   D3DXCompileShaderFromFileA and the ID3DXBuffer it returns. Names, layouts and
   values follow the platform's public documentation. */
#ifndef LAYER_D3DX9_H
#define LAYER_D3DX9_H

#include <windows.h>

#if defined(__has_include)
#if __has_include(<d3d9.h>)
#include <d3d9.h>
#endif
#endif

/* Compile flags (D3DXSHADER_*). The layer accepts every documented flag;
   PACKMATRIX_ROWMAJOR and PACKMATRIX_COLUMNMAJOR change the default matrix
   packing, the others do not change the translation. */
#define D3DXSHADER_DEBUG (1 << 0)
#define D3DXSHADER_SKIPVALIDATION (1 << 1)
#define D3DXSHADER_SKIPOPTIMIZATION (1 << 2)
#define D3DXSHADER_PACKMATRIX_ROWMAJOR (1 << 3)
#define D3DXSHADER_PACKMATRIX_COLUMNMAJOR (1 << 4)
#define D3DXSHADER_PARTIALPRECISION (1 << 5)
#define D3DXSHADER_FORCE_VS_SOFTWARE_NOOPT (1 << 6)
#define D3DXSHADER_FORCE_PS_SOFTWARE_NOOPT (1 << 7)
#define D3DXSHADER_NO_PRESHADER (1 << 8)
#define D3DXSHADER_AVOID_FLOW_CONTROL (1 << 9)
#define D3DXSHADER_PREFER_FLOW_CONTROL (1 << 10)
#define D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY (1 << 12)
#define D3DXSHADER_IEEE_STRICTNESS (1 << 13)
#define D3DXSHADER_OPTIMIZATION_LEVEL0 (1 << 14)
#define D3DXSHADER_OPTIMIZATION_LEVEL1 0
#define D3DXSHADER_OPTIMIZATION_LEVEL2 ((1 << 14) | (1 << 15))
#define D3DXSHADER_OPTIMIZATION_LEVEL3 (1 << 15)
#define D3DXSHADER_USE_LEGACY_D3DX9_31_DLL (1 << 16)

/* Result codes of the compiler. S_OK (exactly 0) on success; E_FAIL when the
   source does not compile (the message buffer says why); D3DXERR_INVALIDDATA
   when the source file cannot be read; E_INVALIDARG for a missing file name,
   entry point, profile or code-buffer pointer. */
#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59)

#ifdef __cplusplus

/* A block of bytes handed out by D3DX: the code and the messages of a compile. */
extern "C" const IID IID_ID3DXBuffer;
struct ID3DXBuffer : public IUnknown {
    virtual LPVOID STDMETHODCALLTYPE GetBufferPointer() = 0;
    virtual DWORD STDMETHODCALLTYPE GetBufferSize() = 0;
};
typedef ID3DXBuffer *LPD3DXBUFFER;

/* A preprocessor definition handed to the compiler; the array ends with a
   {NULL, NULL} entry. */
typedef struct _D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
} D3DXMACRO, *LPD3DXMACRO;

/* A caller's handler for #include: Open gives the text of a file, Close
   takes it back. NULL means the compiler's own handler, which reads files
   relative to the including file. */
typedef enum _D3DXINCLUDE_TYPE {
    D3DXINC_LOCAL = 0,
    D3DXINC_SYSTEM = 1,
    D3DXINC_FORCE_DWORD = 0x7fffffff
} D3DXINCLUDE_TYPE;

struct ID3DXInclude {
    virtual HRESULT STDMETHODCALLTYPE Open(D3DXINCLUDE_TYPE IncludeType, LPCSTR pFileName, LPCVOID pParentData,
                                           LPCVOID *ppData, UINT *pBytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close(LPCVOID pData) = 0;
};
typedef ID3DXInclude *LPD3DXINCLUDE;

/* The constant table is not provided: pass NULL (a non-NULL pointer gets NULL). */
struct ID3DXConstantTable;
typedef ID3DXConstantTable *LPD3DXCONSTANTTABLE;

/* Compiles one entry point of an HLSL file. Only profile "ps_3_0" is
   supported. The code buffer holds the layer's pixel-shader token stream
   (version token 0xFFFF0300, comment blocks with the register and sampler maps
   and the GLSL 330 translation, end token 0x0000FFFF), which
   IDirect3DDevice9::CreatePixelShader accepts. The message buffer holds
   NUL-terminated text, one diagnostic a line: "FILE(LINE,COL): error: TEXT"
   (or "warning:"); a file that cannot be read and a missing entry point are
   reported at (1,1). */
extern "C" HRESULT WINAPI D3DXCompileShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO *pDefines, LPD3DXINCLUDE pInclude,
                                                     LPCSTR pFunctionName, LPCSTR pProfile, DWORD Flags,
                                                     LPD3DXBUFFER *ppShader, LPD3DXBUFFER *ppErrorMsgs,
                                                     LPD3DXCONSTANTTABLE *ppConstantTable);

#endif

#endif
