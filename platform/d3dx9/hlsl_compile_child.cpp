/* Running compile_hlsl in a forked child: the result comes back through a pipe
   as a header, the message text and the code buffer's tokens. */
#include "hlsl_compile_child.h"

#include "hlsl_messages.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

bool g_isolation = true;

struct Header {
    uint32_t ok;
    uint32_t unreadable;
    uint32_t message_bytes;
    uint32_t token_count;
};

bool write_all(int fd, const void *data, size_t size)
{
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t put = write(fd, at, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        size -= (size_t)put;
    }
    return true;
}

[[noreturn]] void run_child(const HlslCompileRequest &request, int cpu_seconds, int fd)
{
    // A crash here is expected and reported by the parent: no core file for it.
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // Processor time, not the clock: on a busy machine a good compile must not be stopped.
    struct rlimit cpu = {(rlim_t)cpu_seconds, (rlim_t)cpu_seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    // A sanitizer's handler would report the expected stack overflow at length
    // and exit; the parent tells the user instead.
    signal(SIGSEGV, SIG_DFL);
    signal(SIGBUS, SIG_DFL);
    HlslCompileResult result = compile_hlsl(request);
    std::vector<DWORD> tokens;
    if (result.ok)
        tokens = encode_shader_code(result.code);
    Header header = {result.ok, result.unreadable, (uint32_t)result.messages.size(), (uint32_t)tokens.size()};
    bool sent = write_all(fd, &header, sizeof header) &&
                write_all(fd, result.messages.data(), result.messages.size()) &&
                write_all(fd, tokens.data(), tokens.size() * sizeof(DWORD));
    // _exit: the parent's atexit handlers and stdio buffers (the GL driver, SDL,
    // unflushed output) belong to the parent alone.
    _exit(sent ? 0 : 1);
}

long long now_ms()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* Everything the child writes until it closes the pipe or the time is up;
   false when the time ran out. */
bool read_until_closed(int fd, int time_limit_ms, std::string *bytes)
{
    long long deadline = now_ms() + time_limit_ms;
    char buffer[1 << 16];
    for (;;) {
        long long left = deadline - now_ms();
        if (left <= 0)
            return false;
        struct pollfd wait_for = {fd, POLLIN, 0};
        int ready = poll(&wait_for, 1, (int)left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready < 0;
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        bytes->append(buffer, (size_t)got);
    }
}

bool parse_result(const std::string &bytes, HlslCompileResult *result)
{
    Header header;
    if (bytes.size() < sizeof header)
        return false;
    memcpy(&header, bytes.data(), sizeof header);
    if (bytes.size() != sizeof header + header.message_bytes + (size_t)header.token_count * sizeof(DWORD))
        return false;
    result->ok = header.ok != 0;
    result->unreadable = header.unreadable != 0;
    result->messages = bytes.substr(sizeof header, header.message_bytes);
    if (!result->ok)
        return true;
    std::vector<DWORD> tokens(header.token_count);
    memcpy(tokens.data(), bytes.data() + sizeof header + header.message_bytes, tokens.size() * sizeof(DWORD));
    return decode_shader_code(tokens.data(), tokens.size(), &result->code);
}

HlslCompileResult failure(const HlslCompileRequest &request, const std::string &text)
{
    HlslCompileResult result;
    result.messages = diagnostic_line(request.file, 1, 1, "error", text);
    return result;
}

}  // namespace

void set_compile_isolation(bool on) { g_isolation = on; }

HlslCompileResult compile_hlsl_isolated(const HlslCompileRequest &request, int cpu_seconds)
{
    int fds[2];
    if (!g_isolation || request.include || pipe2(fds, O_CLOEXEC) != 0)
        return compile_hlsl(request);
    // Without it every child would build glslang's tables anew (about 90 ms).
    prepare_hlsl_compiler();
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return compile_hlsl(request);
    }
    if (child == 0) {
        close(fds[0]);
        run_child(request, cpu_seconds, fds[1]);
    }
    close(fds[1]);
    std::string bytes;
    bool in_time = read_until_closed(fds[0], 5000 * cpu_seconds, &bytes);
    close(fds[0]);
    if (!in_time)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    HlslCompileResult result;
    char text[96];
    if (!in_time || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
        snprintf(text, sizeof text, "the compile took longer than %d s and was stopped", cpu_seconds);
        return failure(request, text);
    }
    if (WIFSIGNALED(status))
        return failure(request, std::string("the compiler crashed (") + strsignal(WTERMSIG(status)) + ") on this source");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !parse_result(bytes, &result))
        return failure(request, "the compiler stopped without a result");
    return result;
}
