/* Running compile_hlsl in a compile server: one child process, forked on the
   first compile and kept, that takes requests over a socket pair and answers
   each with a result (both messages in compile_messages.h), each sent as its
   32-bit size and its body.

   A child per compile cost some 14 ms of fork (the page tables of a process
   that holds a GL driver) on top of an 8 ms compile; the server pays that once.
   It is forked again after it crashed or was stopped. Every compile parses the
   file afresh: nothing is kept between requests but glslang's built-in tables
   and which entry points the caller asked for, in which order, so that a child
   of the server can compile the next one alongside (Prefetch below).

   The first server is started at the program's first calls (early_start.h)
   and builds those tables itself while the program creates its window and
   device; a server forked later inherits them from the caller. */
#include "hlsl_compile_child.h"

#include "early_start.h"
#include "faults.h"
#include "hlsl_messages.h"
#include "hlsl_source.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace {

bool g_isolation = true;
pid_t g_server = -1;
int g_socket = -1;              // the caller's end

bool send_all(int fd, const void *data, size_t size)
{
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
        // MSG_NOSIGNAL: a server that has died is an error here, not a SIGPIPE.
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

long long now_ms()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* Exactly `size` bytes, waiting until `deadline_ms` at the most (-1: no limit).
   false on end of file, an error or the time running out (*late set). */
bool receive_all(int fd, void *data, size_t size, long long deadline_ms, bool *late)
{
    char *at = static_cast<char *>(data);
    while (size > 0) {
        int wait_ms = -1;
        if (deadline_ms >= 0) {
            long long left = deadline_ms - now_ms();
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
    SizeMessage(const SizeMessage &) = delete;
    SizeMessage &operator=(const SizeMessage &) = delete;
};

/* The body's size and the working directory in one message. */
bool send_request(int fd, const std::string &body)
{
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
    close(directory);
    return put == (ssize_t)sizeof size && send_all(fd, body.data(), body.size());
}

/* The next request's size and directory; false when the caller has gone. */
bool receive_request(int fd, uint32_t *size, int *directory)
{
    SizeMessage message(size);
    ssize_t got;
    do
        got = recvmsg(fd, &message.header, MSG_CMSG_CLOEXEC | MSG_WAITALL);
    while (got < 0 && errno == EINTR);
    *directory = -1;
    struct cmsghdr *rights = CMSG_FIRSTHDR(&message.header);
    if (rights && rights->cmsg_level == SOL_SOCKET && rights->cmsg_type == SCM_RIGHTS)
        memcpy(directory, CMSG_DATA(rights), sizeof(int));
    return got == (ssize_t)sizeof *size;
}

/* A forked server keeps only its channel and the standard streams. Every
   other descriptor is the caller's: its X connections would keep its window
   on the screen after it ended, and the GL driver's would keep the driver's
   files open. */
int keep_only_channel(int fd)
{
    const int channel = 3;
    if (fd != channel && (dup2(fd, channel) < 0 || close(fd) != 0))
        _exit(1);
    if (close_range(channel + 1, ~0u, 0) != 0)
        _exit(1);
    return channel;
}

/* The same file, profile, flags and defines: the settings of one read of a
   file, whatever the entry point. */
bool same_settings(const HlslCompileRequest &a, const HlslCompileRequest &b)
{
    return a.file == b.file && a.profile == b.profile && a.flags == b.flags && a.defines == b.defines;
}

/* Every file as it was read then, and absent where it was absent. */
bool sources_unchanged(const std::vector<SourceRead> &read)
{
    for (const SourceRead &then : read) {
        std::string text, error;
        bool found = read_text_file(then.name, &text, &error);
        if (found != then.found || (found && text != then.text))
            return false;
    }
    return true;
}

/* A message of the server's after its 32-bit size: an answer, or the
   helper's result. */
bool send_sized(int fd, const std::string &body)
{
    uint32_t size = (uint32_t)body.size();
    return send_all(fd, &size, sizeof size) && send_all(fd, body.data(), body.size());
}

bool receive_sized(int fd, std::string *body, long long deadline_ms, bool *late)
{
    uint32_t size = 0;
    if (!receive_all(fd, &size, sizeof size, deadline_ms, late))
        return false;
    body->resize(size);
    return receive_all(fd, &(*body)[0], size, deadline_ms, late);
}

/* The next request, with the caller's directory made the working one; false
   when the caller has gone. */
bool take_request(int fd, HlslCompileRequest *request, int *cpu_seconds)
{
    *request = HlslCompileRequest();
    uint32_t size = 0;
    int directory = -1;
    if (!receive_request(fd, &size, &directory))
        return false;
    std::string body(size, '\0');
    bool late = false;
    bool taken = receive_all(fd, &body[0], size, -1, &late) && decode_compile_request(body, request, cpu_seconds) &&
                 directory >= 0 && fchdir(directory) == 0;
    if (directory >= 0)
        close(directory);
    return taken;
}

/* Processor time, not the clock: on a busy machine a good compile must not
   be stopped. SIGXCPU's default action ends the process. */
class TimeLimit {
public:
    TimeLimit()
    {
        signal(SIGXCPU, SIG_DFL);
        struct sigevent expiry = {};
        expiry.sigev_notify = SIGEV_SIGNAL;
        expiry.sigev_signo = SIGXCPU;
        if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &expiry, &timer_) != 0)
            _exit(1);
    }

    HlslCompileResult compile(const HlslCompileRequest &request, int cpu_seconds, std::vector<SourceRead> *read)
    {
        const struct itimerspec start = {{0, 0}, {cpu_seconds, 0}}, stop = {};
        timer_settime(timer_, 0, &start, nullptr);
        HlslCompileResult result = compile_hlsl(request, read);
        timer_settime(timer_, 0, &stop, nullptr);
        return result;
    }

private:
    timer_t timer_;
};

/* The server's helper: a child that compiles ahead, each request under its
   own limit, and answers with the result and the files it read. Its crash or
   stop loses only what it was compiling. It ends with the server. */
[[noreturn]] void serve_ahead(int channel, int fd)
{
    close(channel);
    pid_t server = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != server)
        _exit(1);
    TimeLimit limit;
    HlslCompileRequest request;
    int cpu_seconds = 0;
    while (take_request(fd, &request, &cpu_seconds)) {
        std::vector<SourceRead> read;
        HlslCompileResult result = limit.compile(request, cpu_seconds, &read);
        if (!send_sized(fd, encode_compiled_ahead(result, read)))
            _exit(1);
    }
    _exit(0);
}

