/* The declaration spellings, rewritten on the text's tokens: a register
   offset folded, a state block blanked, a base struct's members given to the
   derived one. */
#include "text/declaration_spellings.h"

#include "source/generated_names.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

/* Parentheses and signs an offset may nest: deeper is refused, not read by
   a recursion as deep as the author's text. */
const int kOffsetDepth = 64;

/* A number of the text at token *at: digits, a '.' and digits, an optional
   f or h; its tokens touch each other. */
bool number(const HlslCode &code, size_t *at, size_t end, float *value)
{
    std::string spelled;
    size_t k = *at;
    for (; k < end && (code.is(k, ".") || !code.word_view(k).empty()); k++) {
        if (k > *at && code.tokens[k].begin != code.tokens[k - 1].end)
            break;
        spelled += code.at(k);
    }
    if (spelled.empty() || !(isdigit((unsigned char)spelled[0]) || (spelled[0] == '.' && spelled.size() > 1)))
        return false;
    if (strchr("fFhH", spelled.back()) && spelled.find_first_of("xX") == std::string::npos)
        spelled.pop_back();
    char *stop = nullptr;
    *value = strtof(spelled.c_str(), &stop);
    if (spelled.find_first_not_of("0123456789.eE") != std::string::npos || *stop != '\0')
        return false;
    *at = k;
    return true;
}

/* Rule: a register offset is a constant expression of tokens [*at, end),
   computed in float: + - * /, parentheses, numbers and true/false. */
OffsetValue evaluate(const HlslCode &code, size_t *at, size_t end, int level, int depth, float *value)
{
    if (depth > kOffsetDepth)
        return OffsetValue::TooDeep;
    if (level == 0 || level == 1) {
        OffsetValue read = evaluate(code, at, end, level + 1, depth, value);
        while (read == OffsetValue::Constant && *at < end &&
               (level == 0 ? code.is(*at, "+") || code.is(*at, "-") : code.is(*at, "*") || code.is(*at, "/"))) {
            char op = code.text[code.tokens[(*at)++].begin];
            float right = 0;
            read = evaluate(code, at, end, level + 1, depth, &right);
            *value = op == '+'   ? *value + right
                     : op == '-' ? *value - right
                     : op == '*' ? *value * right
                                 : *value / right;
        }
        return read;
    }
    if (*at >= end)
        return OffsetValue::None;
    std::string_view word = code.word_view(*at);
    if (code.is(*at, "-") || code.is(*at, "+")) {
        bool minus = code.is((*at)++, "-");
        OffsetValue read = evaluate(code, at, end, level, depth + 1, value);
        *value = minus ? -*value : *value;
        return read;
    }
    if (code.is(*at, "(")) {
        size_t close = code.closing(*at);
        size_t inner = *at + 1;
        if (close >= end)
            return OffsetValue::None;
        OffsetValue read = evaluate(code, &inner, close, 0, depth + 1, value);
        *at = close + 1;
        return read == OffsetValue::Constant && inner != close ? OffsetValue::None : read;
    }
    if (word == "true" || word == "false") {
        *value = word == "true";
        (*at)++;
        return OffsetValue::Constant;
    }
    return number(code, at, end, value) ? OffsetValue::Constant : OffsetValue::None;
}

}  // namespace

OffsetValue register_offset(const HlslCode &code, size_t at, std::string *folded, size_t *close)
{
    if (!code.is(at, "register") || !code.is(at + 1, "(") || code.word_view(at + 2).empty() || !code.is(at + 3, "["))
        return OffsetValue::None;
    std::string_view name = code.word_view(at + 2);
    size_t digits = std::min(name.find_first_of("0123456789"), name.size());
    std::string_view file = name.substr(0, digits), base = name.substr(digits);
    *close = code.closing(at + 3);
    size_t from = at + 4;
    float offset = 0;
    if (file.empty() || !isalpha((unsigned char)file[0]) || *close >= code.tokens.size() ||
        base.find_first_not_of("0123456789") != std::string_view::npos)
        return OffsetValue::None;
    OffsetValue read = evaluate(code, &from, *close, 0, 0, &offset);
    if (read != OffsetValue::Constant || from != *close)
        return read == OffsetValue::TooDeep ? read : OffsetValue::None;
    // Whole registers: the offset truncated, the sum in range of the file's numbers.
    double number = (base.empty() ? 0.0 : strtod(std::string(base).c_str(), nullptr)) + std::trunc((double)offset);
    if (!(number >= 0 && number < kRegisterNumbers))
        return OffsetValue::OutOfRange;
    *folded = std::string(file) + std::to_string((long)number);
    return OffsetValue::Constant;
}

/* Rule: a register's number may be written as an offset in brackets, a
   constant expression computed in float and truncated: `register(c[1 + 1])`
   is c2, `register(c0[true])` c1, `register(c0[0.6 + 0.6])` c1. glslang's
   grammar takes only the plain form; check_declarations refuses an offset
   out of range. */
void fold_register_offsets(TextTokens *code)
{
    for (size_t i = 0; i + 3 < code->tokens.size(); i++) {
        std::string folded;
        size_t close = 0;
        if (code->is(i, "register") && register_offset(*code, i, &folded, &close) == OffsetValue::Constant)
            code->put(i + 2, close, folded);
    }
}

