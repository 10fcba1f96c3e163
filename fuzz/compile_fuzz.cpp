/* libFuzzer target for the compile path: the input is main.fx, compiled for
   both entry points as the viewer compiles them; what compiles is created as
   a pixel shader on the viewer's own device, headless. */
#include "app.h"
#include "render.h"
#include "scratch_folder.h"

#include <layer_test.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The fuzzer must see a crash where it happens, not as an error line from a child.
    layer_set_compile_isolation(false);
    // Kept for the whole run: the process ends inside the fuzzer.
    static ScratchFolder folder;
    if (!folder.entered() || !start_viewer()) {
        fprintf(stderr, "compile_fuzz: no headless device\n");
        exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *file = fopen("main.fx", "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    for (const char *entry : {"ps_main", "ps_main_f"}) {
        ID3DXBuffer *code = NULL;
        ID3DXBuffer *messages = NULL;
        if (compile_shader("main.fx", entry, &code, &messages) == 0) {
            IDirect3DPixelShader9 *shader = NULL;
            // What compiles must also create: a refusal here is a finding.
            if (g_device->CreatePixelShader((const DWORD *)code->GetBufferPointer(), &shader) != 0)
                abort();
            release(shader);
        }
        release(code);
        release(messages);
    }
    return 0;
}