/* A caller reads a file by asking for its entry points one after the other
   (the viewer: "ps_main", then "ps_main_f"). While the server compiles the
   first one, its helper compiles the entry point that followed it in the
   caller's last read of that file, and the server answers from that result if
   the request comes and every file the helper read is unchanged. One compile
   ahead runs at a time; the next request ends it, used or not.

   The helper is kept, as the server is: a fork per compile ahead cost the
   server 0.6 ms, and as much again in copied pages while it compiled. */
class Prefetch {
public:
    /* The result compiled ahead, if it answers `request` as a compile now
       would; waits for the helper to finish it. */
    bool answer(const HlslCompileRequest &request, HlslCompileResult *result)
    {
        if (!pending_)
            return false;
        pending_ = false;
        std::string body;
        HlslCompileResult compiled;
        std::vector<SourceRead> read;
        bool late = false;
        if (!same_settings(request, ahead_) || request.entry != ahead_.entry ||
            !receive_sized(helper_socket_, &body, -1, &late) || !decode_compiled_ahead(body, &compiled, &read)) {
            // Still compiling what nobody wants, or gone: a new helper instead.
            end_helper();
            return false;
        }
        if (!sources_unchanged(read))
            return false;
        *result = std::move(compiled);
        return true;
    }

    /* Notes the request in the current read of its file; a repeated entry
       point or another file starts a new read. */
    void note(const HlslCompileRequest &request)
    {
        bool in_read = !current_.empty() && same_settings(request, settings_) &&
                       std::find(current_.begin(), current_.end(), request.entry) == current_.end();
        if (!in_read) {
            last_ = current_.empty() || !same_settings(request, settings_) ? std::vector<std::string>()
                                                                           : std::move(current_);
            current_.clear();
            settings_ = request;
        }
        if (current_.size() < kMaxEntries)
            current_.push_back(request.entry);
    }

