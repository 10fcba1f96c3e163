/* The one scanner of HLSL text, and the passes over it before glslang
   parses it. Reading the files is in hlsl_files.cpp. */
#include "source/hlsl_source.h"

#include "readers/declaration_words.h"
#include "source/hlsl_words.h"
#include "source/text_tokens.h"

#include <algorithm>
#include <set>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

/* The length of a line continuation (a backslash, then LF or CR LF) at `at`;
   0 when there is none. */
size_t continuation_at(const std::string &s, size_t at)
{
    if (s[at] != '\\')
        return 0;
    if (at + 1 < s.size() && s[at + 1] == '\n')
        return 2;
    if (at + 2 < s.size() && s[at + 1] == '\r' && s[at + 2] == '\n')
        return 3;
    return 0;
}

/* The index of the line break that ends the logical line holding `at`. */
size_t logical_line_end(const std::string &s, size_t at)
{
    // From break to break (memchr), since comment lines are most of a long
    // file: a break right after a backslash, or after a backslash and a CR,
    // continues the line.
    for (;;) {
        size_t end = s.find('\n', at);
        if (end == std::string::npos)
            return s.size();
        size_t before = end > at && s[end - 1] == '\r' ? end - 1 : end;
        if (before == at || s[before - 1] != '\\')
            return end;
        at = end + 1;
    }
}

/* The index just past the first `stop` at nesting depth zero from i on,
   counting the braces and angle brackets of annotations on the way. */
size_t find_end(const std::string &s, size_t i, char stop)
{
    int depth = 0;
    HlslScanner scan(s, i);
    HlslToken token;
    while (scan.next(&token)) {
        if (token.kind != HlslTokenKind::Punctuation || token.directive)
            continue;
        char c = s[token.begin];
        if (c == '{' || (c == '<' && stop == ';'))
            depth++;
        else if ((c == '}' || (c == '>' && stop == ';')) && depth > 0)
            depth--;
        if (c == stop && depth == 0)
            return token.end;
    }
    return s.size();
}

/* The effect file's texture variables: `texture` in any case (a spelling
   a typedef took is the typedef's). texture1D, texture2D, texture3D and
   textureCUBE are the object types Texture2D and the others, sampled in
   ps_3_0 too (respell_words spells them so). */
bool is_texture_keyword(std::string_view word)
{
    return word.size() == 7 && strncasecmp(word.data(), "texture", 7) == 0;
}

/* Shader and state objects of an effect, compiled there (`CompileShader`,
   `ConstructGSWithSO`, `compile ps_3_0 f()`) or set (`BlendState b { ...
   };`) for its passes. */
bool is_shader_object_keyword(std::string_view word)
{
    return word == "VertexShader" || word == "PixelShader" || word == "GeometryShader" || word == "HullShader" ||
           word == "DomainShader" || word == "ComputeShader" || word == "DepthStencilState" || word == "BlendState" ||
           word == "RasterizerState";
}

bool is_technique_keyword(std::string_view word)
{
    return word == "technique" || word == "technique9" || word == "technique10" || word == "technique11" ||
           word == "Technique";
}

/* Whether a word of the code is one the blanking starts from: most files
   have none, and the tokens say so without a scan of their own. */
bool has_effect_keyword(const HlslCode &code)
{
    for (size_t i = 0; i < code.tokens.size(); i++) {
        std::string_view word = code.word_view(i);
        if (word == "sampler_state" || is_texture_keyword(word) || is_shader_object_keyword(word) ||
            is_technique_keyword(word))
            return true;
    }
    return false;
}

/* Rule: a uniform's default value that holds a sampler_state among its
   values does not match its type, and the platform's compiler drops the
   whole default (`float4 f = { sampler_state { ... }, 1, 2, 3 };` compiles,
   f has no default). The '=' of such a default before the sampler_state at
   offset `at`, *end its list's end; npos when there is none (a sampler's
   list, a static's, which check_declarations refuses, or no list). */
