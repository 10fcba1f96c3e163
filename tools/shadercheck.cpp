/* shadercheck: compiles entry points of an HLSL file as the viewer does
   (profile ps_3_0, flags 0x8400) and prints the compiler's messages, or the
   translation with its register, sampler and input maps.
   Usage: shadercheck FILE [ENTRY...]   (default entries: ps_main ps_main_f) */
#include "render.h"
#include "shader_listing.h"

#include <stdio.h>

namespace {

bool check(const char *file, const char *entry)
{
    LPD3DXBUFFER code = NULL;
    LPD3DXBUFFER messages = NULL;
    HRESULT hr = compile_shader(file, entry, &code, &messages);
    printf("== %s %s: %s\n", file, entry, hr == S_OK ? "ok" : "failed");
    if (messages)
        fputs(static_cast<const char *>(messages->GetBufferPointer()), stdout);
    if (code) {
        std::string listing;
        if (shader_listing(static_cast<const DWORD *>(code->GetBufferPointer()), code->GetBufferSize(), &listing)) {
            fputs(listing.c_str(), stdout);
        } else {
            printf("the code buffer does not decode\n");
            hr = E_FAIL;
        }
    }
    if (code)
        code->Release();
    if (messages)
        messages->Release();
    return hr == S_OK;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s FILE [ENTRY...]\n", argv[0]);
        return 2;
    }
    bool ok = true;
    if (argc == 2) {
        ok = check(argv[1], "ps_main") && ok;
        ok = check(argv[1], "ps_main_f") && ok;
    }
    for (int i = 2; i < argc; i++)
        ok = check(argv[1], argv[i]) && ok;
    return ok ? 0 : 1;
}
