/* Rule: a file that stops inside a comment, a string, a bracket or a
   declaration is refused at the construct left open, as the platform's
   compiler refuses it at the end of the file. */
#include "checks/file_end_checks.h"

#include <algorithm>

#include <string.h>

namespace {

bool refuse(const std::string &file, const HlslCode &code, size_t offset, const std::string &text,
            std::vector<HlslDiagnostic> *errors)
{
    HlslDiagnostic error;
    error.file = file;
    SourceLines(code.text).position(offset, &error.line, &error.column);
    error.text = text;
    errors->push_back(error);
    return false;
}

/* Whether a #define's body holds a bracket it does not close or a close it
   does not open, or the text has alternative branches (`#else`, `#elif`):
   the code's brackets are then not the file's as the preprocessor gives it. */
bool brackets_hidden(const std::string &text)
{
    HlslScanner scan(text);
    HlslToken token;
    bool after_hash = false;
    int depth = 0;
    while (scan.next(&token)) {
        if (!token.directive || token.kind == HlslTokenKind::Comment)
            continue;
        std::string_view word(text.data() + token.begin, token.end - token.begin);
        if (after_hash && (word == "else" || word == "elif"))
            return true;
        if (text[token.begin] == '#') {
            if (depth != 0)
                return true;
            depth = 0;
        } else if (token.kind == HlslTokenKind::Punctuation && strchr("([{", text[token.begin])) {
            depth++;
        } else if (token.kind == HlslTokenKind::Punctuation && strchr(")]}", text[token.begin])) {
            depth--;
        }
        after_hash = text[token.begin] == '#';
    }
    return depth != 0;
}

bool is_close_of(char close, char open)
{
    return (open == '(' && close == ')') || (open == '[' && close == ']') || (open == '{' && close == '}');
}

}  // namespace

bool check_file_end(const std::string &file, const HlslCode &code, const HlslCode &active,
                    std::vector<HlslDiagnostic> *errors)
{
    const std::string &text = code.text;
    // The platform reads a file's bytes as its characters: a byte-order mark
    // an editor saved before the text is the first of them, and illegal.
    static const char *const kMarks[][2] = {
        {"\xEF\xBB\xBF", "a UTF-8 byte-order mark; save the file without it"},
        {"\xFF\xFE", "a UTF-16 byte-order mark; save the file as ASCII or UTF-8 without it"},
        {"\xFE\xFF", "a UTF-16 byte-order mark; save the file as ASCII or UTF-8 without it"}};
    for (const auto &mark : kMarks)
        if (text.compare(0, strlen(mark[0]), mark[0]) == 0)
            return refuse(file, code, 0, std::string("illegal character in shader file: ") + mark[1], errors);
    // A comment or string left open runs to the end of the text: the last
    // token says. It is the last code token or one after it, so the scan
    // starts there, in code as the scan of the whole text is after it.
    bool any = !code.tokens.empty();
    HlslToken token, last = any ? code.tokens.back() : HlslToken{HlslTokenKind::Punctuation, 0, 0, false};
    HlslScanner scan(text, last.end);
    while (scan.next(&token))
        last = token, any = true;
    if (any && last.kind == HlslTokenKind::Comment && text.compare(last.begin, 2, "/*") == 0 &&
        (last.end - last.begin < 4 || text.compare(last.end - 2, 2, "*/") != 0))
        return refuse(file, code, last.begin, "syntax error: unexpected end of file in a comment: '/*' is not closed",
                      errors);
    if (any && last.kind == HlslTokenKind::Literal && !last.directive &&
        (last.end - last.begin < 2 || text[last.end - 1] != text[last.begin]))
        return refuse(file, code, last.begin, "syntax error: unexpected end of file in a string: it is not closed",
                      errors);
    const size_t count = active.tokens.size();
    if (count == 0)
        return true;
    std::vector<size_t> open;
    for (size_t i = 0; i < count; i++) {
        if (active.kind(i) != HlslTokenKind::Punctuation)
            continue;
        char c = text[active.begin(i)];
        if (c == '(' || c == '[' || c == '{')
            open.push_back(i);
        else if (!open.empty() && is_close_of(c, text[active.begin(open.back())]))
            open.pop_back();
    }
    if (!open.empty() && !brackets_hidden(text))
        return refuse(file, code, active.begin(open.back()),
                      "syntax error: unexpected end of file: '" + std::string(active.at(open.back())) +
                          "' is not closed",
                      errors);
    // The file stops in a declaration: it ends neither in `;` nor `}`, nor
    // in a macro's call or name standing alone after one.
    size_t end = count - 1;
    bool ended =
        active.is(end, ";") || active.is(end, "}") || active.is(end, ")") ||
        (active.kind(end) == HlslTokenKind::Word && (end == 0 || active.is(end - 1, ";") || active.is(end - 1, "}")));
    if (!ended && open.empty())
        return refuse(file, code, active.begin(end),
                      "syntax error: unexpected end of file after '" + std::string(active.at(end)) + "'", errors);
    return true;
}

namespace {

/* Words that may stand before a parameter's type. */
bool is_parameter_modifier(std::string_view word)
{
    static const char *const kWords[] = {"in",        "out",          "inout",           "uniform",       "const",
                                         "linear",    "centroid",     "nointerpolation", "noperspective", "sample",
                                         "row_major", "column_major", "precise"};
    for (const char *modifier : kWords)
        if (word == modifier)
            return true;
    return false;
}

/* Whether the text #defines `name`: a macro may stand for a whole parameter. */
bool defines_macro(const std::string &text, const std::string &name)
{
    for (size_t at = find_word(text, name); at != std::string::npos; at = find_word(text, name, at + 1)) {
        size_t start = text.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        std::string before = text.substr(start, at - start);
        before.erase(std::remove_if(before.begin(), before.end(), [](char c) { return c == ' ' || c == '\t'; }),
                     before.end());
        if (before == "#define")
            return true;
    }
    return false;
}

}  // namespace

