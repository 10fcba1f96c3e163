/* A macro defined again: the new body taken, with the platform's warning. */
#ifndef LAYER_MACRO_REDEFINITIONS_H
#define LAYER_MACRO_REDEFINITIONS_H

#include "source/hlsl_core.h"

#include <string>
#include <utility>
#include <vector>

struct TextTokens;

/* Where a file's macros may have been defined before it. */
struct MacroSources {
    const std::string &file;
    bool main;                 // main.fx: only the files it includes come before its later lines
    const SourceFiles *files;  // every file read so far
    const std::vector<std::pair<std::string, std::string>> &caller_defines;
};

/* Rule: a #define of a name already defined takes the new body; where the
   body differs and the file shows the first definition reached before it,
   the platform warns `'NAME' : macro redefinition` (X1519) at the name. Each
   #define of a name the file defined before, or that an included or earlier
   file or the caller may have defined, gets an #undef on a line before it
   (the file's lines and columns kept); the warnings are added to
   `warnings` as message lines. */
void undefine_redefined_macros(const MacroSources &sources, TextTokens *code, std::string *warnings);

#endif