    /* The entry point that followed `request`'s in the last read, unless it
       has been asked for in this one; false when there is none. */
    bool next(const HlslCompileRequest &request, HlslCompileRequest *next) const
    {
        auto at = std::find(last_.begin(), last_.end(), request.entry);
        if (at == last_.end() || ++at == last_.end() ||
            std::find(current_.begin(), current_.end(), *at) != current_.end())
            return false;
        *next = request;
        next->entry = *at;
        return true;
    }

    /* Hands `request` to the helper, in this process's working directory;
       nothing happens when there is no helper. */
    void start(const HlslCompileRequest &request, int cpu_seconds)
    {
        if (helper_ < 0)
            return;
        if (!send_request(helper_socket_, encode_compile_request(request, cpu_seconds))) {
            end_helper();
            return;
        }
        pending_ = true;
        ahead_ = request;
    }

    /* Ends what the helper compiles, and the helper with it. */
    void drop()
    {
        if (pending_)
            end_helper();
        pending_ = false;
    }

    /* A helper, forked if there is none: between requests, so that the fork
       costs the caller nothing. */
    void keep_helper(int channel)
    {
        if (helper_ > 0)
            return;
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            serve_ahead(channel, ends[1]);
        }
        close(ends[1]);
        if (child < 0) {
            close(ends[0]);
            return;
        }
        helper_ = child;
        helper_socket_ = ends[0];
    }

private:
    void end_helper()
    {
        if (helper_ < 0)
            return;
        close(helper_socket_);
        kill(helper_, SIGKILL);
        while (waitpid(helper_, nullptr, 0) < 0 && errno == EINTR) {
        }
        helper_ = -1;
        helper_socket_ = -1;
        pending_ = false;
    }

    static const size_t kMaxEntries = 16;
    HlslCompileRequest settings_;       // of the current read
    std::vector<std::string> current_;  // its entry points, in order
    std::vector<std::string> last_;     // those of the read before, of the same file and settings
    pid_t helper_ = -1;
    int helper_socket_ = -1;
    bool pending_ = false;  // the helper compiles ahead_
    HlslCompileRequest ahead_;
};

[[noreturn]] void serve(int fd)
{
    fd = keep_only_channel(fd);
    // Its own name in ps and top, so a user can tell it from the viewer.
    prctl(PR_SET_NAME, "viewer-compile", 0, 0, 0);
    // A crash here is expected and reported by the caller: no core file for it.
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // A sanitizer's handler would report the expected stack overflow at length
    // and exit; the caller tells the user instead.
    signal(SIGSEGV, SIG_DFL);
    signal(SIGBUS, SIG_DFL);
    TimeLimit limit;
    // Inherited from the caller unless this server was started early.
    prepare_hlsl_compiler();

    Prefetch prefetch;
    prefetch.keep_helper(fd);
    HlslCompileRequest request;
    int cpu_seconds = 0;
    while (take_request(fd, &request, &cpu_seconds)) {
        HlslCompileResult result;
        bool answered = prefetch.answer(request, &result);
        prefetch.note(request);
        HlslCompileRequest next;
        if (prefetch.next(request, &next))
            prefetch.start(next, cpu_seconds);
        if (!answered)
            result = limit.compile(request, cpu_seconds, nullptr);
        // After a failure the caller stops reading the file.
        if (!result.ok)
            prefetch.drop();
        if (!send_sized(fd, encode_compile_result(result)))
            _exit(1);
        prefetch.keep_helper(fd);
    }
    // _exit: the caller's atexit handlers and stdio buffers (the GL driver,
    // SDL, unflushed output) belong to the caller alone.
    _exit(0);
}

