/* The code tokens of one file's text for the text passes that rewrite it in
   place: every rewrite keeps the text's length, so the tokens stay where
   they are. The passes run one after another on one scan of the text, which
   is scanned again only where a pass rewrote it. */
#ifndef LAYER_TEXT_TOKENS_H
#define LAYER_TEXT_TOKENS_H

#include "source/hlsl_code.h"

#include <string>
#include <utility>
#include <vector>

struct TextTokens : HlslCode {
    explicit TextTokens(std::string &t) : HlslCode(t), writable(t) {}
    /* `scanned`: the tokens of a text equal to `t`. */
    TextTokens(std::string &t, std::vector<HlslToken> scanned) : HlslCode(t, std::move(scanned)), writable(t) {}
    std::string &writable;
    /* Whether the text was rewritten since it was scanned: a rewrite blanks
       tokens or puts others in their place, and a pass after it would read
       the tokens as they were. */
    bool rewritten = false;

    /* text[begin of token `first`, end of token `last`) becomes `s`, padded
       with spaces; false when `s` does not fit. */
    bool put(size_t first, size_t last, const std::string &s)
    {
        size_t begin = tokens[first].begin, length = tokens[last].end - begin;
        if (s.size() > length)
            return false;
        blank_text(&writable, begin, begin + length);
        writable.replace(begin, s.size(), s);
        rewritten = true;
        return true;
    }

    /* Where a pass starts: the tokens of the text as the passes before left it. */
    void scan_again_if_rewritten()
    {
        if (rewritten)
            tokens = hlsl_code_tokens(writable);
        rewritten = false;
    }

    /* The tokens of the text as it is now, for a copy of it. */
    std::vector<HlslToken> take_tokens()
    {
        scan_again_if_rewritten();
        return std::move(tokens);
    }
};

#endif
