/* Statement shapes read from the text, on hlsl_source's scanner. */
#include "readers/statement_shapes.h"

#include <string_view>

namespace {

/* The words before a parenthesis that begin an expression rather than
   name what the parenthesis belongs to. */
bool is_expression_keyword(std::string_view word)
{
    return word == "return" || word == "else" || word == "do" || word == "case";
}

/* The token of the `(` that the `)` at token `close` closes; npos when none. */
size_t opening(const HlslCode &code, size_t close)
{
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
        if (code.is(i, ")"))
            depth++;
        else if (code.is(i, "(") && --depth == 0)
            return i;
    }
    return std::string::npos;
}

}  // namespace

ParenthesisShape parenthesis_shape(const std::string &text, size_t open)
{
    size_t start, end;
    word_before(text, open, &start, &end);
    const std::string_view word = std::string_view(text).substr(start, end - start);
    if (word.empty() || is_expression_keyword(word) || (word[0] >= '0' && word[0] <= '9'))
        return ParenthesisShape::Group;
    if (word == "if" || word == "while" || word == "for" || word == "switch")
        return ParenthesisShape::Condition;
    return ParenthesisShape::Call;
}

bool statement_start(const HlslCode &code, size_t i)
{
    if (i == 0 || code.is(i - 1, ";") || code.is(i - 1, "{") || code.is(i - 1, "}") || code.is(i - 1, "else") ||
        code.is(i - 1, "do"))
        return true;
    if (!code.is(i - 1, ")"))
        return false;
    const size_t open = opening(code, i - 1);
    return open != std::string::npos &&
           parenthesis_shape(code.text, code.tokens[open].begin) == ParenthesisShape::Condition;
}
