/* Integer constant expressions of literals, folded as glslang and as the
   platform's compiler fold them. */
#include "source/integer_constants.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// Folds a run of tokens by recursive descent: sum reads terms, each term reads its factors through
// unary, and primary goes back to sum inside parentheses. Each subexpression carries three values
// side by side, glslang's 32 bits, the unclamped int and the int clamped at every step, and
// combine merges the flags of both operands. platform_int_value works on a constant that
// read_integer_constant has filled, and uses those flags to tell whether the values settle one
// answer.
const long double kIntMin = -2147483648.0L, kIntMax = 2147483647.0L;

long double clamped(long double value) { return value < kIntMin ? kIntMin : value > kIntMax ? kIntMax : value; }

bool in_range(long double value) { return value >= kIntMin && value <= kIntMax; }

struct Reader {
    const HlslCode &code;

    bool primary(size_t at, IntegerConstant *out)
    {
        uint64_t value = 0;
        bool suffixed = false;
        if (integer_literal_token(code, at, &value, &suffixed)) {
            *out = IntegerConstant();
            out->last = at;
            out->precedence = 4;
            out->is_uint = suffixed;
            out->glslang = (uint32_t)value;
            // An unsuffixed literal takes the sign of its 32 bits, so 4294967295 is held as -1
            // here while glslang keeps 0xFFFFFFFF.
            out->exact = out->stepwise =
                suffixed ? (long double)(uint32_t)value : (long double)(int32_t)(uint32_t)value;
            return true;
        }
        if (!code.is(at, "(") || !sum(at + 1, out) || !code.is(out->last + 1, ")"))
            return false;
        // The `)` becomes the last token, so chain looks for the next operator after it. The flags
        // and the operation count from inside the parentheses stay.
        out->last++;
        out->precedence = 4;
        return true;
    }

    bool unary(size_t at, IntegerConstant *out)
    {
        const bool minus = code.is(at, "-");
        if (!minus && !code.is(at, "+"))
            return primary(at, out);
        if (!unary(at + 1, out))
            return false;
        out->precedence = 3;
        out->operations++;
        if (minus) {
            // The bits are negated first because the uint case below copies them into the other
            // two values.
            out->glslang = 0u - out->glslang;
            if (!out->is_uint) {
                // `-2147483648` is a minus on a literal that already reads as -2147483648. The
                // exact value becomes 2147483648, past the range, stepwise is clamped to
                // 2147483647, and glslang's bits stay 0x80000000.
                out->past_range |= !in_range(-out->exact) || !in_range(-out->stepwise);
                out->exact = -out->exact;
                out->stepwise = clamped(-out->stepwise);
            } else {
                out->exact = out->stepwise = out->glslang;
            }
        }
        return true;
    }

    /* `left` op `right` into `left`. */
    void combine(char op, IntegerConstant *left, const IntegerConstant &right)
    {
        // The types must be compared before the next line merges them, or an int on the left of a
        // uint would already look like a uint.
        left->mixed |= left->is_uint != right.is_uint;
        left->is_uint |= right.is_uint;
        left->past_range |= right.past_range;
        left->mixed |= right.mixed;
        left->zero_divisor |= right.zero_divisor;
        left->operations += right.operations + 1;
        left->last = right.last;
        const uint32_t a = left->glslang, b = right.glslang;
        const bool divides = op == '/' || op == '%';
        if (divides && b == 0)
            left->zero_divisor = true;
        if (left->is_uint) {
            // glslang's uint folding, which the platform's wraps as well.
            switch (op) {
            case '+': left->glslang = a + b; break;
            case '-': left->glslang = a - b; break;
            case '*': left->glslang = a * b; break;
            case '/': left->glslang = b ? a / b : 0xFFFFFFFFu; break;
            default: left->glslang = b ? a % b : a; break;
            }
            left->exact = left->stepwise = left->glslang;
            return;
        }
        // 64 bits hold the sum, product or quotient of any two 32-bit ints. -2147483648 / -1 would
        // overflow in 32 bits; here it is 2147483648, which the cast below wraps to 0x80000000.
        const int64_t sa = (int32_t)a, sb = (int32_t)b;
        int64_t folded = 0;
        switch (op) {
        case '+': folded = sa + sb; break;
        case '-': folded = sa - sb; break;
        case '*': folded = sa * sb; break;
        case '/': folded = sb == 0 ? 0x7FFFFFFF : sa / sb; break;
        default: folded = sb == 0 ? sa : sa % sb; break;
        }
        left->glslang = (uint32_t)folded;
        const long double values[2] = {left->exact, left->stepwise}, divisors[2] = {right.exact, right.stepwise};
        long double results[2];
        // The same operation runs on the exact pair and on the stepwise pair. truncl and fmodl
        // round toward zero as the integer operators do: -7 / 2 gives -3 and -7 % 2 gives -1.
        for (int k = 0; k < 2; k++) {
            const long double x = values[k], y = divisors[k];
            switch (op) {
            case '+': results[k] = x + y; break;
            case '-': results[k] = x - y; break;
            case '*': results[k] = x * y; break;
            case '/': results[k] = y == 0 ? 0 : truncl(x / y); break;
            default: results[k] = y == 0 ? 0 : fmodl(x, y); break;
            }
        }
        left->past_range |= !in_range(results[0]) || !in_range(results[1]);
        left->exact = results[0];
        left->stepwise = clamped(results[1]);
    }