size_t dropped_default(const TextTokens &code, size_t at, size_t *end)
{
    size_t k = (size_t)(std::lower_bound(code.tokens.begin(), code.tokens.end(), at,
                                         [](const HlslToken &token, size_t offset) { return token.begin < offset; }) -
                        code.tokens.begin());
    size_t list = std::string::npos;
    for (int depth = 0; k-- > 0 && !code.is(k, ";");) {
        if (code.is(k, "}")) {
            depth++;
        } else if (code.is(k, "{") && depth > 0) {
            depth--;
        } else if (code.is(k, "{")) {
            if (k == 0 || !code.is(k - 1, "="))
                continue;
            list = k;
            break;
        }
    }
    if (list == std::string::npos)
        return list;
    size_t first = list - 1;
    while (first > 0 && !code.is(first - 1, ";") && !code.is(first - 1, "}") && !code.is(first - 1, "{"))
        first--;
    for (; is_qualifier(code.word_view(first)); first++)
        if (code.is(first, "static"))
            return std::string::npos;
    if (is_sampler_type(code.word_view(first)) || code.closing(list) >= code.tokens.size())
        return std::string::npos;
    *end = code.tokens[code.closing(list)].end;
    return code.tokens[list - 1].begin;
}

}  // namespace

void blank_text(std::string *s, size_t from, size_t to)
{
    for (size_t i = from; i < to && i < s->size(); i++)
        if ((*s)[i] != '\n')
            (*s)[i] = ' ';
}

bool is_word_char(char c) { return isalnum((unsigned char)c) || c == '_'; }

size_t find_word(const std::string &text, const std::string &word, size_t from)
{
    for (size_t at = text.find(word, from); at != std::string::npos; at = text.find(word, at + 1)) {
        size_t end = at + word.size();
        if ((at == 0 || !is_word_char(text[at - 1])) && (end >= text.size() || !is_word_char(text[end])))
            return at;
    }
    return std::string::npos;
}

void word_before(const std::string &text, size_t at, size_t *start, size_t *end)
{
    *end = at;
    while (*end > 0 && isspace((unsigned char)text[*end - 1]))
        --*end;
    *start = *end;
    while (*start > 0 && is_word_char(text[*start - 1]))
        --*start;
}

HlslScanner::HlslScanner(const std::string &text, size_t from) : text_(text), at_(from), line_start_(from == 0) {}

void HlslScanner::skip_to(size_t at)
{
    at_ = at;
    line_start_ = false;
    directive_ = false;
}

bool HlslScanner::next(HlslToken *token)
{
    const std::string &s = text_;
    while (at_ < s.size()) {
        size_t skip = continuation_at(s, at_);
        if (skip) {
            at_ += skip;
        } else if (s[at_] == '\n') {
            line_start_ = true;
            directive_ = false;
            at_++;
        } else if (isspace((unsigned char)s[at_])) {
            at_++;
        } else {
            break;
        }
    }
    if (at_ >= s.size())
        return false;
    size_t end = at_ + 1;
    HlslTokenKind kind = HlslTokenKind::Punctuation;
    char c = s[at_];
    char after = end < s.size() ? s[end] : '\0';
    if (c == '/' && after == '/') {
        kind = HlslTokenKind::Comment;
        end = logical_line_end(s, at_);
    } else if (c == '/' && after == '*') {
        kind = HlslTokenKind::Comment;
        size_t close = s.find("*/", at_ + 2);
        end = close == std::string::npos ? s.size() : close + 2;
    } else if (c == '"' || c == '\'') {
        kind = HlslTokenKind::Literal;
        while (end < s.size() && s[end] != c && s[end] != '\n')
            end += s[end] == '\\' ? 2 : 1;
        end = end < s.size() && s[end] == c ? end + 1 : std::min(end, s.size());
    } else if (is_word_char(c)) {
        kind = HlslTokenKind::Word;
        while (end < s.size() && is_word_char(s[end]))
            end++;
    } else if (c == '#' && line_start_) {
        directive_ = true;
    }
    if (kind != HlslTokenKind::Comment)
        line_start_ = false;
    *token = {kind, at_, end, directive_};
    at_ = end;
    return true;
}

std::vector<HlslToken> hlsl_code_tokens(const std::string &text)
{
    std::vector<HlslToken> tokens;
    HlslScanner scan(text);
    HlslToken token;
    while (scan.next(&token))
        if (!token.directive && token.kind != HlslTokenKind::Comment)
            tokens.push_back(token);
    return tokens;
}

