/* Finding the index glslang refused as out of range in the author's text,
   and replacing it, columns kept. glslang names the line and the value, not
   the bracket: a bracket whose index reads as that value is tried first. A mark
   is given back when the next parse refuses anything other than an index
   out of range, or, for a bracket that did not read as the value, the same
   index again. */
#include "text/index_marks.h"

#include "source/hlsl_code.h"
#include "source/hlsl_source.h"

#include <stdlib.h>

const char kIndexMarkName[] = "_";
const char kIndexMarkDeclaration[] = "static int _;\n";

namespace {

/* Every mark made or tried costs a parse of the whole shader. */
const int kMostParses = 24;

/* The first "FILE(LINE,COL): error: TEXT" line of a converted log. */
bool first_error(const std::string &log, HlslDiagnostic *error)
{
    const std::string kind = "): error: ";
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find('\n', start);
        std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? log.size() : end + 1;
        size_t at = line.find(kind);
        size_t open = line.rfind('(', at);
        if (at == std::string::npos || open == std::string::npos)
            continue;
        error->file = line.substr(0, open);
        error->line = atoi(line.c_str() + open + 1);
        error->text = line.substr(at + kind.size());
        return true;
    }
    return false;
}

/* glslang's "'[' :  array index out of range '100'" (vector, matrix, or
   none for a negative index), with the value it names. */
bool out_of_range(const HlslDiagnostic &error, std::string *value)
{
    const std::string &text = error.text;
    size_t at = text.find("index out of range '");
    if (text.compare(0, 3, "'['") != 0 || at == std::string::npos || text.back() != '\'')
        return false;
    size_t from = at + 20;
    *value = text.substr(from, text.size() - 1 - from);
    return true;
}

bool plain_number(const std::string &s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

bool same_error(const HlslDiagnostic &a, const HlslDiagnostic &b)
{
    return a.file == b.file && a.line == b.line && a.text == b.text;
}

/* The index brackets on the error's line not marked or tried yet, the ones
   that read as `value` first; a plain number other than the value is no
   candidate. */
bool next_bracket(const HlslDiagnostic &error, const std::string &value, const std::string &text,
                  const IndexMarks &marks, IndexMark *mark, bool *trusted)
{
    const HlslCode code(text);
    SourceLines lines(text);
    size_t first = lines.offset(error.line, 1);
    if (first == std::string::npos)
        return false;
    size_t last = first + lines.line(error.line).size();
    bool found = false;
    for (size_t i = 1; i < code.tokens.size() && code.tokens[i].begin < last; i++) {
        const HlslToken &before = code.tokens[i - 1];
        if (code.tokens[i].begin < first || !code.is(i, "[") ||
            !(before.kind == HlslTokenKind::Word || code.is(i - 1, "]") || code.is(i - 1, ")")))
            continue;
        size_t close = code.closing(i);
        if (close >= code.tokens.size() || close == i + 1)
            continue;
        std::string index;
        for (size_t k = i + 1; k < close; k++)
            index += code.at(k);
        size_t open = code.tokens[i].begin;
        bool taken = marks.tried.count({error.file, open}) != 0;
        for (const IndexMark &made : marks.marks)
            taken = taken || (made.file == error.file && made.open == open);
        if (taken || (plain_number(index) && index != value))
            continue;
        bool reads_as_value = index == value;
        if (found && (*trusted || !reads_as_value))
            continue;
        found = true;
        *trusted = reads_as_value;
        mark->file = error.file;
        mark->open = open;
        mark->close = code.tokens[close].begin;
        lines.position(open, &mark->line, &mark->column);
        mark->text = error.text;
    }
    return found;
}

}  // namespace

bool mark_out_of_range_index(const std::string &log, const SourceFiles &files, IndexMarks *marks)
{
    if (++marks->parses > kMostParses)
        return false;
    HlslDiagnostic error;
    std::string value;
    bool refused = first_error(log, &error) && out_of_range(error, &value);
    // A mark that left glslang refusing something else, or an untrusted one
    // after which it refuses the same index, was not the index refused: it
    // goes back as written. (A declaration's size reads as the value too.)
    if (!marks->marks.empty() && (!refused || (!marks->trusted && same_error(error, marks->last_error)))) {
        marks->tried.insert({marks->marks.back().file, marks->marks.back().open});
        marks->marks.pop_back();
        error = marks->last_error;
        refused = out_of_range(error, &value);
    }
    auto text = files.find(error.file);
    IndexMark mark;
    bool trusted = false;
    if (!refused || text == files.end() || !next_bracket(error, value, text->second, *marks, &mark, &trusted))
        return false;
    marks->marks.push_back(mark);
    marks->trusted = trusted;
    marks->last_error = error;
    return true;
}

void apply_index_marks(const IndexMarks &marks, const std::string &file, TextTokens *code)
{
    std::string *text = &code->writable;
    for (const IndexMark &mark : marks.marks) {
        if (mark.file != file || mark.close > text->size())
            continue;
        blank_text(text, mark.open + 1, mark.close);
        (*text)[mark.open + 1] = kIndexMarkName[0];
        code->wrote(mark.open + 1, mark.close);
    }
}
