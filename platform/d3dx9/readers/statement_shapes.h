/* The one reader of statement shapes for the passes that read them from the
   text: what a parenthesis holds (a statement's condition, a call's
   arguments, or a cast or grouping), and where a statement starts. A cast
   reader asks it, so that `if (b) x = y;` is a condition and a statement,
   not a cast of x. */
#ifndef LAYER_STATEMENT_SHAPES_H
#define LAYER_STATEMENT_SHAPES_H

#include "source/hlsl_code.h"

#include <string>

enum class ParenthesisShape {
    Condition,  // after if, while, for or switch: its condition or header
    Call,       // after any other name: a call's (a macro's, a constructor's) arguments
    Group,      // a cast or a grouping: after an operator, `return`, `else`, or nothing
};

/* The shape of the parenthesis at offset `open` of `text`. */
ParenthesisShape parenthesis_shape(const std::string &text, size_t open);

/* Whether token i starts a statement: the first token, or one after `;`,
   `{`, `}`, `else`, `do`, or the `)` closing an if's, a loop's or a
   switch's condition (`if (c) (int)k = 1;`). */
bool statement_start(const HlslCode &code, size_t i);

#endif
