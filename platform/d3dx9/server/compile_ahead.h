/* Compiling ahead: which entry point a caller will ask for next, from the
   order of its last read of the same file, and the server's helper process,
   which compiles that one while the server compiles the one asked for. */
#ifndef LAYER_COMPILE_AHEAD_H
#define LAYER_COMPILE_AHEAD_H

#include "server/compile_protocol.h"

#include <sys/types.h>

/* A caller reads a file by asking for its entry points one after the other
   (the viewer: "ps_main", then "ps_main_f"). These are the entry points of
   its current read and of the read before, of the same file and settings. */
struct EntryReads {
    HlslCompileRequest settings;  // of the current read
    std::vector<std::string> current;
    std::vector<std::string> last;
};

/* The same file (or prefix of it), profile, flags and defines: the settings
   of one read of a file, whatever the entry point. */
bool same_settings(const HlslCompileRequest &a, const HlslCompileRequest &b);

/* Every file as it was read then, and absent where it was absent. */
bool sources_unchanged(const std::vector<SourceRead> &read);

/* Notes `request` in `reads` (a repeated entry point or another file, profile,
   flags or defines starts a new read) and gives what to compile ahead: the
   entry point that followed `request`'s in the last read, unless it has been
   asked for in this one. false when there is none. */
bool note_and_choose_ahead(EntryReads *reads, const HlslCompileRequest &request, HlslCompileRequest *ahead);

/* The helper: a child of the server that compiles ahead, each request under
   its own time limit, and answers with the result and the files it read. Its
   crash or stop loses only what it was compiling; it ends with the server.
   One compile ahead runs at a time, and the next request ends it, used or
   not. The helper is kept, as the server is, rather than forked for each. */
class AheadHelper {
public:
    /* Forks a helper if there is none: between requests, so that the fork
       costs the caller nothing. */
    void keep();

    /* Hands `request` to the helper, in this process's working directory;
       nothing happens when there is no helper. */
    void start(const HlslCompileRequest &request, int cpu_seconds);

    /* The result compiled ahead, if it answers `request` as a compile now
       would, that is if every file the helper read reads the same; waits for
       the helper to finish it. `read`, when given, receives those files. */
    bool answer(const HlslCompileRequest &request, HlslCompileResult *result, std::vector<SourceRead> *read = nullptr);

    /* Waits until the helper has answered, or `fd` has something to read:
       true for the answer (or when nothing is pending). */
    bool answers_before(int fd) const;

    /* Ends what the helper compiles, and the helper with it. */
    void drop();

private:
    void end();

    pid_t helper_ = -1;
    int socket_ = -1;
    bool pending_ = false;  // the helper compiles ahead_
    HlslCompileRequest ahead_;
};

/* The entry points of a read compiled again after its files changed, before
   anyone asked: each result with the files it read. */
class ChangedRead {
public:
    void clear() { compiled_.clear(); }
    void add(const HlslCompileRequest &request, const HlslCompileResult &result, const std::vector<SourceRead> &read);
    /* A result, if one answers `request` as a compile now would. */
    bool answer(const HlslCompileRequest &request, HlslCompileResult *result = nullptr,
                std::vector<SourceRead> *read = nullptr) const;

private:
    struct Compiled {
        HlslCompileRequest request;
        HlslCompileResult result;
        std::vector<SourceRead> read;
    };
    std::vector<Compiled> compiled_;
};

/* How the code of each entry point of the read was first drawn, as the caller
   noted it (HlslCompileRequest::note), the newest few. */
class DrawRecipes {
public:
    void note(const HlslCompileRequest &note);
    /* The recipe for `request`'s entry point; empty when none was noted. */
    std::string of(const HlslCompileRequest &request) const;

private:
    std::vector<HlslCompileRequest> notes_;
};

/* The entry points to compile again when a file of the read changes: those
   of the current read, then any others of the read before, in their order. */
std::vector<std::string> entries_to_compile_again(const EntryReads &reads);

#endif