    /* Operands joined by the operators of one precedence, left to right; an
       operator with no operand after it ends the expression before it. */
    bool chain(size_t at, IntegerConstant *out, int level)
    {
        // Level 1 takes whole level 2 chains as operands, so `2 + 3 * 4` folds 3 * 4 first and
        // gives 14.
        if (!(level == 1 ? chain(at, out, 2) : unary(at, out)))
            return false;
        const char *ops = level == 1 ? "+-" : "*/%";
        for (;;) {
            const std::string_view next = code.at(out->last + 1);
            // The size is tested before the first character is read, which also keeps out an empty
            // word and longer operators.
            if (next.size() != 1 || !strchr(ops, next[0]))
                return true;
            // The right operand has its own object, so a failed read leaves `out` untouched: `5 +
            // x` ends as 5, with `last` on the 5.
            IntegerConstant right;
            if (!(level == 1 ? chain(out->last + 2, &right, 2) : unary(out->last + 2, &right)))
                return true;
            combine(next[0], out, right);
            out->precedence = level;
        }
    }

    bool sum(size_t at, IntegerConstant *out) { return chain(at, out, 1); }
};

}  // namespace

bool integer_literal_token(const HlslCode &code, size_t i, uint64_t *value, bool *suffixed)
{
    const std::string_view word = code.word_view(i);
    if (word.empty() || !isdigit((unsigned char)word[0]) || code.member(i) || code.is(i + 1, "."))
        return false;
    // The exponent of a float literal: `1.5e+3` is scanned as `1`, `.`, `5e`, `+`, `3`.
    const std::string_view before = i >= 2 ? code.word_view(i - 2) : std::string_view();
    if ((code.is(i - 1, "+") || code.is(i - 1, "-")) && !before.empty() && isdigit((unsigned char)before[0]) &&
        (before.back() == 'e' || before.back() == 'E'))
        return false;
    *suffixed = word.back() == 'u' || word.back() == 'U';
    // The suffix flag counts as 0 or 1 here, which drops exactly the one suffix letter.
    const std::string digits(word.substr(0, word.size() - *suffixed));
    char *end = nullptr;
    // strtoull sets errno on overflow but does not clear it, so an old error would refuse a good
    // literal.
    errno = 0;
    *value = strtoull(digits.c_str(), &end, 0);
    // Base 0 reads `017` as 15 and `0x1F` as 31. Letters left over, as in `2f`, and values from
    // 4294967296 up are refused, though `value` has been written by then.
    return errno == 0 && end && *end == '\0' && *value <= 0xFFFFFFFFull;
}

bool read_integer_constant(const HlslCode &code, size_t first, IntegerConstant *constant)
{
    return Reader{code}.sum(first, constant);
}

bool platform_int_value(const IntegerConstant &constant, int32_t *value)
{
    if (constant.is_uint)
        return false;
    // With no int operation past the range, glslang's bits are the answer, also for a zero
    // divisor: `5 / 0` gives 2147483647.
    if (!constant.past_range) {
        *value = (int32_t)constant.glslang;
        return true;
    }
    // `2147483647 + 1 - 1` is 2147483647 when clamped at the end but 2147483646 when clamped at
    // each step, so it gets no answer. 3000000000 + 3000000000 gives -2147483648 both ways and is
    // accepted.
    if (constant.mixed || constant.zero_divisor || clamped(constant.exact) != constant.stepwise)
        return false;
    *value = (int32_t)constant.stepwise;
    return true;
}

std::string integer_constant_text(const HlslCode &code, size_t first, size_t last)
{
    std::string s;
    // The test on `first` comes before the look at token i - 1, which does not exist when the
    // range starts at token 0.
    for (size_t i = first; i <= last; i++)
        s += (i > first && code.begin(i) > code.end(i - 1) ? " " : "") + std::string(code.at(i));
    return s;
}
