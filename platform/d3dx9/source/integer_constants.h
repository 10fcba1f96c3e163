/* Integer constant expressions written with literals only (`3000000000 +
   3000000000`, `(2 - 5) * 4u`), read from a text's tokens and folded both as
   glslang folds them and as the platform's compiler does. An unsuffixed
   literal is a 32-bit int (3000000000 is -1294967296) and a u-suffixed one a
   uint; uint arithmetic wraps modulo 2^32 on both. Int arithmetic wraps in
   glslang, while the platform's compiler folds it without wrapping and
   clamps the result to the int range: 3000000000 + 3000000000 is
   -2589934592 there, so -2147483648. */
#ifndef LAYER_INTEGER_CONSTANTS_H
#define LAYER_INTEGER_CONSTANTS_H

#include "source/hlsl_code.h"

#include <stdint.h>
#include <string>

struct IntegerConstant {
    size_t last = 0;           // the expression's last token
    int precedence = 0;        // of its outermost operator: 1 + -, 2 * / %, 3 unary, 4 a literal or ( )
    int operations = 0;        // operators in it
    bool is_uint = false;      // its type
    uint32_t glslang = 0;      // the bits glslang folds it to
    long double exact = 0;     // the int value folded without wrapping, clamped only at the end
    long double stepwise = 0;  // the int value clamped after each operation
    bool past_range = false;   // an int operation left the int range: glslang's value is not the platform's
    bool mixed = false;        // an int and a uint met in an operation
    bool zero_divisor = false;
};

/* The longest integer constant expression starting at token `first`; false
   where none starts there. */
bool read_integer_constant(const HlslCode &code, size_t first, IntegerConstant *constant);

/* The platform's int value of `constant`, an int expression; false where the
   layer does not know it: a uint met an int that left the range, a division
   by zero past the range, or a value that depends on where the clamp falls. */
bool platform_int_value(const IntegerConstant &constant, int32_t *value);

/* The text of tokens [first, last], each run of spaces and line breaks
   one space, for messages. */
std::string integer_constant_text(const HlslCode &code, size_t first, size_t last);

/* Whether token i is an integer literal (`12`, `0x1F`, `017`, `3000000000u`):
   not a part of a float literal; its value and suffix in `value` and
   `suffixed`. */
bool integer_literal_token(const HlslCode &code, size_t i, uint64_t *value, bool *suffixed);

#endif
