/* Where the time of one F5 goes, seen from outside the viewer: the viewer's
   own calls are marked as they pass (the compile call through a linker
   wrapper, the "Load Shader." line through the message sink, GL's draws
   through libepoxy's dispatch pointer), so that neither the viewer nor the
   layer changes for the benchmark. */
#ifndef BENCH_F5_STAGES_H
#define BENCH_F5_STAGES_H

#include <vector>

/* The stages of F5 to the end of its frame, one after the other; together
   they make the whole. */
enum F5Stage {
    kServerCompile,    // F5 to ps_main compiled: the old objects released, the server's compile
    kFirstGlProgram,   // ps_main's GL program: CreatePixelShader, GL compile and link
    kSecondWait,       // the wait for ps_main_f, compiled ahead by the server's helper
    kSecondGlProgram,  // ps_main_f's GL program
    kTextures,         // the back buffer, the float target, the point texture, the frame's point figure
    kFirstDraw,        // pass 1's draw, where llvmpipe compiles ps_main's program to machine code
    kSecondDraw,       // from there to the end of pass 2's draw: the same for ps_main_f
    kFinishSwap,       // Present's draw and swap, and the frame finished
    kF5Stages,
};

extern const char *const k_f5_stage_names[kF5Stages];

/* The steady clock in milliseconds, the marks' and the benchmark's. */
double now_ms();

/* Milliseconds of each stage of many F5s, and of the whole. */
struct F5Figures {
    std::vector<double> stage[kF5Stages];
    std::vector<double> total;
};

/* Draws a frame (render_frame) with its stages marked, with F5 pressed or
   not, and adds them to `figures`; a frame without F5 has only the draws and
   the finish. False when the frame did not go through both compiles, the
   load and two draws (one without F5), as a reload that failed does not. */
bool marked_frame(bool press_f5, F5Figures *figures);

#endif
