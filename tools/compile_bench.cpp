/* compile_bench FILE: the time to compile both entry points of a shader the
   way the viewer does, against a trivial one-line shader compiled in the same
   run as the baseline.   Usage: compile_bench [--in-process] FILE [ROUNDS]

   --in-process compiles in this process rather than in the compile server, for
   counting instructions under valgrind: there a compile runs some fifty times
   slower and the server's processor-time limit would stop it. */
#include "render.h"

#ifndef _WIN32
#include <layer_test.h>
#endif

#include <chrono>
#include <fstream>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

bool compile(const char *file, const char *entry)
{
    LPD3DXBUFFER code = NULL;
    LPD3DXBUFFER messages = NULL;
    HRESULT hr = compile_shader(file, entry, &code, &messages);
    if (hr != S_OK && messages)
        fputs(static_cast<const char *>(messages->GetBufferPointer()), stderr);
    if (code)
        code->Release();
    if (messages)
        messages->Release();
    return hr == S_OK;
}

/* Milliseconds per round of compiling both entry points, best of `rounds`. */
double best_ms(const char *file, const char *first, const char *second, int rounds)
{
    double best = 1e30;
    for (int i = 0; i < rounds; i++) {
        auto start = std::chrono::steady_clock::now();
        if (!compile(file, first) || !compile(file, second))
            exit(1);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms < best)
            best = ms;
    }
    return best;
}

}  // namespace

int main(int argc, char **argv)
{
    const char *program = argv[0];
    if (argc > 1 && strcmp(argv[1], "--in-process") == 0) {
#ifndef _WIN32
        layer_set_compile_isolation(false);
#endif
        argc--;
        argv++;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: %s [--in-process] FILE [ROUNDS]\n", program);
        return 2;
    }
    int rounds = argc > 2 ? atoi(argv[2]) : 20;
    const char *baseline_file = "compile_bench_baseline.fx";
    std::ofstream(baseline_file) << "float4 ps_main() : COLOR { return 1; }\n"
                                    "float4 ps_main_f() : COLOR { return 0; }\n";
    compile(argv[1], "ps_main");  // glslang's one-time set-up stays out of the figures
    double baseline = best_ms(baseline_file, "ps_main", "ps_main_f", rounds);
    double shader = best_ms(argv[1], "ps_main", "ps_main_f", rounds);
    remove(baseline_file);
    printf("trivial shader, both entry points: %.2f ms\n", baseline);
    printf("%s, both entry points: %.2f ms (%.1fx the trivial shader)\n", argv[1], shader, shader / baseline);
    return 0;
}
