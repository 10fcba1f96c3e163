/* Half-written text the platform's compiler refuses with "unexpected end of
   file", found before glslang reads it (its parser takes some of them, and
   dereferences null on others): a comment, a string or a bracket left open
   at the end of the file, or a declaration the file stops in; and the
   shapes of the entry point and of statements glslang crashes on that the
   platform refuses at their token. */
#ifndef LAYER_FILE_END_CHECKS_H
#define LAYER_FILE_END_CHECKS_H

#include "source/hlsl_code.h"
#include "source/hlsl_core.h"

#include <string>
#include <vector>

/* The first refusal in `file`, whose text is `code.text` and whose code
   without the branches the text shows left out is `active`; false when
   there is one. */
bool check_file_end(const std::string &file, const HlslCode &code, const HlslCode &active,
                    std::vector<HlslDiagnostic> *errors);

/* A parameter of the entry point `entry` without a name, and a `case` or
   `default` label outside a switch; false when there is one. */
bool check_parser_shapes(const std::string &file, const std::string &entry, const HlslCode &active,
                         std::vector<HlslDiagnostic> *errors);

#endif