namespace {

/* Words that end a statement's head before a '{' and declare no variable. */
bool opens_other_block(std::string_view word)
{
    static const char *const kWords[] = {"struct",    "cbuffer",   "tbuffer",    "namespace",   "class",
                                         "interface", "technique", "technique9", "technique10", "technique11",
                                         "Technique", "pass",      "else",       "do",          "sampler_state"};
    for (const char *keyword : kWords)
        if (word == keyword)
            return true;
    return false;
}

}  // namespace

bool state_block_at(const HlslCode &code, size_t open)
{
    size_t at = open;
    // Back over `: semantic` and `: register(...)` / `: packoffset(...)`, then `[n]`.
    for (bool moved = true; moved;) {
        moved = false;
        if (at >= 2 && !code.word_view(at - 1).empty() && code.is(at - 2, ":")) {
            at -= 2, moved = true;
        } else if (at >= 1 && code.is(at - 1, ")")) {
            size_t paren = at - 1;
            while (paren > 0 && !code.is(paren, "(") && !code.is(paren, ";") && !code.is(paren, "{"))
                paren--;
            if (paren >= 2 && code.is(paren, "(") && code.is(paren - 2, ":") &&
                (code.is(paren - 1, "register") || code.is(paren - 1, "packoffset")))
                at = paren - 2, moved = true;
        }
    }
    while (at >= 1 && code.is(at - 1, "]")) {
        size_t bracket = at - 1;
        while (bracket > 0 && !code.is(bracket, "["))
            bracket--;
        at = bracket;
    }
    if (at < 2 || code.word_view(at - 1).empty() || opens_other_block(code.word_view(at - 1)))
        return false;
    std::string_view before = code.word_view(at - 2);
    return (!before.empty() && !opens_other_block(before) && before != "return" && before != "typedef") ||
           code.is(at - 2, "}") || code.is(at - 2, ",");
}

/* Rule: a declaration may end in a state block (`float k : register(c1)
   {};`, `float a {}, b;`, in a function's body too), which a shader
   ignores, and a sampler array's initializer of sampler_state blocks
   (blanked with the effect syntax before this, leaving `= { , }`) says
   nothing to it either. check_state_blocks reads their entries. */
void blank_declaration_state_blocks(TextTokens *code)
{
    size_t start = 0;
    for (size_t i = 0; i < code->tokens.size(); i++) {
        if (code->is(i, ";") || code->is(i, "}") || (code->is(i, "{") && !state_block_at(*code, i))) {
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
        if (!code->is(i, "{"))
            continue;
        size_t close = code->closing(i);
        if (close >= code->tokens.size())
            return;
        if (code->is(close + 1, ";") || code->is(close + 1, ","))
            code->put(i, close, "");
        i = close;
    }
}

namespace {

/* The member names a struct's member tokens declare: a word after a type
   word or a ',' and before ';', ',', '[' or ':'. */
std::set<std::string> member_names(const std::vector<std::string> &members)
{
    std::set<std::string> names;
    for (size_t k = 1; k + 1 < members.size(); k++) {
        const std::string &word = members[k], &before = members[k - 1], &after = members[k + 1];
        bool named = !word.empty() && (isalpha((unsigned char)word[0]) || word[0] == '_');
        bool after_type = before == "," || (!before.empty() && (isalnum((unsigned char)before[0]) || before[0] == '_'));
        if (named && after_type && (after == ";" || after == "," || after == "[" || after == ":"))
            names.insert(word);
    }
    return names;
}

}  // namespace

/* Rule: `struct derived : base { ... }` has base's members first, and a
   member of derived hides base's member of that name (both keep their
   registers; `d.name` is derived's). glslang parses the base and drops its
   members; the derived struct's braces get them through a macro defined on
   a line of its own before the struct's line, which a #line then numbers as
   it was, a hidden member under a private name. */
void inherit_struct_members(TextTokens *tokens, GeneratedNames *names)
{
    TextTokens &code = *tokens;
    std::map<std::string, std::vector<std::string>> members;  // struct name -> its members' tokens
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
        std::vector<std::string> own;
        for (size_t j = open + 1; j < close && j < code.tokens.size(); j++)
            own.emplace_back(code.at(j));
        if (!derived) {
            members[name] = own;
            continue;
        }
        const std::string macro = names->name([](int n) { return "_B" + std::to_string(n); }, code.text);
        std::vector<std::string> base = members[std::string(code.word_view(i + 3))];
        if (code.tokens[open].end - code.tokens[i + 2].begin < macro.size() + 2)
            continue;
        const std::set<std::string> hiding = member_names(own), hidden = member_names(base);
        for (const std::string &member : hiding) {
            if (!hidden.count(member))
                continue;
            const std::string private_name = names->name([](int n) { return "_H" + std::to_string(n); }, code.text);
            for (size_t k = 1; k + 1 < base.size(); k++)
                if (base[k] == member && base[k - 1] != ".")
                    base[k] = private_name;
        }
        std::string text;
        for (const std::string &token : base)
            text += token + " ";
        base.insert(base.end(), own.begin(), own.end());
        members[name] = base;
        size_t line_start = code.text.rfind('\n', code.tokens[i].begin);
        line_start = line_start == std::string::npos ? 0 : line_start + 1;
        lines.add(code.text, line_start, "#define " + macro + " " + text + "\n");
        code.put(i + 2, open, "{" + macro);
    }
    lines.insert_into(&code);
}
