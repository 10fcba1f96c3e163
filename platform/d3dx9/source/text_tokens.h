/* The code tokens of one file's text for the text passes that rewrite it.
   A pass rewrites tokens in place, padded with spaces to their length
   (put(), or wrote() for a pass that writes the text itself), or inserts
   whole lines before a line, with a #line after them that numbers it as it
   was (LinesBefore, through insert_lines(), after the pass's other
   rewrites). Either way every token the pass does not rewrite keeps its line
   and column, which the tree stages read the author's text by; the pass
   driver checks it in the test build. The passes run one after another on
   one scan of the text, which is scanned again where the pass before
   rewrote it. */
#ifndef LAYER_TEXT_TOKENS_H
#define LAYER_TEXT_TOKENS_H

#include "source/hlsl_code.h"

#include <algorithm>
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
    /* What the pass that runs now changed: the [begin, end) ranges written in
       place, and the offset and length of each run of lines inserted, in the
       order inserted. */
    std::vector<std::pair<size_t, size_t>> writes;
    std::vector<std::pair<size_t, size_t>> insertions;

    /* text[begin of token `first`, end of token `last`) becomes `s`, padded
       with spaces; false when `s` does not fit. */
    bool put(size_t first, size_t last, const std::string &s)
    {
        size_t begin = tokens[first].begin, length = tokens[last].end - begin;
        if (s.size() > length)
            return false;
        blank_text(&writable, begin, begin + length);
        writable.replace(begin, s.size(), s);
        wrote(begin, begin + length);
        return true;
    }

    /* text[begin, end) was written in place, its line breaks kept. */
    void wrote(size_t begin, size_t end)
    {
        rewritten = true;
        writes.push_back({begin, end});
    }

    /* `lines`, whole lines ending in a #line, put at the line start `at`. */
    void insert_lines(size_t at, const std::string &lines)
    {
        writable.insert(at, lines);
        rewritten = true;
        insertions.push_back({at, lines.size()});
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

/* Lines put before lines of a text, such as a macro's #define, each group
   followed by a #line that numbers the line after it as it was, so that
   every token after keeps its line and column. */
class LinesBefore {
public:
    /* `lines`, each ending in a line break, before the line that starts at
       offset `line_start` of `text`; offsets come in the text's order. */
    void add(const std::string &text, size_t line_start, const std::string &lines)
    {
        if (groups_.empty() || groups_.back().line_start != line_start) {
            // Counted on from the group before, so that many groups cost one pass over the text.
            size_t from = groups_.empty() ? 0 : groups_.back().line_start;
            int line = (groups_.empty() ? 1 : groups_.back().line) +
                       (int)std::count(text.begin() + from, text.begin() + line_start, '\n');
            groups_.push_back({line_start, line, std::string()});
        }
        groups_.back().lines += lines;
    }
    /* Puts them into `code`'s text, whose offsets they name, last first. */
    void insert_into(TextTokens *code) const
    {
        for (auto group = groups_.rbegin(); group != groups_.rend(); ++group)
            code->insert_lines(group->line_start, group->lines + "#line " + std::to_string(group->line) + "\n");
    }

private:
    struct Group {
        size_t line_start;
        int line;
        std::string lines;
    };
    std::vector<Group> groups_;
};

#endif
