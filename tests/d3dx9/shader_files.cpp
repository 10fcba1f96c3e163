/* The scratch folder and the viewer's compile call, for the compiler's tests. */
#include "shader_files.h"

#include "shader_listing.h"

#include <d3dx9.h>

void ShaderFiles::write(const char *text)
{
    folder_.clear();
    if (!text)
        return;
    const std::string marker = "//-- file ";
    std::string all = text;
    std::string name = "main.fx";
    size_t start = 0;
    for (;;) {
        size_t next = all.find(marker, start);
        folder_.write(name, all.substr(start, next == std::string::npos ? std::string::npos : next - start));
        if (next == std::string::npos)
            break;
        size_t end = all.find('\n', next);
        name = all.substr(next + marker.size(), end - next - marker.size());
        start = end + 1;
    }
}

std::string code_listing(ID3DXBuffer *code)
{
    std::string listing;
    shader_listing(static_cast<const DWORD *>(code->GetBufferPointer()), code->GetBufferSize(), &listing);
    return listing;
}

Compiled compile_main_fx(const char *entry, const char *profile)
{
    Compiled result;
    LPD3DXBUFFER code = NULL;
    LPD3DXBUFFER messages = NULL;
    result.hr = D3DXCompileShaderFromFileA("main.fx", NULL, NULL, entry, profile,
                                           D3DXSHADER_OPTIMIZATION_LEVEL3 | D3DXSHADER_PREFER_FLOW_CONTROL, &code,
                                           &messages, NULL);
    if (code) {
        result.code_returned = true;
        result.listing = code_listing(code);
        code->Release();
    }
    if (messages) {
        result.messages = static_cast<const char *>(messages->GetBufferPointer());
        messages->Release();
    }
    return result;
}
