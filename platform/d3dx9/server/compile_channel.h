/* What the compile server and its helper share: the socket framing (each
   message as its 32-bit size and its body, a request with the sender's
   working directory beside it) and the processor-time limit on a compile. */
#ifndef LAYER_COMPILE_CHANNEL_H
#define LAYER_COMPILE_CHANNEL_H

#include "server/compile_protocol.h"

#include <time.h>

/* A request, with this process's working directory beside it. */
bool send_request(int fd, const HlslCompileRequest &request, int cpu_seconds);

/* The next request, with the sender's working directory made this process's;
   false when the sender has gone or sent no whole request. */
bool take_request(int fd, HlslCompileRequest *request, int *cpu_seconds);

/* An answer: a result, or what the helper compiled ahead. */
bool send_answer(int fd, const std::string &body);

/* Waits until `deadline_ms` (monotonic_ms()) at the most, -1: no limit; false
   on end of file, an error or the time running out (*late set). */
bool receive_answer(int fd, std::string *body, long long deadline_ms, bool *late);

/* compile_hlsl stopped after a number of seconds of processor time, not of
   the clock: on a busy machine a good compile must not be stopped. The
   process ends on SIGXCPU, which its parent reports. One per process, made
   after the fork that started it: a timer is not inherited. */
class CompileTimeLimit {
public:
    CompileTimeLimit();
    HlslCompileResult compile(const HlslCompileRequest &request, int cpu_seconds, std::vector<SourceRead> *read);

private:
    timer_t timer_;
};

#endif
