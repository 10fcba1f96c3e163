/* A text's code tokens by index. */
#include "source/hlsl_code.h"

size_t HlslCode::closing(size_t open) const
{
    // One depth serves all three bracket kinds, so a `]` can close a `(`.
    int depth = 0;
    for (size_t i = open; i < tokens.size(); i++) {
        if (is(i, "{") || is(i, "(") || is(i, "["))
            depth++;
        else if ((is(i, "}") || is(i, ")") || is(i, "]")) && --depth == 0)
            return i;
    }
    return tokens.size();
}

size_t call_arguments(const HlslCode &code, size_t open, std::vector<size_t> *starts)
{
    // The call's own parenthesis is not counted: in `f(a, g(b, c))` only the first comma is at
    // depth 0.
    int depth = 0;
    // A call without arguments still gets one start, its closing parenthesis.
    starts->assign(1, open + 1);
    for (size_t at = open + 1; at < code.tokens.size(); at++) {
        if (code.is(at, "(") || code.is(at, "[") || code.is(at, "{"))
            depth++;
        else if ((code.is(at, ")") || code.is(at, "]") || code.is(at, "}")) && depth-- == 0)
            return at;
        else if (depth == 0 && code.is(at, ","))
            starts->push_back(at + 1);
    }
    return std::string::npos;
}
