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
};

std::string source_line(const SourceFiles &files, const std::string &file, int line)
{
    auto found = files.find(file);
    return found == files.end() ? std::string() : SourceLines(found->second).line(line);
}

/* 1-based column of `token` on the line, where a token of the code starts
   with it and a word does not go on past it; 0 when absent. */
int find_token(const SourceFiles &files, const std::string &file, int line, const std::string &token)
{
    auto found = files.find(file);
    if (found == files.end() || token.empty())
        return 0;
    const std::string &text = found->second;
    SourceLines lines(text);
    size_t first = lines.offset(line, 1);
    if (first == std::string::npos)
        return 0;
    size_t last = first + lines.line(line).size();
    HlslScanner scan(text);
    HlslToken at;
    while (scan.next(&at) && at.begin < last) {
        size_t end = at.begin + token.size();
        if (at.begin < first || at.kind == HlslTokenKind::Comment || text.compare(at.begin, token.size(), token) != 0)
            continue;
        if (end >= text.size() || !is_word_char(text[end]) || !is_word_char(token.back()))
            return (int)(at.begin - first) + 1;
    }
    return 0;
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
                if (entries.back().column == 0)
                    entries.back().column = column;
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
                if (entry.text.compare(close + 1, std::string::npos, " : Expected") == 0)
                    entry.text = "syntax error: expected '" + token + "'";
                else
                    entry.column = find_token(files, entry.file, entry.line, token);
            }
        } else {
            entry.file = fallback_file;
            entry.line = 1;
            entry.column = 1;
            entry.text = body;
        }
        entry.text = hlsl_type_names(entry.text);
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
HlslDiagnostic error_at(const glslang::TSourceLoc &loc, const std::string &name, const std::string &text)
{
    HlslDiagnostic error;
    error.file = loc.getFilenameStr();
    error.line = loc.line;
    error.column = loc.column;
    error.name = name;
    error.text = "'" + name + "' : " + text;
    return error;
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
