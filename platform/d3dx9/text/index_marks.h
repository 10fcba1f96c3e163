/* Constant indices out of range that glslang refuses while parsing, before
   anything can tell whether the code that holds them runs: each is replaced
   in the text by a variable of the preamble, so that the parse goes on, and
   the tree then decides (dead_indices.h). */
#ifndef LAYER_INDEX_MARKS_H
#define LAYER_INDEX_MARKS_H

#include "source/hlsl_core.h"
#include "source/text_tokens.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

/* The variable an index is replaced by; one character, so that it fits in
   the shortest index, `v[5]`. */
extern const char kIndexMarkName[];
/* Its declaration, for the preamble of a parse with marks. */
extern const char kIndexMarkDeclaration[];

/* One index replaced: the text between its brackets. */
struct IndexMark {
    std::string file;
    size_t open = 0;   // the '[' in the file's text
    size_t close = 0;  // its ']'
    int line = 0;      // the '[', where a refusal stands
    int column = 0;
    std::string text;  // glslang's message, "'[' :  array index out of range '100'"
};

struct IndexMarks {
    std::vector<IndexMark> marks;
    /* The last mark's index reads as the number glslang names; when it does
       not, the next parse must show another index for it to stay. */
    bool trusted = false;
    HlslDiagnostic last_error;
    std::set<std::pair<std::string, size_t>> tried;  // brackets that were not the one refused
    int parses = 0;
};

/* From a failed parse's converted log: marks the index its first error
   refuses as out of range, or takes back an untrusted mark the log shows
   was not it and marks another. False when the first error is of another
   kind, no bracket on its line is left to try, or too many parses were
   made: the first parse's messages then stand. */
bool mark_out_of_range_index(const std::string &log, const SourceFiles &files, IndexMarks *marks);

/* The marks of `file` written into `code`, the file's text before the text
   passes that follow the effect syntax's blanking. */
void apply_index_marks(const IndexMarks &marks, const std::string &file, TextTokens *code);

#endif
