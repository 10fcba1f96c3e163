/* Integer constant expressions folded the platform's way before glslang
   folds them its own. */
#include "text/integer_folding.h"

#include "source/integer_constants.h"

#include <string.h>

namespace {

bool is_operand_word(const HlslCode &code, size_t i)
{
    return code.kind(i) == HlslTokenKind::Word && !code.is(i, "return") && !code.is(i, "case");
}

/* The precedence of what stands before an expression at token `first`, as
   the precedences of IntegerConstant: 0 for a delimiter or an operator below
   + and -, -1 where no operand may start (after a name or a `.`). */
int left_precedence(const HlslCode &code, size_t first)
{
    if (first == 0)
        return 0;
    const size_t before = first - 1;
    if (code.is(before, "return") || code.is(before, "case"))
        return 0;
    if (code.kind(before) != HlslTokenKind::Punctuation)
        return -1;
    const char c = code.at(before)[0];
    if (strchr("(,=[{};?:<>&|^", c))
        return 0;
    if (c == '*' || c == '/' || c == '%')
        return 2;
    if (c == '+' || c == '-') {
        const bool binary =
            before > 0 && (is_operand_word(code, before - 1) || code.is(before - 1, ")") || code.is(before - 1, "]"));
        return binary ? 1 : 3;
    }
    // A unary operator, or the `)` of a cast.
    return c == '!' || c == '~' || c == ')' ? 3 : -1;
}

/* Whether an expression of `precedence` ending at token `last` is a whole
   operand of what follows it. */
bool ends_operand(const HlslCode &code, size_t last, int precedence)
{
    const size_t after = last + 1;
    if (after >= code.tokens.size())
        return true;
    if (code.kind(after) != HlslTokenKind::Punctuation)
        return false;
    const char c = code.at(after)[0];
    if (strchr(")],;}?:<>=!&|^+-", c))
        return true;
    return (c == '*' || c == '/' || c == '%') && precedence >= 2;
}

}  // namespace

bool fold_integer_constants(TextTokens *code, const std::string &file, std::vector<HlslDiagnostic> *errors)
{
    bool folded_all = true;
    for (size_t i = 0; i < code->tokens.size(); i++) {
        uint64_t literal = 0;
        bool suffixed = false;
        if (!integer_literal_token(*code, i, &literal, &suffixed))
            continue;
        // The expression may start at the parentheses and signs before the literal.
        size_t first = i;
        while (first > 0 && (code->is(first - 1, "(") || code->is(first - 1, "-") || code->is(first - 1, "+")))
            first--;
        for (size_t start = first; start <= i; start++) {
            const int left = left_precedence(*code, start);
            IntegerConstant constant;
            if (left < 0 || !read_integer_constant(*code, start, &constant) || constant.precedence <= left ||
                !ends_operand(*code, constant.last, constant.precedence))
                continue;
            int32_t value = 0;
            if (constant.past_range &&
                (constant.is_uint || !platform_int_value(constant, &value) ||
                 !code->put(start, constant.last,
                            value < 0 ? std::to_string((uint32_t)value) : std::to_string(value)))) {
                HlslDiagnostic error;
                error.file = file;
                SourceLines(code->text).position(code->begin(start), &error.line, &error.column);
                error.name = integer_constant_text(*code, start, constant.last);
                error.text = "'" + error.name +
                             "' : this integer constant leaves the int range where the layer does not know the "
                             "platform's value; it may compile on the platform";
                errors->push_back(error);
                folded_all = false;
            }
            i = constant.last;
            break;
        }
    }
    return folded_all;
}
