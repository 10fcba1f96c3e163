/* The compile server's loop, and the caller's side with the early start. It is
   kept because a fork of a process that holds a GL driver costs more than a
   compile; between requests it keeps only glslang's tables and the order of
   the entry points asked for (compile_ahead.h). Its GL checker
   (gl_checker.h) holds the only GL context of the server's processes. */
#include "server/compile_server.h"

#include "server/change_watch.h"
#include "server/compile_ahead.h"
#include "server/compile_channel.h"
#include "draw_recipe.h"
#include "early_start.h"
#include "faults.h"
#include "hlsl_compile.h"
#include "source/hlsl_messages.h"
#include "source/hlsl_source.h"
#include "monotonic_clock.h"

#include <algorithm>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/* A change is compiled once the files have been quiet this long: an editor
   may save in several writes, and a reload may follow at once. */
const int kQuietMs = 5;

bool g_isolation = true;
/* In a server: whether it was forked at the program's start, before the
   program loaded a GL driver. One forked later inherits the program's GL
   state, where libepoxy finds no current context for a function it has not
   looked up before: its GL checker links as before, but draws nothing. */
bool g_forked_clean = false;
pid_t g_server = -1;
int g_socket = -1;  // the caller's end

enum Wake { kRequest, kQuietAfterChange, kGone };

/* Waits for the caller's next request; meanwhile a change of a followed file
   sets *change_waits, and kQuietAfterChange comes once no other event has
   come for kQuietMs. A request comes first, whatever has changed. */
Wake wait_for_request(int fd, ChangeWatch *watch, bool *change_waits)
{
    for (;;) {
        struct pollfd waits[2] = {{fd, POLLIN, 0}, {watch->descriptor(), POLLIN, 0}};
        int ready = poll(waits, watch->descriptor() >= 0 ? 2 : 1, *change_waits ? kQuietMs : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return kGone;
        if (ready == 0) {
            *change_waits = false;
            return kQuietAfterChange;
        }
        if (waits[0].revents)
            return kRequest;
        if ((waits[1].revents & POLLIN) && watch->changed())
            *change_waits = true;
    }
}

/* Compiles the read's entry points again, as the caller will ask for them,
   each with its draw recipe, so that the GL checker draws each new program
   as the caller will. All of them in the helper, one after the other: a
   saved text that crashes the compiler or runs out of time then ends only
   the helper, and the caller's next compile meets it as it always has. A
   request that comes meanwhile ends this at once: it is served as it would
   have been, with what has been compiled so far, and without waiting for or
   repeating the rest. */
void compile_again(int fd, const EntryReads &reads, const DrawRecipes &recipes, int cpu_seconds, AheadHelper *helper,
                   ChangedRead *changed)
{
    changed->clear();
    helper->drop();
    for (const std::string &entry : entries_to_compile_again(reads)) {
        HlslCompileRequest request = reads.settings;
        request.entry = entry;
        request.draw_recipe = recipes.of(request);
        helper->keep();
        helper->start(request, cpu_seconds);
        if (!helper->answers_before(fd)) {
            helper->drop();
            helper->keep();
            return;
        }
        HlslCompileResult result;
        std::vector<SourceRead> read;
        if (!helper->answer(request, &result, &read))
            return;
        changed->add(request, result, read);
        // The caller stops reading the file at a failure.
        if (!result.ok)
            return;
    }
}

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
    // First, so that the GL checker starts its driver while the tables are built.
    LimitedCompile limit;
    limit.keep();
    // Inherited from the caller unless this server was started early.
    prepare_hlsl_compiler();
    limit_address_space();

    EntryReads reads;
    AheadHelper helper;
    helper.keep();
    ChangeWatch watch;
    HlslCompileRequest watched;  // the settings of the read the watch follows
    ChangedRead changed;
    DrawRecipes recipes;
    bool change_waits = false;  // a followed file changed since the last request
    HlslCompileRequest request;
    int cpu_seconds = 0;  // of the last compile asked for
    for (;;) {
        switch (wait_for_request(fd, &watch, &change_waits)) {
        case kGone: _exit(0);
        case kQuietAfterChange:
            compile_again(fd, reads, recipes, cpu_seconds, &helper, &changed);
            helper.keep();
            limit.keep();
            continue;
        case kRequest: break;
        }
        int limit_asked = 0;
        if (!take_request(fd, &request, &limit_asked))
            break;
        if (request.note) {
            if (g_forked_clean)
                recipes.note(request);
            continue;
        }
        cpu_seconds = limit_asked;
        // What was written before this request, the caller reads now itself.
        watch.changed();
        change_waits = false;
        HlslCompileResult result;
        std::vector<SourceRead> read;
        bool answered = changed.answer(request, &result, &read) || helper.answer(request, &result, &read);
        HlslCompileRequest ahead;
        if (note_and_choose_ahead(&reads, request, &ahead) && !changed.answer(ahead))
            helper.start(ahead, cpu_seconds);
        if (!answered)
            result = limit.compile(request, cpu_seconds, &read);
        // After a failure the caller stops reading the file.
        if (!result.ok)
            helper.drop();
        if (!send_answer(fd, encode_compile_result(result)))
            _exit(1);
        if (request.prefix < 0) {
            if (!same_settings(watched, reads.settings)) {
                watch.forget();
                watched = reads.settings;
            }
            watch.follow(read);
        }
        helper.keep();
        limit.keep();
    }
    // _exit: the caller's atexit handlers and stdio buffers (the GL driver,
    // SDL, unflushed output) belong to the caller alone.
    _exit(0);
}

