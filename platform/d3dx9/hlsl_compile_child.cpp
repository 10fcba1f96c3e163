/* Running compile_hlsl in a compile server: one child process, forked on the
   first compile and kept, that takes requests over a socket pair and answers
   each with a result (both messages in compile_messages.h), each sent as its
   32-bit size and its body.

   A child per compile cost some 14 ms of fork (the page tables of a process
   that holds a GL driver) on top of an 8 ms compile; the server pays that once.
   It is forked again after it crashed or was stopped. Every compile parses the
   file afresh: nothing is kept between requests but glslang's built-in tables.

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
bool g_server_goes_on = false;  // its last answer said it compiles ahead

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

/* A caller reads a file by asking for its entry points one after the other
   (the viewer: "ps_main", then "ps_main_f"). While it creates the first one,
   the server compiles the entry point that followed it in the caller's last
   read of that file, and answers from that result if the request comes and
   every file it read is unchanged. One result is held, and dropped at the
   next request whether used or not. */
class Prefetch {
public:
    /* The held result, if it answers `request` as a compile now would. */
    bool answer(const HlslCompileRequest &request, HlslCompileResult *result)
    {
        bool usable = held_ && same_settings(request, prefetched_) && request.entry == prefetched_.entry &&
                      sources_unchanged(read_);
        if (usable)
            *result = std::move(result_);
        held_ = false;
        result_ = HlslCompileResult();
        read_.clear();
        return usable;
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

    void hold(const HlslCompileRequest &request, HlslCompileResult result, std::vector<SourceRead> read)
    {
        prefetched_ = request;
        result_ = std::move(result);
        read_ = std::move(read);
        held_ = true;
    }

private:
    static const size_t kMaxEntries = 16;
    HlslCompileRequest settings_;       // of the current read
    std::vector<std::string> current_;  // its entry points, in order
    std::vector<std::string> last_;     // those of the read before, of the same file and settings
    bool held_ = false;
    HlslCompileRequest prefetched_;
    HlslCompileResult result_;
    std::vector<SourceRead> read_;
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
    signal(SIGXCPU, SIG_DFL);
    // Processor time, not the clock: on a busy machine a good compile must not
    // be stopped. SIGXCPU's default action ends the server.
    struct sigevent expiry = {};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGXCPU;
    timer_t limit;
    if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &expiry, &limit) != 0)
        _exit(1);
    const struct itimerspec stop = {};
    // Inherited from the caller unless this server was started early.
    prepare_hlsl_compiler();

    Prefetch prefetch;
    uint32_t size = 0;
    int directory = -1;
    while (receive_request(fd, &size, &directory)) {
        std::string body(size, '\0');
        bool late = false;
        HlslCompileRequest request;
        int cpu_seconds = 0;
        if (!receive_all(fd, &body[0], size, -1, &late) || !decode_compile_request(body, &request, &cpu_seconds) ||
            directory < 0 || fchdir(directory) != 0)
            _exit(1);
        close(directory);
        const struct itimerspec start = {{0, 0}, {cpu_seconds, 0}};
        HlslCompileResult result;
        if (!prefetch.answer(request, &result)) {
            timer_settime(limit, 0, &start, nullptr);
            result = compile_hlsl(request);
            timer_settime(limit, 0, &stop, nullptr);
        }
        prefetch.note(request);
        HlslCompileRequest next;
        // After a failure the caller stops reading the file.
        result.goes_on = result.ok && prefetch.next(request, &next);
        std::string answer = encode_compile_result(result);
        uint32_t answer_size = (uint32_t)answer.size();
        if (!send_all(fd, &answer_size, sizeof answer_size) || !send_all(fd, answer.data(), answer.size()))
            _exit(1);
        if (result.goes_on) {
            std::vector<SourceRead> read;
            timer_settime(limit, 0, &start, nullptr);
            HlslCompileResult ahead = compile_hlsl(next, &read);
            timer_settime(limit, 0, &stop, nullptr);
            prefetch.hold(next, std::move(ahead), std::move(read));
        }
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

/* One request to the server, started first if none runs. false when no
   answer came; *result is then the failure to report. */
bool ask_server(const HlslCompileRequest &request, const std::string &body, int cpu_seconds, HlslCompileResult *result)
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
            *result = failure(request, "the compile server could not be started (" + why + ")");
            return false;
        }
        if (!send_request(g_socket, body)) {
            stop_server(true);
            *result = failure(request, "the compile server did not take the request");
            return false;
        }
    }

    long long deadline = now_ms() + 5000LL * cpu_seconds;  // for a server that waits instead
    uint32_t size = 0;
    std::string answer;
    bool late = false;
    bool answered = receive_all(g_socket, &size, sizeof size, deadline, &late);
    if (answered) {
        answer.resize(size);
        answered = receive_all(g_socket, &answer[0], answer.size(), deadline, &late);
    }
    if (answered && decode_compile_result(answer, result))
        return true;

    int status = stop_server(late || answered);
    char text[96];
    if (late || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
        snprintf(text, sizeof text, "the compile took longer than %d s and was stopped", cpu_seconds);
        *result = failure(request, text);
    } else if (WIFSIGNALED(status)) {
        *result =
            failure(request, std::string("the compiler crashed (") + strsignal(WTERMSIG(status)) + ") on this source");
    } else {
        *result = failure(request, "the compiler stopped without a result");
    }
    return false;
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
    std::string body = encode_compile_request(request, cpu_seconds);
    HlslCompileResult result;
    bool answered = ask_server(request, body, cpu_seconds, &result);
    /* A server that went on compiling ahead may have died of that compile,
       of a text the caller has since changed: a fresh server, which has
       compiled nothing ahead, says what this request gives. */
    if (!answered && g_server_goes_on)
        answered = ask_server(request, body, cpu_seconds, &result);
    g_server_goes_on = answered && result.goes_on;
    return result;
}
