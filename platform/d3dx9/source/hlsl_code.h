/* A text's code tokens by index, on hlsl_source's scanner: for the passes
   that read a token's neighbours (the refusals of the text, and the
   spellings, which rewrite it in place through TextTokens). */
#ifndef LAYER_HLSL_CODE_H
#define LAYER_HLSL_CODE_H

#include "source/hlsl_source.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

/* A text with its code tokens (no comments, no preprocessor lines). The
   readers are inline: the passes ask every token of a file several times. */
struct HlslCode {
    explicit HlslCode(const std::string &source) : text(source), tokens(hlsl_code_tokens(source)) {}
    /* `scanned`: the tokens of a text equal to `source`. */
    HlslCode(const std::string &source, std::vector<HlslToken> scanned) : text(source), tokens(std::move(scanned)) {}
    const std::string &text;
    std::vector<HlslToken> tokens;

    /* Token i; past the last token, the end token: an empty punctuation
       token at the text's end, which no reader takes for code. Every reader
       of a token's neighbours goes through here, so that a file that stops
       mid-construct reads as its end, never past it. */
    HlslToken token(size_t i) const
    {
        if (i < tokens.size())
            return tokens[i];
        return {HlslTokenKind::Punctuation, text.size(), text.size(), false};
    }
    size_t begin(size_t i) const { return token(i).begin; }
    size_t end(size_t i) const { return token(i).end; }
    HlslTokenKind kind(size_t i) const { return token(i).kind; }
    /* Token i's text as it is now; empty past the end. */
    std::string_view at(size_t i) const
    {
        if (i >= tokens.size())
            return std::string_view();
        // A token lies inside the text it was scanned from, which a rewrite never shortens.
        return std::string_view(text.data() + tokens[i].begin, tokens[i].end - tokens[i].begin);
    }
    /* Whether token i is `s`; false past the end. */
    bool is(size_t i, std::string_view s) const
    {
        if (i >= tokens.size() || s.empty())
            return false;
        // Lengths first: most tokens asked are of another length.
        const HlslToken &t = tokens[i];
        return t.end - t.begin == s.size() && text[t.begin] == s[0] &&
               std::char_traits<char>::compare(text.data() + t.begin + 1, s.data() + 1, s.size() - 1) == 0;
    }
    /* Token i when it is a word; empty otherwise. */
    std::string_view word_view(size_t i) const
    {
        return i < tokens.size() && tokens[i].kind == HlslTokenKind::Word ? at(i) : std::string_view();
    }
    std::string word(size_t i) const { return std::string(word_view(i)); }
    /* Whether token i follows a `.`: a member or a swizzle. */
    bool member(size_t i) const { return i > 0 && is(i - 1, "."); }
    /* The index of the bracket closing the one at `open`; tokens.size()
       when it is not closed. */
    size_t closing(size_t open) const;
};

/* The arguments of the call whose parenthesis is token `open`: the token
   each starts at, and the closing parenthesis; npos when it does not close. */
size_t call_arguments(const HlslCode &code, size_t open, std::vector<size_t> *starts);

#endif