/* false, with the reason in `why`, when no server could be started.
   `tables_here`: build glslang's tables in this process first, so that this
   server and every later one inherit them. */
bool start_server(bool tables_here, std::string *why)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        *why = std::string("socketpair: ") + strerror(errno);
        return false;
    }
    if (tables_here)
        prepare_hlsl_compiler();
    g_forked_clean = !tables_here;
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
    int status = end_child(g_server, g_socket, kill_it);
    g_socket = -1;
    g_server = -1;
    return status;
}

/* Whether the server still runs. One that has ended since the last compile
   (killed from outside) is forgotten here, before a request is sent: a child
   it forked just before it ended may still hold its end of the socket for a
   moment, and a request sent then would meet its end as a crash of the compile. */
bool server_running()
{
    if (g_server <= 0)
        return false;
    int status = 0;
    if (waitpid(g_server, &status, WNOHANG) == 0)
        return true;
    close(g_socket);
    g_socket = -1;
    g_server = -1;
    return false;
}

HlslCompileResult failure(const HlslCompileRequest &request, const std::string &text)
{
    HlslCompileResult result;
    result.messages = diagnostic_line(request.file, 1, 1, "error", text);
    return result;
}

HlslCompileResult ask_server(const HlslCompileRequest &request, int cpu_seconds, int *crash);

/* The failure for a compile that crashed on signal `signal`: at the first
   declaration of main.fx whose addition to the ones before it crashes the
   compile, found by compiling prefixes of whole declarations in the server,
   a bisection of some log2(declarations) compiles under the same limits.
   A prefix the limits stop counts as one that does not crash. */
HlslCompileResult crashed(const HlslCompileRequest &request, int cpu_seconds, int signal)
{
    std::string what = std::string("the compiler crashed (") + strsignal(signal) + ") on ";
    std::string text, error;
    if (request.prefix >= 0 || !read_text_file(request.file, &text, &error))
        return failure(request, what + "this source");
    std::vector<size_t> ends = declaration_ends(text);
    // A prefix of `compiles` declarations compiles (none: assumed), of `crashes` crashes.
    size_t compiles = 0, crashes = ends.size();
    while (crashes - compiles > 1) {
        size_t middle = compiles + (crashes - compiles) / 2;
        HlslCompileRequest prefix = request;
        prefix.prefix = (long long)ends[middle - 1];
        int crash = 0;
        ask_server(prefix, cpu_seconds, &crash);
        (crash != 0 ? crashes : compiles) = middle;
    }
    size_t start = crashes >= 2 ? ends[crashes - 2] : 0;
    HlslScanner scan(text, start);
    HlslToken token = {HlslTokenKind::Punctuation, start, start, false};
    while (scan.next(&token) && token.kind == HlslTokenKind::Comment) {
    }
    int line = 1, column = 1;
    SourceLines(text).position(std::min(token.begin, text.size()), &line, &column);
    HlslCompileResult result;
    result.messages = diagnostic_line(request.file, line, column, "error", what + "this declaration");
    return result;
}

