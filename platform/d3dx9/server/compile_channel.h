/* What the compile server, its helper and their GL checkers share: the
   socket framing (each message as its 32-bit size and its body, a request
   with the sender's working directory beside it), the descriptors a child
   keeps, and the processor-time and address-space limits on a compile. */
#ifndef LAYER_COMPILE_CHANNEL_H
#define LAYER_COMPILE_CHANNEL_H

#include "server/compile_protocol.h"
#include "server/gl_checker.h"

#include <sys/types.h>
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

/* In a child just forked: `fd` becomes descriptor 3 and every descriptor
   but it and the standard streams is closed. The others are the parent's:
   its X connections would keep its window on the screen after it ended, and
   the GL driver's would keep the driver's files open. */
int keep_only_channel(int fd);

/* Forks a child that runs `serve` on its end of a new socket pair, which it
   alone keeps (keep_only_channel), and which is killed when this process
   ends: its id, with this process's end in `*socket`, or -1 when none could
   be made. */
pid_t start_child(void (*serve)(int fd), int *socket);

/* Closes this process's end of a child's socket, kills the child if asked,
   and waits for it to end: its wait status. */
int end_child(pid_t child, int socket, bool kill_it);

/* Milliseconds on the clock, for each second of processor time a stage of a
   compile may take, after which a process that waits instead of computing
   is stopped. A compile has two such stages: compile_hlsl, then the GL check. */
const long long kWaitingServerMs = 5000;

/* The exit status of a process that ran out of its address space: its
   allocations fail, and operator new ends it with this code. */
const int kOutOfMemoryExit = 86;

/* Address space a compile may take, in MB, beyond what its process holds
   when it starts waiting for requests. The longest shader of the benchmarks
   (14.5 KB, some 6,000 lines of GLSL) needs under 10 MB, in glslang and in
   the GL driver alike; glslang can allocate more than 1 GB within the 1 s
   time limit, so without this limit the time limit alone bounds nothing. */
const int kCompileMegabytes = 256;

/* Limits this process to kCompileMegabytes more address space than it holds
   now, and makes a failed allocation end it with kOutOfMemoryExit. Not
   under AddressSanitizer, whose allocator reports a failure itself. */
void limit_address_space();

/* Why a process that compiled was stopped, from its wait status, as the end
   of "the compile ...": "took longer than N s" or "needed more than N MB";
   empty when no limit stopped it. `late`: its caller stopped waiting. */
std::string stopped_because(int status, bool late, int cpu_seconds);

/* A timer on this process's processor time, not the clock: on a busy
   machine a good compile must not be stopped. When it runs out the process
   ends on SIGXCPU, which its parent reports. Made after the fork that
   started the process: a timer is not inherited. */
class CpuTimer {
public:
    CpuTimer();
    void start(int cpu_seconds);
    void stop();

private:
    timer_t timer_;
};

/* compile_hlsl under the time limit, then its program through the GL
   checker. One per process, made after the fork that started it. */
class LimitedCompile {
public:
    /* Starts the GL checker if none runs (GlChecker::keep). */
    void keep() { checker_.keep(); }
    HlslCompileResult compile(const HlslCompileRequest &request, int cpu_seconds, std::vector<SourceRead> *read);

private:
    CpuTimer timer_;
    GlChecker checker_;
};

#endif