std::vector<size_t> declaration_ends(const std::string &text)
{
    std::vector<size_t> ends;
    HlslScanner scan(text);
    HlslToken token;
    int brackets = 0, branches = 0;
    size_t pending = std::string::npos;  // the end of a `}` or a directive line, kept until the next token
    bool brace = false, after_hash = false;
    while (scan.next(&token)) {
        if (token.kind == HlslTokenKind::Comment)
            continue;
        char c = text[token.begin];
        size_t line = text.rfind('\n', token.begin);
        line = line == std::string::npos ? 0 : line + 1;
        bool opens_directive = token.directive && c == '#' && text.find_first_not_of(" \t", line) == token.begin;
        if (pending != std::string::npos && (!token.directive || opens_directive)) {
            if (!(brace && c == ';' && !token.directive))
                ends.push_back(pending);
            pending = std::string::npos;
        }
        if (token.directive) {
            std::string_view word(text.data() + token.begin, token.end - token.begin);
            if (after_hash && (word == "if" || word == "ifdef" || word == "ifndef"))
                branches++;
            else if (after_hash && word == "endif" && branches > 0)
                branches--;
            after_hash = opens_directive;
            brace = false;
            pending = brackets == 0 && branches == 0 ? token.end : std::string::npos;
            continue;
        }
        after_hash = false;
        if (c == '(' || c == '[' || c == '{')
            brackets++;
        else if ((c == ')' || c == ']' || c == '}') && brackets > 0)
            brackets--;
        if (brackets == 0 && branches == 0 && c == ';')
            ends.push_back(token.end);
        else if (brackets == 0 && branches == 0 && c == '}')
            pending = token.end, brace = true;
    }
    if (pending != std::string::npos)
        ends.push_back(pending);
    if (ends.empty() || ends.back() < text.size())
        ends.push_back(text.size());
    return ends;
}

std::vector<size_t> logical_line_starts(const std::string &text, const std::vector<size_t> &line_starts)
{
    std::vector<size_t> starts;
    std::vector<std::pair<size_t, size_t>> spanning;  // the tokens read so far that run over a line break
    HlslScanner scan(text);
    HlslToken token;
    bool more = true;
    for (size_t at : line_starts) {
        while (more && (more = scan.next(&token)) && token.end < at)
            if (text.find('\n', token.begin) < token.end)
                spanning.push_back({token.begin, token.end});
        if (more && token.begin < at && text.find('\n', token.begin) < token.end)
            spanning.push_back({token.begin, token.end});
        for (bool moved = true; moved;) {
            moved = false;
            // The line before ends in a continuation: this line is part of it.
            size_t before = at >= 2 && text[at - 1] == '\n' ? at - 2 : std::string::npos;
            if (before != std::string::npos && text[before] == '\\') {
                at = text.rfind('\n', before);
                at = at == std::string::npos ? 0 : at + 1;
                moved = true;
            }
            // Inside a comment (the only token but a continued directive that holds a line break).
            auto after = std::upper_bound(spanning.begin(), spanning.end(), std::make_pair(at, size_t(0)));
            if (after != spanning.begin() && std::prev(after)->first < at && at < std::prev(after)->second) {
                at = text.rfind('\n', std::prev(after)->first);
                at = at == std::string::npos ? 0 : at + 1;
                moved = true;
            }
        }
        starts.push_back(at);
    }
    return starts;
}

int numbered_line(const std::string &text, size_t from, size_t to, int line)
{
    for (size_t at = from; at < to;) {
        size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, 6, "#line ") == 0 && end < to)
            line = atoi(text.c_str() + at + 6) - 1;  // the next line's number, as the directive gives it
        line++;
        at = end + 1;
    }
    return line;
}

SourceLines::SourceLines(const std::string &text) : text_(text)
{
    starts_.push_back(0);
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        starts_.push_back(at + 1);
}

size_t SourceLines::offset(int line, int column) const
{
    if (line < 1 || column < 1 || (size_t)line > starts_.size())
        return std::string::npos;
    size_t at = starts_[line - 1] + (size_t)column - 1;
    return at < text_.size() ? at : std::string::npos;
}