bool check_parser_shapes(const std::string &file, const std::string &entry, const HlslCode &active,
                         std::vector<HlslDiagnostic> *errors)
{
    const size_t count = active.tokens.size();
    // The entry point's parameters, at file scope: each needs a name for its semantic to bind to.
    int depth = 0;
    for (size_t i = 0; i + 1 < count; i++) {
        if (active.is(i, "{"))
            depth++;
        else if (active.is(i, "}"))
            depth--;
        if (depth != 0 || active.word_view(i) != entry || !active.is(i + 1, "(") || active.member(i))
            continue;
        size_t words = 0, first = i + 2, unnamed = count, close = count;
        int nested = 0;
        bool after_colon = false;
        for (size_t k = i + 2; k < count && close == count; k++) {
            if (nested == 0 && (active.is(k, ",") || active.is(k, ")"))) {
                bool alone_void = active.word_view(first) == "void" && k == i + 3;
                if (words == 1 && !alone_void && unnamed == count)
                    unnamed = first;
                close = active.is(k, ")") ? k : count;
                words = 0, first = k + 1, after_colon = false;
                continue;
            }
            if (active.is(k, "(") || active.is(k, "[") || active.is(k, "<"))
                nested++;
            else if (active.is(k, ")") || active.is(k, "]") || active.is(k, ">"))
                nested--;
            else if (nested == 0 && (active.is(k, ":") || active.is(k, "=")))
                after_colon = true;
            else if (nested == 0 && !after_colon && active.kind(k) == HlslTokenKind::Word &&
                     !(words == 0 && is_parameter_modifier(active.at(k))))
                words++, first = words == 1 ? k : first;
        }
        // A prototype may leave its parameters unnamed; the definition may not.
        size_t body = close;
        while (body < count && !active.is(body, "{") && !active.is(body, ";"))
            body++;
        if (unnamed < count && active.is(body, "{") && !defines_macro(active.text, active.word(unnamed)))
            return refuse(file, active, active.begin(unnamed),
                          "'" + entry + "' : input parameter '" + std::string(active.at(unnamed)) +
                              "' has no name: an entry point's parameter needs a name and a semantic",
                          errors);
    }
    // A function's parameter list at file scope is followed by its semantic,
    // `;` or its body, never by a name: `float s(float) i;`.
    depth = 0;
    for (size_t i = 1; i + 1 < count; i++) {
        if (active.is(i, "{"))
            depth++;
        else if (active.is(i, "}"))
            depth--;
        if (depth != 0 || !active.is(i + 1, "(") || active.word_view(i).empty() || active.word_view(i - 1).empty())
            continue;
        size_t close = active.closing(i + 1);
        if (close < count && active.kind(close + 1) == HlslTokenKind::Word &&
            !defines_macro(active.text, active.word(close + 1)) && !defines_macro(active.text, active.word(i)))
            return refuse(file, active, active.begin(close + 1),
                          "syntax error: unexpected token '" + std::string(active.at(close + 1)) +
                              "': a function's parameter list is followed by its semantic, ';' or its body",
                          errors);
        i = close;
    }
    // An attribute's argument is a constant: `[unroll(i++)]` modifies nothing.
    for (size_t i = 0; i + 2 < count; i++) {
        if (!active.is(i, "["))
            continue;
        bool starts_statement = i == 0 || active.is(i - 1, ";") || active.is(i - 1, "{") || active.is(i - 1, "}") ||
                                active.is(i - 1, ":") || active.word_view(i - 1) == "else";
        if (!starts_statement || active.word_view(i + 1).empty() || !active.is(i + 2, "("))
            continue;
        size_t close = active.closing(i + 2);
        const std::string &text = active.text;
        for (size_t k = i + 3; k < close; k++) {
            // Punctuation tokens are single characters: `++` is two of them.
            size_t at = active.begin(k);
            char c = text[at], next = at + 1 < text.size() ? text[at + 1] : '\0';
            char before = at > 0 ? text[at - 1] : '\0';
            bool step = (c == '+' || c == '-') && next == c;
            bool assigns = c == '=' && next != '=' && !strchr("=!<>", before);
            if (active.kind(k) != HlslTokenKind::Punctuation || (!step && !assigns))
                continue;
            size_t from = assigns && strchr("+-*/%&|^", before) ? at - 1 : at;
            return refuse(file, active, from,
                          "'" + text.substr(from, step ? 2 : at + 1 - from) +
                              "' : an attribute's argument is a constant: it cannot modify a variable",
                          errors);
        }
    }
    // `case` and `default` stand only in a switch's braces.
    std::vector<bool> braces;  // per open brace: a switch's
    bool switch_next = false;
    for (size_t i = 0; i < count; i++) {
        if (active.word_view(i) == "switch") {
            switch_next = true;
        } else if (active.is(i, "{")) {
            braces.push_back(switch_next);
            switch_next = false;
        } else if (active.is(i, "}") && !braces.empty()) {
            braces.pop_back();
        } else if ((active.word_view(i) == "case" || active.word_view(i) == "default") && !active.member(i) &&
                   std::find(braces.begin(), braces.end(), true) == braces.end()) {
            return refuse(file, active, active.begin(i),
                          "syntax error: unexpected token '" + std::string(active.at(i)) +
                              "': it stands outside a switch",
                          errors);
        }
    }
    return true;
}
