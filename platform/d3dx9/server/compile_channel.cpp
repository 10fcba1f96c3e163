/* The compile server's framing over a socket pair, the working directory as a
   descriptor beside each request, and the time limit (see the header). */
#include "server/compile_channel.h"

#include "hlsl_compile.h"
#include "monotonic_clock.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <new>

// gcc says __SANITIZE_ADDRESS__, clang __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define LAYER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Where this stays undefined, the #if in limit_address_space() reads it as 0.
#define LAYER_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

bool send_all(int fd, const void *data, size_t size)
{
    const char *at = static_cast<const char *>(data);
    // A stream socket may take only part of the data, so the rest is sent in further rounds.
    while (size > 0) {
        // MSG_NOSIGNAL: a peer that has died is an error here, not a SIGPIPE.
        ssize_t put = send(fd, at, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        size -= (size_t)put;
    }
    return true;
}

/* Exactly `size` bytes, waiting until `deadline_ms` at the most (-1: no limit). */
bool receive_all(int fd, void *data, size_t size, long long deadline_ms, bool *late)
{
    char *at = static_cast<char *>(data);
    while (size > 0) {
        int wait_ms = -1;
        if (deadline_ms >= 0) {
            // The time left is worked out anew each round, so bytes that trickle in cannot extend
            // the wait. `late` is set here only; any other false means a failed or closed socket.
            long long left = deadline_ms - monotonic_ms();
            if (left <= 0) {
                *late = true;
                return false;
            }
            wait_ms = (int)left;
        }
        struct pollfd wait_for = {fd, POLLIN, 0};
        int ready = poll(&wait_for, 1, wait_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue;  // the deadline check above ends the wait
        if (ready < 0)
            return false;
        ssize_t got = recv(fd, at, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 is the peer's close; a message cut short by it is a failure, not a shorter message.
        if (got <= 0)
            return false;
        at += got;
        size -= (size_t)got;
    }
    return true;
}

/* One 32-bit size, with room for a descriptor beside it. */
struct SizeMessage {
    struct iovec part;
    char control[CMSG_SPACE(sizeof(int))] = {};
    struct msghdr header = {};

    explicit SizeMessage(uint32_t *size) : part{size, sizeof *size}
    {
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
    }
    // `header` points at this object's own `part` and `control`, so a copy would point into the
    // original.
    SizeMessage(const SizeMessage &) = delete;
    SizeMessage &operator=(const SizeMessage &) = delete;
};

/* The body's size and the working directory in one message, then the body. */
bool send_with_directory(int fd, const std::string &body)
{
    // O_PATH asks for no read permission on the directory and is enough for the receiver's fchdir.
    int directory = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return false;
    uint32_t size = (uint32_t)body.size();
    SizeMessage message(&size);
    struct cmsghdr *rights = CMSG_FIRSTHDR(&message.header);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    memcpy(CMSG_DATA(rights), &directory, sizeof(int));
    ssize_t put;
    do
        put = sendmsg(fd, &message.header, MSG_NOSIGNAL);
    while (put < 0 && errno == EINTR);
    // The message in flight holds its own reference to the directory, so closing this descriptor
    // does not affect the receiver.
    close(directory);
    return put == (ssize_t)sizeof size && send_all(fd, body.data(), body.size());
}

/* The next body's size and directory; false when the sender has gone. */
bool receive_size_and_directory(int fd, uint32_t *size, int *directory)
{
    SizeMessage message(size);
    ssize_t got;
    // MSG_CMSG_CLOEXEC marks the descriptor as it arrives, leaving no moment in which an exec
    // could inherit it.
    do
        got = recvmsg(fd, &message.header, MSG_CMSG_CLOEXEC | MSG_WAITALL);
    while (got < 0 && errno == EINTR);
    *directory = -1;
    struct cmsghdr *rights = CMSG_FIRSTHDR(&message.header);
    if (rights && rights->cmsg_level == SOL_SOCKET && rights->cmsg_type == SCM_RIGHTS)
        memcpy(directory, CMSG_DATA(rights), sizeof(int));
    return got == (ssize_t)sizeof *size;
}

}  // namespace

bool send_request(int fd, const HlslCompileRequest &request, int cpu_seconds)
{
    return send_with_directory(fd, encode_compile_request(request, cpu_seconds));
}

bool take_request(int fd, HlslCompileRequest *request, int *cpu_seconds)
{
    *request = HlslCompileRequest();
    uint32_t size = 0;
    int directory = -1;
    if (!receive_size_and_directory(fd, &size, &directory))
        return false;
    std::string body(size, '\0');
    bool late = false;
    // The directory changes only once the request has decoded. Relative file names then resolve as
    // they do for the sender, and the process stays in that directory after the return.
    bool taken = receive_all(fd, &body[0], size, -1, &late) && decode_compile_request(body, request, cpu_seconds) &&
                 directory >= 0 && fchdir(directory) == 0;
    if (directory >= 0)
        close(directory);
    return taken;
}

bool send_answer(int fd, const std::string &body)
{
    uint32_t size = (uint32_t)body.size();
    // No directory goes with an answer, so receive_answer() can use plain recv for both parts.
    return send_all(fd, &size, sizeof size) && send_all(fd, body.data(), body.size());
}

bool receive_answer(int fd, std::string *body, long long deadline_ms, bool *late)
{
    uint32_t size = 0;
    // The deadline is a point in time, not a duration, so size and body share one allowance.
    if (!receive_all(fd, &size, sizeof size, deadline_ms, late))
        return false;
    body->resize(size);
    return receive_all(fd, &(*body)[0], size, deadline_ms, late);
}

pid_t start_child(void (*serve)(int fd), int *socket)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    // Taken before the fork, for the child to compare with.
    pid_t parent = getpid();
    pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
        // If the parent died before prctl took effect, the death signal would never come; a
        // changed parent pid reveals that case.
        if (getppid() != parent)
            _exit(1);
        serve(keep_only_channel(ends[1]));
        _exit(0);
    }
    // With the parent's copy of the child's end closed, the child's death shows as the end of the
    // stream.
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return -1;
    }
    *socket = ends[0];
    return child;
}