std::string SourceLines::line(int number) const
{
    if (number < 1 || (size_t)number > starts_.size())
        return std::string();
    size_t start = starts_[number - 1];
    size_t end = text_.find('\n', start);
    return text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void SourceLines::position(size_t offset, int *line, int *column) const
{
    size_t index = (size_t)(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
    *line = (int)index + 1;
    *column = (int)(offset - starts_[index]) + 1;
}

void blank_effect_syntax(TextTokens *code)
{
    if (!has_effect_keyword(*code))
        return;
    std::string &s = code->writable;
    // Scanned here, not read from the tokens: a blanked construct ends where
    // its own scan says, which may be inside a comment.
    code->rewritten = true;
    int depth = 0;  // of braces and parentheses: effect syntax is only blanked at file scope
    bool statement_start = true;
    std::set<std::string> typedefs;  // the names typedefs declare, which keep a texture keyword's spelling
    for (size_t i = 0; i < code->tokens.size(); i++) {
        if (!code->is(i, "typedef"))
            continue;
        size_t end = i;
        while (end < code->tokens.size() && !code->is(end, ";"))
            end++;
        typedefs.insert(std::string(code->word_view(end - 1)));
    }
    HlslScanner scan(s);
    HlslToken token;
    // Comments, literals and preprocessor lines are left as they are.
    while (scan.next(&token)) {
        if (token.directive || token.kind == HlslTokenKind::Comment || token.kind == HlslTokenKind::Literal)
            continue;
        if (token.kind == HlslTokenKind::Punctuation) {
            char c = s[token.begin];
            if (c == '{' || c == '(')
                depth++;
            else if ((c == '}' || c == ')') && depth > 0)
                depth--;
            statement_start = c == ';' || c == '}' || c == '{';
            continue;
        }
        size_t start = token.begin;
        size_t i = token.end;
        std::string word = s.substr(start, i - start);
        bool was_start = statement_start;
        statement_start = false;
        if (word == "sampler_state") {
            // `= sampler_state { ... }` leaves a plain declaration behind
            size_t eq = s.rfind('=', start);
            size_t from = eq != std::string::npos && s.find_first_not_of(" \t\r\n", eq + 1) == start ? eq : start;
            size_t open = s.find_first_not_of(" \t\r\n", i);
            if (open == std::string::npos || s[open] != '{')
                continue;
            size_t end = find_end(s, open, '}'), list_end = 0, list = dropped_default(*code, start, &list_end);
            if (list != std::string::npos)
                from = list, end = list_end;
            blank_text(&s, from, end);
            code->wrote(from, end);
            scan.skip_to(end);
        } else if (depth == 0 && was_start &&
                   ((is_texture_keyword(word) && !typedefs.count(word)) || is_shader_object_keyword(word))) {
            size_t end = find_end(s, i, ';');
            blank_text(&s, start, end);
            code->wrote(start, end);
            scan.skip_to(end);
            statement_start = true;
        } else if (depth == 0 && was_start && is_technique_keyword(word)) {
            size_t open = s.find('{', i);
            size_t end = open == std::string::npos ? s.size() : find_end(s, open, '}');
            size_t after = s.find_first_not_of(" \t\r\n", end);
            if (after != std::string::npos && s[after] == ';')
                end = after + 1;
            blank_text(&s, start, end);
            code->wrote(start, end);
            scan.skip_to(end);
            statement_start = true;
        }
    }
}

bool matrix_swizzle_compound_at(const std::string &text, size_t at)
{
    if (at + 2 > text.size() || !strchr("+-*/", text[at]) || text[at + 1] != '=' ||
        (at + 2 < text.size() && text[at + 2] == '='))
        return false;
    size_t start, end;
    word_before(text, at, &start, &end);
    if (start == 0 || text[start - 1] != '.')
        return false;
    return matrix_swizzle(std::string_view(text).substr(start, end - start)).size() >= 2;
}

/* The tree finds each element assignment at its operator's place only for
   tokens read straight from the file: not in a directive (a macro's body) nor
   inside parentheses, which may be a macro's arguments, but for a for
   statement's own. glslang's refusal stays there. */
void blank_matrix_swizzle_compound_operators(TextTokens *code)
{
    std::string &t = code->writable;
    std::vector<bool> open;  // per open parenthesis: a for statement's
    bool after_for = false;
    // A blanked operator leaves the tokens after it as they were.
    for (const HlslToken &token : code->tokens) {
        bool was_for = after_for;
        after_for = token.kind == HlslTokenKind::Word && t.compare(token.begin, token.end - token.begin, "for") == 0;
        if (token.kind != HlslTokenKind::Punctuation)
            continue;
        char c = t[token.begin];
        if (c == '(')
            open.push_back(was_for);
        else if (c == ')' && !open.empty())
            open.pop_back();
        else if (std::find(open.begin(), open.end(), false) == open.end() && matrix_swizzle_compound_at(t, token.begin))
            t[token.begin] = ' ', code->wrote(token.begin, token.begin + 1);
    }
}
