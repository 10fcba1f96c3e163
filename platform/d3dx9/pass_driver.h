/* The driver of compile_passes.cpp's list: the passes that are no text
   passes run once on the unit, the text passes on each file glslang reads.
   In the test build (set_pass_checks) it also refuses a list out of the
   order its rows name, and checks after each text rewrite that every token
   the pass did not rewrite keeps its line and column. */
#ifndef LAYER_PASS_DRIVER_H
#define LAYER_PASS_DRIVER_H

#include "source/text_tokens.h"

#include <string>

struct CompileUnit;

/* Every pass of the list in order, the text passes through the parse; false
   with the unit's log and diagnostics saying why the compile failed. A pass
   that returns false stops the compile, and so do the diagnostics of the
   passes before, but between tree rewrites: those add their errors and the
   next one runs. */
bool run_compile_passes(CompileUnit &unit);

/* `given`: the text glslang reads for file `name`. unit.files[name] holds the
   file as it was read until its first call, where the text checks read it
   and the blanking rewrites it; each call then rewrites a copy of the
   blanked text. False when a check refused the file, with the refusal in
   the unit's diagnostics; only a file's first refusal, and the first file's,
   is given. */
bool text_for_glslang(CompileUnit &unit, const std::string &name, std::string *given);

/* On: the checks of the test build. Off when the process starts; a forked
   compile server keeps the state it was forked with. */
void set_pass_checks(bool on);

/* Empty when the text pass that turned `before` into `after`'s text (after
   its writes and insertions) kept every token it did not rewrite at its line
   and column, and ended each run of lines it inserted with a #line that
   numbers the next line as it was; else what it broke. */
std::string column_contract_break(const std::string &before, const TextTokens &after);

#endif