int end_child(pid_t child, int socket, bool kill_it)
{
    // Closed before the wait, so that a child waiting for a request sees the end of the stream and
    // can leave by itself when it is not killed. The raw wait status goes back for
    // stopped_because() to read.
    close(socket);
    if (kill_it)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

int keep_only_channel(int fd)
{
    const int channel = 3;
    // When `fd` is already 3, dup2 would do nothing and the close would then lose the channel
    // itself.
    if (fd != channel && (dup2(fd, channel) < 0 || close(fd) != 0))
        _exit(1);
    // Drops what the fork copied from 4 upwards. Another child's socket held open here would keep
    // that child from seeing its parent close it. Descriptors 0 to 2 stay.
    if (close_range(channel + 1, ~0u, 0) != 0)
        _exit(1);
    return channel;
}

void limit_address_space()
{
#if LAYER_ADDRESS_SANITIZER
    // ASan reports a failed allocation itself, whatever the new handler says;
    // there the time limit alone stops a compile.
    return;
#endif
    // The first field of statm: the address space now, in pages.
    unsigned long pages = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    bool known = statm && fscanf(statm, "%lu", &pages) == 1;
    if (statm)
        fclose(statm);
    // A failed `new` ends the process with a status of its own instead of throwing, so the parent
    // can tell lack of memory from a crash. It is set even when the present size is unknown.
    std::set_new_handler([] { _exit(kOutOfMemoryExit); });
    if (!known)
        return;
    struct rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    // RLIMIT_AS counts what is mapped already, so the compile's share is added to it: 25600 pages
    // of 4096 bytes are 100 MB in use, and the limit becomes 100 MB plus kCompileMegabytes. The
    // cast comes before the shift to keep the product out of int range.
    rlim_t wanted = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + ((rlim_t)kCompileMegabytes << 20);
    // The soft limit may not exceed the hard one, or setrlimit would refuse it.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_AS, &limit);
}

std::string stopped_because(int status, bool late, int cpu_seconds)
{
    // Two clocks lead to the same words: `late` is the caller's deadline on the wait, SIGXCPU the
    // child's own CPU timer. An empty string means neither time nor memory explains the end.
    if (late || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU))
        return "took longer than " + std::to_string(cpu_seconds) + " s";
    if (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemoryExit)
        return "needed more than " + std::to_string(kCompileMegabytes) + " MB";
    return "";
}

// SIGXCPU's default action ends the process.
CpuTimer::CpuTimer()
{
    // An ignored signal stays ignored across fork and exec, so the default is restored explicitly.
    signal(SIGXCPU, SIG_DFL);
    struct sigevent expiry = {};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGXCPU;
    // The clock counts the CPU time of the whole process; time spent waiting is not charged. A
    // fork does not inherit timers, so the object must be made in the process that compiles.
    if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &expiry, &timer_) != 0)
        _exit(1);
}

void CpuTimer::start(int cpu_seconds)
{
    // The first pair is the interval, zero for a single expiry; the second is the time until it. A
    // cpu_seconds of 0 would disarm the timer instead.
    const struct itimerspec start = {{0, 0}, {cpu_seconds, 0}};
    timer_settime(timer_, 0, &start, nullptr);
}

void CpuTimer::stop()
{
    const struct itimerspec stop = {};
    timer_settime(timer_, 0, &stop, nullptr);
}

HlslCompileResult LimitedCompile::compile(const HlslCompileRequest &request, int cpu_seconds,
                                          std::vector<SourceRead> *read)
{
    // The check below needs the files read even when the caller does not ask for them.
    std::vector<SourceRead> here;
    if (!read)
        read = &here;
    // Each request gets the full time, as starting replaces whatever was set before. The timer
    // covers compile_hlsl alone and is stopped before the check, which receives the limit as an
    // argument.
    timer_.start(cpu_seconds);
    HlslCompileResult result = compile_hlsl(request, read);
    timer_.stop();
    checker_.check(request, *read, cpu_seconds, &result);
    return result;
}
