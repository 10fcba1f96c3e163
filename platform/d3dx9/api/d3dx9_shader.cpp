/* D3DXCompileShaderFromFileA: the platform's entry point over the layer's
   HLSL compiler, handing out the code and the messages as ID3DXBuffers. */
#include <d3dx9.h>

#include "api/d3dx9_buffer.h"
#include "faults.h"
#include "server/compile_server.h"
#include "source/hlsl_messages.h"

#include <string.h>

namespace {

/* A load of both entry points stays within about two seconds even when the
   first one has to be stopped; the viewer's shaders compile in tens of ms. */
const int kCompileCpuSeconds = 1;

/* Messages as the platform gives them: NUL-terminated text. */
ID3DXBuffer *message_buffer(const std::string &text) { return create_d3dx_buffer(text.c_str(), text.size() + 1); }

}  // namespace

extern "C" HRESULT WINAPI D3DXCompileShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO *pDefines, LPD3DXINCLUDE pInclude,
                                                     LPCSTR pFunctionName, LPCSTR pProfile, DWORD Flags,
                                                     LPD3DXBUFFER *ppShader, LPD3DXBUFFER *ppErrorMsgs,
                                                     LPD3DXCONSTANTTABLE *ppConstantTable)
{
    if (ppShader)
        *ppShader = nullptr;
    if (ppErrorMsgs)
        *ppErrorMsgs = nullptr;
    if (ppConstantTable)
        *ppConstantTable = nullptr;
    bool injected_failure = layer_fault(LayerCall::D3DXCompileShaderFromFileA);
    if (!pSrcFile || !pFunctionName || !pProfile || !ppShader)
        return E_INVALIDARG;

    HlslCompileRequest request;
    request.file = pSrcFile;
    for (const D3DXMACRO *define = pDefines; define && define->Name; define++)
        request.defines.push_back({define->Name, define->Definition ? define->Definition : ""});
    request.include = pInclude;
    request.entry = pFunctionName;
    request.profile = pProfile;
    request.flags = Flags;

    if (injected_failure) {
        if (ppErrorMsgs)
            *ppErrorMsgs = message_buffer(diagnostic_line(request.file, 1, 1, "error", "injected compile failure"));
        return E_FAIL;
    }

    HlslCompileResult result = compile_hlsl_isolated(request, kCompileCpuSeconds);
    if (!result.ok) {
        if (ppErrorMsgs)
            *ppErrorMsgs = message_buffer(result.messages);
        return result.unreadable ? D3DXERR_INVALIDDATA : E_FAIL;
    }
    std::vector<DWORD> tokens = encode_shader_code(result.code);
    *ppShader = create_d3dx_buffer(tokens.data(), tokens.size() * sizeof(DWORD));
    if (!*ppShader)
        return E_OUTOFMEMORY;
    bool no_messages = layer_fault_take(LayerCall::CompileWithoutMessages);
    if (ppErrorMsgs && !no_messages && !result.messages.empty())
        *ppErrorMsgs = message_buffer(result.messages);
    return S_OK;
}
