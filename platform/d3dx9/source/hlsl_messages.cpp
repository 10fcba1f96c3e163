/* Turning glslang's info log and the stages' own errors into
   "FILE(LINE,COL): kind: TEXT" lines, and finding a word's place in the
   sources for errors glslang gives no location for.

   glslang 12 writes "ERROR: FILE:LINE: 'TOKEN' : TEXT" without a column. In its
   enhanced mode it stops at the first error and adds "FILE(LINE): error at
   column N, HLSL parsing failed.", where N is the column of the last character
   of the token the parser stopped on. */
#include "source/hlsl_messages.h"

#include "source/hlsl_source.h"

#include <glslang/Include/Common.h>

#include <ctype.h>
#include <regex>
#include <sstream>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

struct Entry {
    std::string kind;  // "error" or "warning"
    std::string file;
    int line = 0;
    int column = 0;
    std::string text;
    std::string token;  // the token the text quotes, found on the line
};

std::string source_line(const SourceFiles &files, const std::string &file, int line)
{
    auto found = files.find(file);
    return found == files.end() ? std::string() : SourceLines(found->second).line(line);
}

/* A line of a file: the file's text, the line's [first, last) offsets, and
   the tokens of the file up to the line's end, comments left out. */
struct SourceLine {
    const std::string *text = nullptr;
    size_t first = 0, last = 0;
    std::vector<HlslToken> tokens;
};

bool find_line(const SourceFiles &files, const std::string &file, int line, SourceLine *found_line)
{
    auto found = files.find(file);
    if (found == files.end())
        return false;
    SourceLines lines(found->second);
    size_t first = lines.offset(line, 1);
    if (first == std::string::npos)
        return false;
    *found_line = {&found->second, first, first + lines.line(line).size(), {}};
    HlslScanner scan(found->second);
    HlslToken at;
    while (scan.next(&at) && at.begin < found_line->last)
        if (at.kind != HlslTokenKind::Comment)
            found_line->tokens.push_back(at);
    return true;
}

/* 1-based column of `token` on the line, where a token of the code starts
   with it and a word does not go on past it; 0 when absent. With `stop`,
   the parser's stop column, the last such token that starts by it: the
   parser stops just past what it refuses (`float a = 1; float a = 2;`). */
int find_token(const SourceFiles &files, const std::string &file, int line, const std::string &token, int stop = 0)
{
    SourceLine at_line;
    if (token.empty() || !find_line(files, file, line, &at_line))
        return 0;
    const std::string &text = *at_line.text;
    const size_t first = at_line.first;
    int column = 0;
    for (const HlslToken &at : at_line.tokens) {
        size_t end = at.begin + token.size();
        if (at.begin < first || text.compare(at.begin, token.size(), token) != 0)
            continue;
        if (end >= text.size() || !is_word_char(text[end]) || !is_word_char(token.back())) {
            int found = (int)(at.begin - first) + 1;
            if (stop <= 0)
                return found;
            if (found > stop)
                break;
            column = found;
        }
    }
    return column;
}

/* Where a `;` expected on a line with no stop column belongs: the last `}`
   of the line that follows neither `;` nor a brace, the end of a statement
   written without its `;` (`{ return 1 }`); 0 where there is none. */
int missing_semicolon_column(const SourceFiles &files, const std::string &file, int line)
{
    SourceLine at_line;
    if (!find_line(files, file, line, &at_line))
        return 0;
    const std::string &text = *at_line.text;
    const size_t first = at_line.first;
    char before = 0;
    int column = 0;
    for (const HlslToken &at : at_line.tokens) {
        if (at.directive)
            continue;
        if (at.begin >= first && text[at.begin] == '}' && before && !strchr(";{}", before))
            column = (int)(at.begin - first) + 1;
        before = text[at.end - 1];
    }
    return column;
}

/* The variable an assignment on the line writes, in the last statement that
   starts before `stop` (0: the line's first assignment): the word before
   its `=`, or before the index that comes first. Its column in `column`. */
std::string assignment_target(const SourceFiles &files, const std::string &file, int line, int stop, int *column)
{
    SourceLine at_line;
    if (!find_line(files, file, line, &at_line))
        return std::string();
    const std::string &text = *at_line.text;
    const size_t first = at_line.first;
    std::vector<HlslToken> statement;
    std::string target;
    for (const HlslToken &at : at_line.tokens) {
        if (stop > 0 && at.begin >= first + stop)
            break;
        if (at.directive)
            continue;
        const char c = text[at.begin];
        if (at.kind == HlslTokenKind::Punctuation && strchr(";{}", c)) {
            statement.clear();
            continue;
        }
        const bool assigns = c == '=' && at.kind == HlslTokenKind::Punctuation && at.begin + 1 < text.size() &&
                             text[at.begin + 1] != '=' && !strchr("=!<>", text[at.begin - 1]);
        if (assigns && at.begin >= first && (stop > 0 || target.empty())) {
            int depth = 0;
            for (size_t i = statement.size(); i-- > 0;) {
                const HlslToken &t = statement[i];
                depth += text[t.begin] == ']' ? 1 : text[t.begin] == '[' ? -1 : 0;
                if (depth == 0 && t.kind == HlslTokenKind::Word && t.begin >= first) {
                    target = text.substr(t.begin, t.end - t.begin);
                    *column = (int)(t.begin - first) + 1;
                    break;
                }
            }
        }
        statement.push_back(at);
    }
    return target;
}

