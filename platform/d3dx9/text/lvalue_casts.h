/* Casts as l-values, `(int4)p = E;` and `f((int4)p)` with f's parameter out
   or inout: the platform's compiler writes p through the cast, so p keeps the
   value converted to the cast's type (an int is a float truncated, ps_3_0
   having no integers). glslang takes no cast as an l-value: the text pass
   gives it `p = E;` and `f(p)`, p where it was, and the tree rule converts
   what is written to p, reading the cast from the author's text. */
#ifndef LAYER_LVALUE_CASTS_H
#define LAYER_LVALUE_CASTS_H

#include "source/generated_names.h"
#include "source/hlsl_core.h"
#include "source/text_tokens.h"

#include <string>
#include <vector>

namespace glslang {
class TIntermediate;
}

/* Blanks the cast `(T)` of `(T)name = ` and of an argument `(T)name` at a
   parameter that a function of the text declares out or inout. */
void blank_lvalue_casts(TextTokens *code);

/* Converts the value written through such a cast: the assigned value, or
   the variable after the call (and, for an inout parameter, before it).
   `files` are the texts as the author wrote them. */
void apply_lvalue_casts(glslang::TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors,
                        GeneratedNames *names);

#endif