/* false, with the reason in `why`, when no server could be started.
   `tables_here`: build glslang's tables in this process first, so that this
   server and every later one inherit them (about 90 ms once). */
bool start_server(bool tables_here, std::string *why)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        *why = std::string("socketpair: ") + strerror(errno);
        return false;
    }
    if (tables_here)
        prepare_hlsl_compiler();
    pid_t child = layer_fault(LayerCall::fork) ? (errno = EAGAIN, -1) : fork();
    if (child < 0) {
        *why = std::string("fork: ") + strerror(errno);
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child == 0) {
        close(ends[0]);
        serve(ends[1]);
    }
    close(ends[1]);
    g_server = child;
    g_socket = ends[0];
    return true;
}

/* Ends the server (killed unless it has already ended) and returns how it
   ended, as waitpid tells it. */
int stop_server(bool kill_it)
{
    close(g_socket);
    g_socket = -1;
    if (kill_it)
        kill(g_server, SIGKILL);
    int status = 0;
    while (waitpid(g_server, &status, 0) < 0 && errno == EINTR) {
    }
    g_server = -1;
    return status;
}

HlslCompileResult failure(const HlslCompileRequest &request, const std::string &text)
{
    HlslCompileResult result;
    result.messages = diagnostic_line(request.file, 1, 1, "error", text);
    return result;
}

/* One request to the server, started first if none runs: its answer, or the
   failure to report when none came. */
HlslCompileResult ask_server(const HlslCompileRequest &request, const std::string &body, int cpu_seconds)
{
    bool sent = g_server > 0 && send_request(g_socket, body);
    if (!sent) {
        // Never started, or gone since the last compile (killed from outside).
        if (g_server > 0)
            stop_server(true);
        /* No fallback to a compile in this process: it would run without the
           crash and time limits, and a crash there would end the viewer. */
        std::string why;
        if (!start_server(true, &why)) {
            return failure(request, "the compile server could not be started (" + why + ")");
        }
        if (!send_request(g_socket, body)) {
            stop_server(true);
            return failure(request, "the compile server did not take the request");
        }
    }

    long long deadline = now_ms() + 5000LL * cpu_seconds;  // for a server that waits instead
    std::string answer;
    bool late = false;
    bool answered = receive_sized(g_socket, &answer, deadline, &late);
    HlslCompileResult result;
    if (answered && decode_compile_result(answer, &result))
        return result;

    int status = stop_server(late || answered);
    char text[96];
    if (late || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
        snprintf(text, sizeof text, "the compile took longer than %d s and was stopped", cpu_seconds);
        return failure(request, text);
    }
    if (WIFSIGNALED(status))
        return failure(request, std::string("the compiler crashed (") + strsignal(WTERMSIG(status)) + ") on this source");
    return failure(request, "the compiler stopped without a result");
}

/* A program that registers a window class or makes a Direct3D object
   compiles shaders soon after: its server starts now, without a word if it
   cannot (the first compile then tries again and says why). */
void start_early()
{
    std::string why;
    if (g_isolation && g_server <= 0)
        start_server(false, &why);
}

[[maybe_unused]] const bool g_start_early_registered = (layer_set_start_hook(start_early), true);

}  // namespace

void set_compile_isolation(bool on) { g_isolation = on; }

int compile_server_process() { return g_server > 0 ? (int)g_server : 0; }

HlslCompileResult compile_hlsl_isolated(const HlslCompileRequest &request, int cpu_seconds)
{
    if (!g_isolation || request.include)
        return compile_hlsl(request);
    return ask_server(request, encode_compile_request(request, cpu_seconds), cpu_seconds);
}
