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
       the helper to finish it. */
    bool answer(const HlslCompileRequest &request, HlslCompileResult *result);

    /* Ends what the helper compiles, and the helper with it. */
    void drop();

private:
    void end();

    pid_t helper_ = -1;
    int socket_ = -1;
    bool pending_ = false;  // the helper compiles ahead_
    HlslCompileRequest ahead_;
};

#endif
