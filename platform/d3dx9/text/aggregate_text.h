/* The text pass that lays aggregates out component by component where the
   platform's compiler does and glslang matches whole members: brace lists
   of structs and arrays, and casts between aggregates. */
#ifndef LAYER_AGGREGATE_TEXT_H
#define LAYER_AGGREGATE_TEXT_H

#include "source/generated_names.h"
#include "source/hlsl_core.h"
#include "source/text_tokens.h"

/* Each brace list and cast whose values' sizes the text shows becomes a
   macro whose body groups those values as glslang matches them, defined on
   lines put before the line it stands on, with a #line after them, so that
   the lines and columns of the text stay. The tokens are stale after it.
   False, with the refusal in `errors`, for a cast the platform refuses or
   a struct that nests too deep to lay out. */
bool lay_out_aggregates(TextTokens *code, GeneratedNames *names, const std::string &file,
                        std::vector<HlslDiagnostic> *errors);

/* The start of the line token `token` stands on, when no comment runs over
   it (lines put there would fall into the comment). */
bool code_line_start(const HlslCode &code, size_t token, size_t *start);

/* Each array of arrays, which GLSL 330 has not, declared where the text
   shows all its uses (a function's local, or a static of main.fx without
   #include), becomes one array, `c[2][3]` `c[6]`, and each use `c[i][j]`
   the element `c[((i)*3+(j))]`, through a macro put before its line as
   above. An array with a use not indexed in full, or one that cannot be
   rewritten, is left as it is, and refused later. */
void flatten_nested_arrays(TextTokens *code, GeneratedNames *names, bool main_file);

#endif
