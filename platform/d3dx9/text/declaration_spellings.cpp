/* The declaration spellings, rewritten on the text's tokens: a register
   offset folded, a state block blanked, a base struct's members given to the
   derived one. */
#include "text/declaration_spellings.h"

#include "source/generated_names.h"

#include <algorithm>
#include <map>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

/* A constant integer expression of tokens [*at, end): + - * /, parentheses,
   whole numbers and true/false. */
bool evaluate(const TextTokens &code, size_t *at, size_t end, int level, long *value)
{
    if (level == 0 || level == 1) {
        if (!evaluate(code, at, end, level + 1, value))
            return false;
        while (*at < end &&
               (level == 0 ? code.is(*at, "+") || code.is(*at, "-") : code.is(*at, "*") || code.is(*at, "/"))) {
            char op = code.text[code.tokens[(*at)++].begin];
            long right;
            if (!evaluate(code, at, end, level + 1, &right) || (op == '/' && right == 0))
                return false;
            *value = op == '+'   ? *value + right
                     : op == '-' ? *value - right
                     : op == '*' ? *value * right
                                 : *value / right;
        }
        return true;
    }
    if (*at >= end)
        return false;
    std::string word(code.word_view(*at));
    if (code.is(*at, "-") || code.is(*at, "+")) {
        bool minus = code.is((*at)++, "-");
        if (!evaluate(code, at, end, level, value))
            return false;
        *value = minus ? -*value : *value;
        return true;
    }
    if (code.is(*at, "(")) {
        size_t close = code.closing(*at);
        size_t inner = *at + 1;
        if (close >= end || !evaluate(code, &inner, close, 0, value) || inner != close)
            return false;
        *at = close + 1;
        return true;
    }
    if (word == "true" || word == "false") {
        *value = word == "true";
    } else if (!word.empty() &&
               std::all_of(word.begin(), word.end(), [](char c) { return isdigit((unsigned char)c); })) {
        *value = strtol(word.c_str(), nullptr, 10);
    } else {
        return false;
    }
    (*at)++;
    return true;
}

}  // namespace

/* Rule: a register's number may be written as an offset in brackets, a
   constant expression: `register(c[1 + 1])` is c2, `register(c0[true])` c1.
   glslang's grammar takes only the plain form. */
void fold_register_offsets(TextTokens *code)
{
    for (size_t i = 0; i + 3 < code->tokens.size(); i++) {
        if (!code->is(i, "register") || !code->is(i + 1, "(") || code->word_view(i + 2).empty() ||
            !code->is(i + 3, "["))
            continue;
        std::string name(code->word_view(i + 2));
        size_t digits = name.find_first_of("0123456789");
        std::string file = name.substr(0, digits);
        long base = digits == std::string::npos ? 0 : strtol(name.c_str() + digits, nullptr, 10);
        size_t close = code->closing(i + 3), at = i + 4;
        long offset;
        if (file.empty() || !isalpha((unsigned char)file[0]) || close >= code->tokens.size() ||
            !evaluate(*code, &at, close, 0, &offset) || at != close || base + offset < 0)
            continue;
        code->put(i + 2, close, file + std::to_string(base + offset));
    }
}

/* Rule: a global declaration may end in a state block (`float k :
   register(c1) {};`), which a shader ignores, and a sampler array's
   initializer of sampler_state blocks (blanked with the effect syntax before
   this, leaving `= { , }`) says nothing to it either. */
void blank_declaration_state_blocks(TextTokens *code)
{
    static const char *const kBlockKeywords[] = {"struct", "cbuffer", "tbuffer", "namespace", "class", "interface"};
    size_t start = 0;
    for (size_t i = 0; i < code->tokens.size(); i++) {
        if (code->is(i, ";") || code->is(i, "}")) {
            start = i + 1;
            continue;
        }
        std::string_view first = code->word_view(start);
        bool sampler = first.size() >= 7 && strncasecmp(first.data(), "sampler", 7) == 0;
        if (code->is(i, "=") && code->is(i + 1, "{") && sampler) {
            size_t j = i + 2;
            while (code->is(j, ","))
                j++;
            if (code->is(j, "}"))
                code->put(i, j, "");
            continue;
        }
        if (!code->is(i, "{") && !code->is(i, "("))
            continue;
        size_t close = code->closing(i);
        bool declaration = code->is(i, "{") && i >= start + 2 && code->is(close + 1, ";");
        for (const char *keyword : kBlockKeywords)
            declaration = declaration && code->word_view(start) != keyword;
        for (size_t j = start; j < i && declaration; j++)
            declaration = !code->is(j, "=") &&
                          (!code->is(j, "(") || code->is(j - 1, "register") || code->is(j - 1, "packoffset"));
        if (declaration)
            code->put(i, close, "");
        bool block = code->is(i, "{");
        i = close < code->tokens.size() ? close : i;
        start = block ? i + 1 : start;
    }
}

/* Rule: `struct derived : base { ... }` has base's members first. glslang
   parses the base and drops its members; the derived struct's braces get them
   through a macro defined on a line of its own before the struct's line,
   which a #line then numbers as it was. */
void inherit_struct_members(TextTokens *tokens, GeneratedNames *names)
{
    TextTokens &code = *tokens;
    std::map<std::string, std::string> members;  // struct name -> its members' text
    LinesBefore lines;
    for (size_t i = 0; i + 2 < code.tokens.size(); i++) {
        if (code.word_view(i) != "struct" || code.word_view(i + 1).empty())
            continue;
        std::string name(code.word_view(i + 1));
        bool derived = code.is(i + 2, ":") && members.count(std::string(code.word_view(i + 3))) && code.is(i + 4, "{");
        size_t open = derived ? i + 4 : i + 2;
        if (!code.is(open, "{"))
            continue;
        size_t close = code.closing(open);
        std::string own;
        for (size_t j = open + 1; j < close && j < code.tokens.size(); j++)
            own += std::string(code.at(j)) + " ";
        if (!derived) {
            members[name] = own;
            continue;
        }
        const std::string macro = names->name([](int n) { return "_B" + std::to_string(n); }, code.text);
        std::string base = members[std::string(code.word_view(i + 3))];
        if (code.tokens[open].end - code.tokens[i + 2].begin < macro.size() + 2)
            continue;
        members[name] = base + own;
        size_t line_start = code.text.rfind('\n', code.tokens[i].begin);
        line_start = line_start == std::string::npos ? 0 : line_start + 1;
        lines.add(code.text, line_start, "#define " + macro + " " + base + "\n");
        code.put(i + 2, open, "{" + macro);
    }
    lines.insert_into(&code);
}
