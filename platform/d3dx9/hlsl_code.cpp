/* A text's code tokens by index. */
#include "hlsl_code.h"

size_t HlslCode::closing(size_t open) const
{
    int depth = 0;
    for (size_t i = open; i < tokens.size(); i++) {
        if (is(i, "{") || is(i, "(") || is(i, "["))
            depth++;
        else if ((is(i, "}") || is(i, ")") || is(i, "]")) && --depth == 0)
            return i;
    }
    return tokens.size();
}
