/* The passes over declarations' values, on the text's tokens. */
#include "text/declaration_values.h"

#include "source/hlsl_words.h"
#include "source/text_tokens.h"

#include <string_view>
#include <vector>

namespace {

bool is_punct(const std::string &text, const HlslToken &token, char c)
{
    return token.kind == HlslTokenKind::Punctuation && text[token.begin] == c;
}

/* The token's text, read without a copy: every token is asked. */
std::string_view word_of(const std::string &text, const HlslToken &token)
{
    return std::string_view(text).substr(token.begin, token.end - token.begin);
}

bool is_word(const std::string &text, const HlslToken &token, std::string_view word)
{
    return word_of(text, token) == word;
}

}  // namespace

/* Rule: a global that is not static is a uniform whatever its `const`: it
   takes a constant register and reads what the register holds, its value
   only the constant table's default (and a write to it is refused, as to
   any uniform). Only `static const` is a constant. glslang makes a const
   global a constant, so its `const` goes; a function's `const` return type
   and typedefs keep theirs. */
void unconst_uniforms(TextTokens *code)
{
    const std::string *text = &code->text;
    const std::vector<HlslToken> &tokens = code->tokens;
    int depth = 0;
    size_t statement = 0;  // index of the statement's first token
    for (size_t i = 0; i < tokens.size(); i++) {
        const HlslToken &t = tokens[i];
        if (is_punct(*text, t, '{') || is_punct(*text, t, '('))
            depth++;
        if ((is_punct(*text, t, '}') || is_punct(*text, t, ')')) && depth > 0)
            depth--;
        if (depth == 0 && (is_punct(*text, t, ';') || is_punct(*text, t, '}') || is_punct(*text, t, '{'))) {
            statement = i + 1;
            continue;
        }
        if (depth != 0 || t.kind != HlslTokenKind::Word || !is_word(*text, t, "const"))
            continue;
        bool uniform = true;
        for (size_t j = statement; j < i; j++)
            uniform = uniform && !is_word(*text, tokens[j], "static") && !is_word(*text, tokens[j], "typedef");
        bool after_colon = false, value = false;
        size_t j = i + 1;
        for (; j < tokens.size() && uniform && !is_punct(*text, tokens[j], ';'); j++) {
            after_colon = after_colon || is_punct(*text, tokens[j], ':');
            value = value || is_punct(*text, tokens[j], '=');
            if (is_word(*text, tokens[j], "static") ||
                (!value && ((is_punct(*text, tokens[j], '(') && !after_colon) || is_punct(*text, tokens[j], '{'))))
                uniform = false;
        }
        if (uniform && j < tokens.size())
            code->put(i, i, "");
    }
}

/* Rule: the platform's compiler fills a brace initializer's components in
   order, whatever the inner braces (`float4 v = {1, {2, 3}, 4}` is 1, 2, 3,
   4); glslang reads an inner list as one component. */
void flatten_initializers(TextTokens *code)
{
    const std::string *text = &code->text;
    const std::vector<HlslToken> &tokens = code->tokens;
    for (size_t i = 3; i < tokens.size(); i++) {
        if (!is_punct(*text, tokens[i], '{') || !is_punct(*text, tokens[i - 1], '=') ||
            tokens[i - 2].kind != HlslTokenKind::Word || tokens[i - 3].kind != HlslTokenKind::Word ||
            !numeric_type(word_of(*text, tokens[i - 3])).scalar)
            continue;
        int depth = 0;
        for (size_t j = i; j < tokens.size(); j++) {
            if (is_punct(*text, tokens[j], '{')) {
                if (depth++ > 0)
                    code->put(j, j, "");
            } else if (is_punct(*text, tokens[j], '}')) {
                if (--depth == 0)
                    break;
                code->put(j, j, "");
            }
        }
    }
}
