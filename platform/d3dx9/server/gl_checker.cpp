/* The GL checker's process and the compiling process's side of it (see the
   header). */
#include "server/gl_checker.h"

#include "gl_check.h"
#include "monotonic_clock.h"
#include "server/compile_channel.h"
#include "source/hlsl_messages.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void serve_checks(int fd)
{
    prctl(PR_SET_NAME, "viewer-gl-check", 0, 0, 0);
    // llvmpipe's drawing threads are of no use to a context that only links.
    setenv("LP_NUM_THREADS", "0", 1);
    // The driver's own address space is not the compile's: the limit counts
    // from what the process holds once its context is made.
    struct rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_AS, &limit);
    std::string why;
    bool context = gl_check_context(&why);
    limit_address_space();
    CpuTimer timer;
    // Ready, with a context or without one.
    if (!send_answer(fd, encode_gl_verdict(context ? kGlLinks : kGlUnchecked, why)))
        _exit(1);
    std::string body;
    bool late = false;
    while (receive_answer(fd, &body, -1, &late)) {
        ShaderCode code;
        int cpu_seconds = 0;
        std::string recipe_bytes;
        if (!decode_gl_check(body, &code, &cpu_seconds, &recipe_bytes))
            _exit(1);
        std::string log;
        GlVerdict verdict = kGlUnchecked;
        unsigned program = 0;
        if (context) {
            timer.start(cpu_seconds);
            program = gl_check_program(code, &log);
            timer.stop();
            verdict = program ? kGlLinks : kGlRefuses;
        }
        if (!send_answer(fd, encode_gl_verdict(verdict, log)))
            _exit(1);
        DrawRecipe recipe;
        if (program && !recipe_bytes.empty()) {
            bool drawn = false;
            if (decode_draw_recipe(recipe_bytes, &recipe)) {
                timer.start(cpu_seconds);
                drawn = gl_draw_program(program, code, recipe);
                timer.stop();
            }
            if (!send_answer(fd, encode_gl_verdict(drawn ? kGlLinks : kGlRefuses, "")))
                _exit(1);
        }
        gl_release_program(program);
    }
    _exit(0);
}

/* The place of the entry point's name in the texts read, else the file's start. */
std::string error_at_entry(const HlslCompileRequest &request, const std::vector<SourceRead> &read,
                           const std::string &text)
{
    SourceFiles files;
    for (const SourceRead &file : read)
        if (file.found)
            files[file.name] = file.text;
    std::string file = request.file;
    int line = 1, column = 1;
    locate_word(files, request.file, request.entry, &file, &line, &column);
    return diagnostic_line(file, line, column, "error", "'" + request.entry + "' : " + text);
}

/* GL's log to one line: its first, which names the fault. */
std::string first_line(const std::string &log)
{
    std::string line = log.substr(0, log.find('\n'));
    return line.empty() ? log : line;
}

}  // namespace

void GlChecker::keep()
{
    // Ended between requests (killed from outside): its result is not lost, a new one starts.
    int status = 0;
    if (checker_ > 0 && waitpid(checker_, &status, WNOHANG) == checker_) {
        close(socket_);
        forget();
    }
    if (checker_ < 0)
        checker_ = start_child(serve_checks, &socket_);
}

void GlChecker::check(const HlslCompileRequest &request, const std::vector<SourceRead> &read, int cpu_seconds,
                      HlslCompileResult *result)
{
    if (!result->ok)
        return;
    int status = 0;
    bool late = false;
    // A checker that waits instead of computing, its start included, is
    // stopped on the clock (see compile_server.h).
    long long deadline = monotonic_ms() + kWaitingServerMs * cpu_seconds;
    finish_draw(deadline);
    for (int attempt = 0; attempt < 2; attempt++) {
        keep();
        if (checker_ < 0)
            return;
        if (!ready(deadline, &late)) {
            if (!late)
                return;
            status = end(true);
            break;
        }
        std::string body;
        if (send_answer(socket_, encode_gl_check(result->code, cpu_seconds, request.draw_recipe)) &&
            receive_answer(socket_, &body, deadline, &late)) {
            GlVerdict verdict = kGlUnchecked;
            std::string log;
            bool decoded = decode_gl_verdict(body, &verdict, &log);
            drawing_ = decoded && verdict == kGlLinks && !request.draw_recipe.empty();
            if (!decoded || verdict != kGlRefuses)
                return;
            *result = HlslCompileResult();
            result->messages = error_at_entry(request, read, "the GL driver refuses its program: " + first_line(log));
            return;
        }
        status = end(late);
        // Killed from outside, not by a limit (the out-of-memory killer, a
        // user, or just before this request): a new checker tries once more.
        if (late || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            break;
    }
    std::string why = stopped_because(status, late, cpu_seconds);
    std::string text = !why.empty() ? "the GL compile of its program " + why + " and was stopped"
                       : WIFSIGNALED(status)
                           ? std::string("the GL driver crashed (") + strsignal(WTERMSIG(status)) + ") on its program"
                           : "the GL checker stopped without a verdict";
    *result = HlslCompileResult();
    result->messages = error_at_entry(request, read, text);
}

void GlChecker::finish_draw(long long deadline_ms)
{
    if (!drawing_)
        return;
    drawing_ = false;
    // The draw is the driver's work alone: one that fails or runs out of time
    // costs this checker, never a compile's result.
    std::string body;
    bool late = false;
    if (!receive_answer(socket_, &body, deadline_ms, &late))
        end(true);
}

bool GlChecker::ready(long long deadline_ms, bool *late)
{
    if (started_)
        return context_;
    std::string body, why;
    GlVerdict verdict = kGlUnchecked;
    if (!receive_answer(socket_, &body, deadline_ms, late) || !decode_gl_verdict(body, &verdict, &why)) {
        // A driver that ends before it has started leaves the programs
        // unchecked rather than refusing every one; the next request tries a
        // new checker. One that is still starting at the deadline refuses.
        if (!*late)
            end(true);
        return false;
    }
    started_ = true;
    context_ = verdict == kGlLinks;
    return context_;
}

int GlChecker::end(bool kill_it)
{
    int status = end_child(checker_, socket_, kill_it);
    forget();
    return status;
}

void GlChecker::forget()
{
    checker_ = -1;
    socket_ = -1;
    started_ = false;
    context_ = false;
    drawing_ = false;
}
