/* The choice of the entry point to compile ahead, and the helper process that
   compiles it (see the header). */
#include "server/compile_ahead.h"

#include "server/compile_channel.h"
#include "source/hlsl_source.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Further entry points of a read are still compiled, but not remembered for choosing ahead.
const size_t kMaxEntries = 16;
const size_t kMaxNotes = 16;

bool contains(const std::vector<std::string> &entries, const std::string &entry)
{
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

bool same_entry(const HlslCompileRequest &a, const HlslCompileRequest &b)
{
    return a.entry == b.entry && same_settings(a, b);
}

// Runs in the forked child until the server closes its end of the socket. _exit skips the exit
// handlers and stdio buffers inherited from the server.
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

bool same_settings(const HlslCompileRequest &a, const HlslCompileRequest &b)
{
    return a.file == b.file && a.profile == b.profile && a.flags == b.flags && a.defines == b.defines &&
           a.prefix == b.prefix;
}

bool sources_unchanged(const std::vector<SourceRead> &read)
{
    for (const SourceRead &then : read) {
        // Texts are compared, not times, so a file saved again unchanged keeps its results valid.
        std::string text, error;
        bool found = read_text_file(then.name, &text, &error);
        if (found != then.found || (found && text != then.text))
            return false;
    }
    return true;
}

bool note_and_choose_ahead(EntryReads *reads, const HlslCompileRequest &request, HlslCompileRequest *ahead)
{
    // An empty `current` means no request has come yet, so `settings` holds nothing to compare.
    bool same_file = !reads->current.empty() && same_settings(request, reads->settings);
    if (!same_file || contains(reads->current, request.entry)) {
        // After ps_main, ps_main_f, a second ps_main moves both names to `last` and starts
        // `current` afresh; ps_main_f is then chosen ahead. Under other settings the old order
        // says nothing, so `last` is emptied.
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

// An answer does not say which request it belongs to, and ahead_ remembers one only, so a pending
// compile must be answered or dropped before the next start.
void AheadHelper::start(const HlslCompileRequest &request, int cpu_seconds)
{
    if (helper_ < 0)
        return;
    // A failed send means the helper is gone; end() reaps it, and the next keep() can fork
    // another.
    if (!send_request(socket_, request, cpu_seconds)) {
        end();
        return;
    }
    pending_ = true;
    ahead_ = request;
}

bool AheadHelper::answer(const HlslCompileRequest &request, HlslCompileResult *result, std::vector<SourceRead> *files)
{
    if (!pending_)
        return false;
    pending_ = false;
    std::string body;
    HlslCompileResult compiled;
    std::vector<SourceRead> read;
    bool late = false;
    // The request is compared first, so that nobody waits for an unwanted compile. The receive has
    // no deadline: a helper that passes its CPU limit dies, which closes the socket and fails the
    // receive.
    if (!same_settings(request, ahead_) || request.entry != ahead_.entry ||
        !receive_answer(socket_, &body, -1, &late) || !decode_compiled_ahead(body, &compiled, &read)) {
        // Still compiling what nobody wants, or gone: a new helper instead.
        end();
        return false;
    }
    // Only the result is stale here; the helper is idle again and is kept.
    if (!sources_unchanged(read))
        return false;
    *result = std::move(compiled);
    if (files)
        *files = std::move(read);
    return true;
}

bool AheadHelper::answers_before(int fd) const
{
    if (!pending_)
        return true;
    struct pollfd waits[2] = {{socket_, POLLIN, 0}, {fd, POLLIN, 0}};
    while (poll(waits, 2, -1) < 0 && errno == EINTR) {
    }
    // A hangup sets revents too, so a dead helper counts as having answered, and answer() then
    // fails without a long wait. If both are ready, the helper goes first.
    return waits[0].revents != 0 || waits[1].revents == 0;
}

void AheadHelper::drop()
{
    // An idle helper survives a drop, ready for the next start.
    if (pending_)
        end();
    pending_ = false;
}

void AheadHelper::end()
{
    if (helper_ < 0)
        return;
    // Killed, because a helper in the middle of a compile would not notice the closed socket until
    // it had finished.
    end_child(helper_, socket_, true);
    helper_ = -1;
    socket_ = -1;
    pending_ = false;
}

void ChangedRead::add(const HlslCompileRequest &request, const HlslCompileResult &result,
                      const std::vector<SourceRead> &read)
{
    compiled_.push_back({request, result, read});
}

bool ChangedRead::answer(const HlslCompileRequest &request, HlslCompileResult *result,
                         std::vector<SourceRead> *read) const
{
    for (const Compiled &compiled : compiled_) {
        // A stale result is passed over rather than ending the search, as a later one for the same
        // entry point may still hold.
        if (!same_entry(compiled.request, request) || !sources_unchanged(compiled.read))
            continue;
        if (result)
            *result = compiled.result;
        if (read)
            *read = compiled.read;
        return true;
    }
    return false;
}

void DrawRecipes::note(const HlslCompileRequest &note)
{
    auto same = [&note](const HlslCompileRequest &kept) { return same_entry(kept, note); };
    // Removing the older note first keeps one per entry point and puts the renewed one last, so
    // the front is the one noted longest ago.
    notes_.erase(std::remove_if(notes_.begin(), notes_.end(), same), notes_.end());
    if (notes_.size() >= kMaxNotes)
        notes_.erase(notes_.begin());
    notes_.push_back(note);
}

std::string DrawRecipes::of(const HlslCompileRequest &request) const
{
    for (const HlslCompileRequest &kept : notes_)
        if (same_entry(kept, request))
            return kept.draw_recipe;
    return std::string();
}

std::vector<std::string> entries_to_compile_again(const EntryReads &reads)
{
    // With `current` {b} and `last` {a, b, c} the order is b, a, c.
    std::vector<std::string> entries = reads.current;
    for (const std::string &entry : reads.last)
        if (!contains(entries, entry))
            entries.push_back(entry);
    return entries;
}