/* glslang's messages that name no token, in HLSL terms at the token they
   are about: a mul() whose vector is longer than the matrix is shortened,
   an assignment of a value that does not convert names its variable. */
void name_unnamed(const SourceFiles &files, Entry *entry, int stop)
{
    if (entry->text == "'' : mul() matrix size mismatch") {
        entry->token = "mul";
        entry->text = "'mul' : implicit truncation of vector type";
        entry->column = find_token(files, entry->file, entry->line, "mul", stop);
    } else if (entry->text == "'' : could not create assignment" ||
               entry->text.find("cannot implicitly convert the assigned value") != std::string::npos) {
        int column = 0;
        std::string target = assignment_target(files, entry->file, entry->line, stop, &column);
        if (target.empty())
            return;
        entry->token = target;
        entry->column = column;
        entry->text = "'" + target + "' : cannot implicitly convert the assigned value to the type of '" + target + "'";
    }
}

/* glslang's column is the token's last character: walk back to its first. */
int token_start(const std::string &line, int column)
{
    int at = column - 1;
    if (at < 0 || at >= (int)line.size() || !is_word_char(line[at]))
        return column;
    while (at > 0 && is_word_char(line[at - 1]))
        at--;
    return at + 1;
}

/* glslang describes types as GLSL does, with their storage: ' temp
   3-component vector of float', ' uniform 2X3 matrix of float' (rows first,
   as HLSL spells it), ' temp 4-element array of float'. Messages give them as
   HLSL spells them: 'float3', 'float2x3', 'float[4]'. Only error texts pass
   through here, so the regular expressions cost nothing in a compile that
   succeeds. */
std::string hlsl_type_names(std::string text)
{
    // A type starts after a quote, a struct's brace or a member's comma.
    static const std::string storage = "(?:(?:temp|const|uniform|in|out|inout|global|smooth|flat|noperspective|"
                                       "centroid|highp|mediump|lowp) )+";
    static const std::regex quoted("' ?" + storage), first_member("\\{ ?" + storage), member(", +" + storage),
        struct_end("([\\w\\]])\\}");
    static const std::regex vector("([1-4])-component vector of ([A-Za-z_]\\w*)");
    static const std::regex matrix("([1-4])X([1-4]) matrix of ([A-Za-z_]\\w*)");
    static const std::regex array("([0-9]+)-element array of ([A-Za-z_]\\w*)");
    if (text.find(" of ") == std::string::npos && text.find("' temp ") == std::string::npos &&
        text.find("structure{") == std::string::npos)
        return text;
    text = std::regex_replace(text, vector, "$2$1");
    text = std::regex_replace(text, matrix, "$3$1x$2");
    // Innermost first: "2-element array of float[3]" is float[2][3].
    for (std::string before; before != text;) {
        before = text;
        text = std::regex_replace(text, array, "$2[$1]", std::regex_constants::format_first_only);
    }
    text = std::regex_replace(text, quoted, "'");
    if (text.find("structure{") == std::string::npos)
        return text;
    // structure{ temp float a,  temp float2 b} is struct { float a; float2 b; }.
    text = std::regex_replace(text, first_member, "{ ");
    text = std::regex_replace(text, member, "; ");
    text = std::regex_replace(text, struct_end, "$1; }");
    for (size_t at = 0; (at = text.find("structure{", at)) != std::string::npos;)
        text.replace(at, 10, "struct {");
    return text;
}

