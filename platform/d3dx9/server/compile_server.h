/* The compile server: compile_hlsl in a process of its own, since glslang's
   parser overflows the stack on deeply nested source and runs for minutes on
   some inputs. Started at the program's first calls, kept, and started again
   after it crashed or was stopped. */
#ifndef LAYER_COMPILE_SERVER_H
#define LAYER_COMPILE_SERVER_H

#include "server/compile_protocol.h"

/* compile_hlsl in the compile server, then its program through the GL
   checker, each stopped after `cpu_seconds` of processor time, or five times
   that on the clock for a process that waits instead; a crash or a stop
   becomes a failure with an error line. Requests with an
   include handler compile in this process, since the handler is the caller's code. */
HlslCompileResult compile_hlsl_isolated(const HlslCompileRequest &request, int cpu_seconds);

/* Off: compile_hlsl_isolated compiles in this process (a fuzzer must see the crash). */
void set_compile_isolation(bool on);

/* The compile server's process id, or 0 when none is running. */
int compile_server_process();

#endif
