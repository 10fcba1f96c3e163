/* The GL checker: a child of each process that compiles (the compile server
   and its helper) with a GL context of its own, on which every program a
   compile produced is compiled and linked under the processor-time and
   address-space limits before its answer goes out. A GL driver can take
   exponential time over a program that passes every check of the compiler
   (nested loops it unrolls); here that stops the checker, not the viewer, and
   the program becomes a compile error at its entry point, so the viewer's
   driver only sees programs it has just compiled quickly. */
#ifndef LAYER_GL_CHECKER_H
#define LAYER_GL_CHECKER_H

#include "server/compile_protocol.h"

#include <sys/types.h>

class GlChecker {
public:
    /* Forks the checker if there is none: between requests, so that the fork
       and its GL start cost the caller nothing. */
    void keep();

    /* `result`, when ok, becomes a failure at the entry point if the checker
       refuses its program, runs out of time or memory, or crashes; `read`
       gives the texts that place it. Where the checker has no context, or
       cannot start, every result is kept as it is. With the request's draw
       recipe the checker then draws the program, and this returns without
       waiting for the draw: the next check waits for it first. */
    void check(const HlslCompileRequest &request, const std::vector<SourceRead> &read, int cpu_seconds,
               HlslCompileResult *result);

private:
    /* Whether the checker has a context, once it has said so, waiting
       until `deadline_ms` at the most (then false with *late set). */
    bool ready(long long deadline_ms, bool *late);
    /* Ends the checker (killed if asked): its wait status. */
    int end(bool kill_it);
    void forget();
    /* Waits for the draw of the last program checked, if one is running. */
    void finish_draw(long long deadline_ms);

    pid_t checker_ = -1;
    int socket_ = -1;
    bool started_ = false;  // the checker has said whether it has a context
    bool context_ = false;
    bool drawing_ = false;  // the checker draws the last program checked
};

#endif