/* "FILE:LINE: REST" -> parts; false when the text has no such location. */
bool split_location(const std::string &s, std::string *file, int *line, std::string *rest)
{
    for (size_t colon = s.find(':'); colon != std::string::npos; colon = s.find(':', colon + 1)) {
        size_t digits = colon + 1;
        size_t end = digits;
        while (end < s.size() && isdigit((unsigned char)s[end]))
            end++;
        if (end > digits && end < s.size() && s[end] == ':') {
            *file = s.substr(0, colon);
            *line = atoi(s.c_str() + digits);
            size_t text = s.find_first_not_of(' ', end + 1);
            *rest = text == std::string::npos ? std::string() : s.substr(text);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string diagnostic_line(const std::string &file, int line, int column, const char *kind, const std::string &text)
{
    std::ostringstream out;
    out << file << '(' << line << ',' << column << "): " << kind << ": " << text << '\n';
    return out.str();
}

std::string convert_glslang_log(const std::string &log, const SourceFiles &files, const std::string &fallback_file)
{
    std::vector<Entry> entries;
    std::istringstream lines(log);
    std::string raw;
    while (std::getline(lines, raw)) {
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\r'))
            raw.pop_back();
        if (raw.empty())
            continue;
        Entry entry;
        std::string body;
        if (raw.compare(0, 7, "ERROR: ") == 0) {
            entry.kind = "error";
            body = raw.substr(7);
        } else if (raw.compare(0, 9, "WARNING: ") == 0) {
            entry.kind = "warning";
            body = raw.substr(9);
        } else {
            size_t marker = raw.find("): error at column ");
            size_t open = raw.rfind('(', marker);
            if (marker == std::string::npos || open == std::string::npos)
                continue;
            // The parser's stop position: it gives the column of the error before it.
            std::string file = raw.substr(0, open);
            int line = atoi(raw.c_str() + open + 1);
            int column = token_start(source_line(files, file, line), atoi(raw.c_str() + marker + 19));
            if (!entries.empty() && entries.back().kind == "error" && entries.back().file == file &&
                entries.back().line == line) {
                Entry &error = entries.back();
                name_unnamed(files, &error, column);
                int at = find_token(files, file, line, error.token, column);
                error.column = at > 0 ? at : error.token.empty() || error.column == 0 ? column : error.column;
            } else if (!entries.empty() && entries.back().kind == "error" && entries.back().file != file) {
                // The parse stopped in the including file, past the #include of the file the error is in.
                continue;
            } else {
                entry.kind = "error";
                entry.file = file;
                entry.line = line;
                entry.column = column;
                entry.text = "syntax error";
                entries.push_back(entry);
            }
            continue;
        }
        if (body.find("compilation errors.  No code generated.") != std::string::npos ||
            body.find("compilation error.  No code generated.") != std::string::npos)
            continue;
        // register(iN) names ps_3_0's integer registers, which the register passes read themselves.
        if (entry.kind == "warning" && body.find("ignoring unrecognized register type i") != std::string::npos)
            continue;
        if (split_location(body, &entry.file, &entry.line, &entry.text)) {
            size_t close =
                entry.text.size() > 2 && entry.text[0] == '\'' ? entry.text.find('\'', 1) : std::string::npos;
            if (close != std::string::npos) {
                std::string token = entry.text.substr(1, close - 1);
                // "'X' : Expected" names what was missing; the parser's stop column is the place.
                const bool follows_error = !entries.empty() && entries.back().kind == "error" &&
                                           entries.back().file == entry.file && entries.back().line == entry.line;
                if (entry.text.compare(close + 1, std::string::npos, " : Expected") == 0 && follows_error)
                    continue;  // the parser's second word on the error before it
                if (entry.text.compare(close + 1, std::string::npos, " : Expected") == 0) {
                    entry.text = "syntax error: expected '" + token + "'";
                    if (token == ";")
                        entry.column = missing_semicolon_column(files, entry.file, entry.line);
                } else {
                    entry.token = token;
                    entry.column = find_token(files, entry.file, entry.line, token);
                }
            }
        } else {
            entry.file = fallback_file;
            entry.line = 1;
            entry.column = 1;
            entry.text = body;
        }
        entry.text = hlsl_type_names(entry.text);
        name_unnamed(files, &entry, 0);
        entries.push_back(entry);
    }

    std::string out;
    for (const Entry &entry : entries)
        out += diagnostic_line(entry.file, entry.line, entry.column > 0 ? entry.column : 1, entry.kind.c_str(),
                               entry.text);
    return out;
}

/* Linker objects of samplers and inputs carry no source location: such
   errors name the variable, and the caller finds its declaration. */
HlslDiagnostic error_at(const std::string &file, int line, int column, const std::string &name, const std::string &text)
{
    HlslDiagnostic error;
    error.file = file;
    error.line = line;
    error.column = column;
    error.name = name;
    error.text = "'" + name + "' : " + text;
    return error;
}

HlslDiagnostic error_at(const glslang::TSourceLoc &loc, const std::string &name, const std::string &text)
{
    return error_at(loc.getFilenameStr(), loc.line, loc.column, name, text);
}

bool locate_word(const SourceFiles &files, const std::string &main_file, const std::string &word, std::string *file,
                 int *line, int *column)
{
    std::vector<std::string> order = {main_file};
    for (const auto &entry : files)
        if (entry.first != main_file)
            order.push_back(entry.first);
    for (const std::string &name : order) {
        auto found = files.find(name);
        if (found == files.end())
            continue;
        const std::string &text = found->second;
        HlslScanner scan(text);
        HlslToken token;
        while (scan.next(&token)) {
            if (token.kind == HlslTokenKind::Word && text.compare(token.begin, token.end - token.begin, word) == 0) {
                *file = name;
                SourceLines(text).position(token.begin, line, column);
                return true;
            }
        }
    }
    return false;
}
