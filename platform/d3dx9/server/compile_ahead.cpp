/* The choice of the entry point to compile ahead, and the helper process that
   compiles it (see the header). */
#include "server/compile_ahead.h"

#include "server/compile_channel.h"
#include "source/hlsl_source.h"

#include <unistd.h>

#include <algorithm>

namespace {

const size_t kMaxEntries = 16;

/* The same file (or prefix of it), profile, flags and defines: the settings of one read of a
   file, whatever the entry point. */
bool same_settings(const HlslCompileRequest &a, const HlslCompileRequest &b)
{
    return a.file == b.file && a.profile == b.profile && a.flags == b.flags && a.defines == b.defines &&
           a.prefix == b.prefix;
}

bool contains(const std::vector<std::string> &entries, const std::string &entry)
{
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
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

[[noreturn]] void serve_ahead(int fd)
{
    LimitedCompile limit;
    limit.keep();
    HlslCompileRequest request;
    int cpu_seconds = 0;
    while (take_request(fd, &request, &cpu_seconds)) {
        std::vector<SourceRead> read;
        HlslCompileResult result = limit.compile(request, cpu_seconds, &read);
        if (!send_answer(fd, encode_compiled_ahead(result, read)))
            _exit(1);
    }
    _exit(0);
}

}  // namespace

bool note_and_choose_ahead(EntryReads *reads, const HlslCompileRequest &request, HlslCompileRequest *ahead)
{
    bool same_file = !reads->current.empty() && same_settings(request, reads->settings);
    if (!same_file || contains(reads->current, request.entry)) {
        reads->last = same_file ? std::move(reads->current) : std::vector<std::string>();
        reads->current.clear();
        reads->settings = request;
    }
    if (reads->current.size() < kMaxEntries)
        reads->current.push_back(request.entry);

    auto at = std::find(reads->last.begin(), reads->last.end(), request.entry);
    if (at == reads->last.end() || ++at == reads->last.end() || contains(reads->current, *at))
        return false;
    *ahead = request;
    ahead->entry = *at;
    return true;
}

void AheadHelper::keep()
{
    if (helper_ < 0)
        helper_ = start_child(serve_ahead, &socket_);
}

void AheadHelper::start(const HlslCompileRequest &request, int cpu_seconds)
{
    if (helper_ < 0)
        return;
    if (!send_request(socket_, request, cpu_seconds)) {
        end();
        return;
    }
    pending_ = true;
    ahead_ = request;
}

bool AheadHelper::answer(const HlslCompileRequest &request, HlslCompileResult *result)
{
    if (!pending_)
        return false;
    pending_ = false;
    std::string body;
    HlslCompileResult compiled;
    std::vector<SourceRead> read;
    bool late = false;
    if (!same_settings(request, ahead_) || request.entry != ahead_.entry ||
        !receive_answer(socket_, &body, -1, &late) || !decode_compiled_ahead(body, &compiled, &read)) {
        // Still compiling what nobody wants, or gone: a new helper instead.
        end();
        return false;
    }
    if (!sources_unchanged(read))
        return false;
    *result = std::move(compiled);
    return true;
}

void AheadHelper::drop()
{
    if (pending_)
        end();
    pending_ = false;
}

void AheadHelper::end()
{
    if (helper_ < 0)
        return;
    end_child(helper_, socket_, true);
    helper_ = -1;
    socket_ = -1;
    pending_ = false;
}
