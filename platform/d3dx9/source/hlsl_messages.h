/* Compiler diagnostics in the form shader authors know,
   "FILE(LINE,COL): error: TEXT": made from glslang's info logs, or from the
   errors the translation's own stages find on glslang's tree. */
#ifndef LAYER_HLSL_MESSAGES_H
#define LAYER_HLSL_MESSAGES_H

#include "source/hlsl_core.h"

#include <string>

namespace glslang {
struct TSourceLoc;
}

/* An error in the form "'NAME' : TEXT", at a place in a file or in glslang's tree. */
HlslDiagnostic error_at(const std::string &file, int line, int column, const std::string &name,
                        const std::string &text);
HlslDiagnostic error_at(const glslang::TSourceLoc &loc, const std::string &name, const std::string &text);

/* One diagnostic line, with its line break. */
std::string diagnostic_line(const std::string &file, int line, int column, const char *kind, const std::string &text);

/* glslang's info log as diagnostic lines. Columns come from glslang where it
   gives one, else from the quoted token on the named line; `fallback_file`
   names messages without a location. */
std::string convert_glslang_log(const std::string &log, const SourceFiles &files, const std::string &fallback_file);

/* The first place `word` stands as a word of code (not in a comment or a
   literal): the main file first, then the included ones. For declarations
   glslang gives no location for. */
bool locate_word(const SourceFiles &files, const std::string &main_file, const std::string &word, std::string *file,
                 int *line, int *column);

#endif