/* One request to the server, started first if none runs: its answer, or the
   failure to report when none came. `crash`, when given, receives the
   signal a crash ended the server with, and the crash is not located. */
HlslCompileResult ask_server(const HlslCompileRequest &request, int cpu_seconds, int *crash = nullptr)
{
    bool sent = server_running() && send_request(g_socket, request, cpu_seconds);
    if (!sent) {
        // Never started, or gone since the last compile (killed from outside).
        if (g_server > 0)
            stop_server(true);
        /* No fallback to a compile in this process: it would run without the
           crash and time limits, and a crash there would end the viewer. */
        std::string why;
        if (!start_server(true, &why))
            return failure(request, "the compile server could not be started (" + why + ")");
        if (!send_request(g_socket, request, cpu_seconds)) {
            stop_server(true);
            return failure(request, "the compile server did not take the request");
        }
    }

    // For a server that waits instead: both stages of its compile.
    long long deadline = monotonic_ms() + 2 * kWaitingServerMs * cpu_seconds;
    std::string answer;
    bool late = false;
    bool answered = receive_answer(g_socket, &answer, deadline, &late);
    HlslCompileResult result;
    if (answered && decode_compile_result(answer, &result))
        return result;

    int status = stop_server(late || answered);
    std::string why = stopped_because(status, late, cpu_seconds);
    if (!why.empty())
        return failure(request, "the compile " + why + " and was stopped");
    if (WIFSIGNALED(status) && crash)
        *crash = WTERMSIG(status);
    if (WIFSIGNALED(status))
        return crash ? failure(request, "the compiler crashed") : crashed(request, cpu_seconds, WTERMSIG(status));
    return failure(request, "the compiler stopped without a result");
}

/* A program that registers a window class or makes a Direct3D object
   compiles shaders soon after: its server starts now, before the program
   loads its GL driver (see g_forked_clean), without a word if it
   cannot (the first compile then tries again and says why). */
void start_early()
{
    std::string why;
    if (g_isolation && g_server <= 0)
        start_server(false, &why);
}

[[maybe_unused]] const bool g_start_early_registered = (layer_set_start_hook(start_early), true);

/* The code of the last few compiles, by draw_recipe_key, with the request
   that gave it: the first draw of a program names its code by the key. */
struct GivenCode {
    size_t key;
    HlslCompileRequest request;
};
std::vector<GivenCode> g_given;
const size_t kGivenKept = 8;

void remember_code(const HlslCompileRequest &request, const HlslCompileResult &result)
{
    if (!result.ok || request.prefix >= 0)
        return;
    if (g_given.size() >= kGivenKept)
        g_given.erase(g_given.begin());
    g_given.push_back({draw_recipe_key(result.code.glsl), request});
}

/* Tells the server how a program it compiled was first drawn, so that it
   draws the next version of the same entry point so ahead of the caller. No
   answer comes: a server busy compiling reads it when it is done. */
void note_first_draw(size_t key, const DrawRecipe &recipe)
{
    for (auto given = g_given.rbegin(); given != g_given.rend(); ++given) {
        if (given->key != key)
            continue;
        HlslCompileRequest note = given->request;
        note.note = true;
        note.draw_recipe = encode_draw_recipe(recipe);
        g_given.erase(std::next(given).base());
        if (g_server > 0)
            send_request(g_socket, note, 0);
        return;
    }
}

[[maybe_unused]] const bool g_first_draw_registered = (layer_set_first_draw_hook(note_first_draw), true);

}  // namespace

void set_compile_isolation(bool on) { g_isolation = on; }

int compile_server_process() { return g_server > 0 ? (int)g_server : 0; }

HlslCompileResult compile_hlsl_isolated(const HlslCompileRequest &request, int cpu_seconds)
{
    if (!g_isolation || request.include)
        return compile_hlsl(request);
    HlslCompileResult result = ask_server(request, cpu_seconds);
    remember_code(request, result);
    return result;
}
