/* The compile of one entry point in a child process with a time limit: glslang's
   recursive parser and tree walkers overflow the stack on deeply nested source,
   and some inputs take minutes, so a crash or hang there must not take the
   caller with it. The child is a compile server, kept from one compile to the
   next and forked again after it crashed or was stopped. */
#ifndef LAYER_HLSL_COMPILE_CHILD_H
#define LAYER_HLSL_COMPILE_CHILD_H

#include "hlsl_compile.h"

/* compile_hlsl in the compile server, stopped after `cpu_seconds` of processor
   time, or five times that on the clock for a server that waits instead; a
   crash or a stop becomes a failure with an error line. Requests with an
   include handler compile in this process, since the handler is the caller's code. */
HlslCompileResult compile_hlsl_isolated(const HlslCompileRequest &request, int cpu_seconds);

/* Off: compile_hlsl_isolated compiles in this process (a fuzzer must see the crash). */
void set_compile_isolation(bool on);

/* The compile server's process id, or 0 when none is running. */
int compile_server_process();

#endif
