/* #pragma pack_matrix and typedefs, read with the one scanner: the packing
   each place of the text is under, in the order the preprocessor reads the
   files (an #include reads the included file at its line). Conditional
   directives are not evaluated: a pragma inside #if 0 still counts. */
#include "source/matrix_packing.h"

#include "source/hlsl_source.h"

#include <map>

using namespace glslang;

namespace {

struct Change {
    size_t at;
    TLayoutMatrix packing;
    bool set;  // a pragma (or the compile's flag) gave it: there is a latent majority
};
typedef std::map<std::string, std::vector<Change>> Timeline;

std::string token_text(const std::string &text, const HlslToken &token)
{
    return text.substr(token.begin, token.end - token.begin);
}

/* The tokens of the directive that starts at `token` (a '#'), and the offset
   where it ends. */
std::vector<std::string> directive_at(const std::string &text, HlslScanner *scan, HlslToken *token, size_t *end)
{
    std::vector<std::string> words{"#"};
    *end = token->end;
    while (scan->next(token) && token->directive && text.compare(token->begin, 1, "#") != 0) {
        if (token->kind != HlslTokenKind::Comment)
            words.push_back(token_text(text, *token));
        *end = token->end;
    }
    return words;
}

void walk(const SourceFiles &files, const std::string &name, TLayoutMatrix *state, bool *set, Timeline *timeline,
          int depth)
{
    auto found = files.find(name);
    if (found == files.end() || timeline->count(name) || depth > 64)
        return;
    std::vector<Change> &changes = (*timeline)[name];
    changes.push_back({0, *state, *set});
    const std::string &text = found->second;
    HlslScanner scan(text);
    HlslToken token;
    bool more = scan.next(&token);
    while (more) {
        if (!token.directive || text.compare(token.begin, 1, "#") != 0) {
            more = scan.next(&token);
            continue;
        }
        size_t end = 0;
        std::vector<std::string> words = directive_at(text, &scan, &token, &end);
        more = token.end > end;  // the token that ended the directive is not read yet
        if (words.size() >= 5 && words[1] == "pragma" && words[2] == "pack_matrix" && words[3] == "(") {
            if (words[4] == "row_major" || words[4] == "column_major") {
                *state = words[4] == "row_major" ? ElmColumnMajor : ElmRowMajor;
                *set = true;
                changes.push_back({end, *state, *set});
            }
        } else if (words.size() >= 3 && words[1] == "include") {
            std::string header;
            if (words[2].size() >= 2 && words[2][0] == '"')
                header = words[2].substr(1, words[2].size() - 2);
            else
                for (size_t i = 3; i < words.size() && words[i] != ">"; i++)
                    header += words[i];
            std::string resolved = resolve_include(header, name);
            walk(files, files.count(resolved) ? resolved : header, state, set, timeline, depth + 1);
            changes.push_back({end, *state, *set});
        }
    }
}

/* The packing in force at offset `at` of `file`, and whether a pragma (or
   the flag) gave it. */
Change packing_at(const Timeline &timeline, const std::string &file, size_t at, TLayoutMatrix fallback)
{
    Change packing = {at, fallback, false};
    auto found = timeline.find(file);
    if (found == timeline.end())
        return packing;
    for (const Change &change : found->second)
        if (change.at <= at)
            packing = change;
    return packing;
}

/* The word just before `at` (the type of a declaration at its name). */
std::string type_before(const std::string &text, size_t at)
{
    size_t start, end;
    word_before(text, at, &start, &end);
    return text.substr(start, end - start);
}

/* A typedef as the scanner reads it: its words, where it starts, whether
   the name it declares is an array. */
struct Typedef {
    std::string file;
    size_t at = 0;
    std::vector<std::string> words;
    bool array = false;
};

bool find_typedef(const SourceFiles &files, const std::string &type, Typedef *found)
{
    for (const auto &entry : files) {
        const std::string &text = entry.second;
        if (text.find(type) == std::string::npos)
            continue;
        HlslScanner scan(text);
        HlslToken token;
        while (scan.next(&token)) {
            if (token.kind != HlslTokenKind::Word || token.directive || token_text(text, token) != "typedef")
                continue;
            Typedef typedef_ = {entry.first, token.begin, {}, false};
            // The name is the last word before its array size or the ';'.
            while (scan.next(&token) && !(token.kind == HlslTokenKind::Punctuation && text[token.begin] == ';')) {
                if (token.kind == HlslTokenKind::Word && !typedef_.array)
                    typedef_.words.push_back(token_text(text, token));
                typedef_.array =
                    typedef_.array || (token.kind == HlslTokenKind::Punctuation && text[token.begin] == '[');
            }
            if (!typedef_.words.empty() && typedef_.words.back() == type) {
                *found = typedef_;
                return true;
            }
        }
    }
    return false;
}

/* Rule: the packing of a matrix of type `type` declared at `at`. A packing
   word on a typedef is its own; a typedef of an array of matrices keeps the
   latent majority where it is declared (column-major while there is none),
   as a struct's members do; a plain matrix typedef keeps it only if a pragma
   had set one, else it takes the packing where it is used. A typedef of a
   typedef follows it from its own place. */
TLayoutMatrix packing_of(const RegisterSource &source, const Timeline &timeline, const std::string &type,
                         const std::string &file, size_t at, TLayoutMatrix fallback, int depth)
{
    Typedef found;
    if (depth > 16 || !find_typedef(*source.files, type, &found))
        return packing_at(timeline, file, at, fallback).packing;
    for (const std::string &word : found.words)
        if (word == "row_major" || word == "column_major")
            return word == "row_major" ? ElmColumnMajor : ElmRowMajor;
    Change there = packing_at(timeline, found.file, found.at, fallback);
    if (found.words.size() >= 2) {
        const std::string &base = found.words[found.words.size() - 2];
        Typedef inner;
        if (base != type && find_typedef(*source.files, base, &inner))
            return packing_of(source, timeline, base, found.file, found.at, fallback, depth + 1);
    }
    if (found.array || there.set)
        return there.packing;
    return packing_at(timeline, file, at, fallback).packing;
}

}  // namespace

/* Rule: #pragma pack_matrix sets the packing of the matrices declared after
   it (a struct's members where the struct is declared), and a typedef keeps
   the packing it was declared under, as packing_of says. */
TLayoutMatrix matrix_packing_at(const RegisterSource &source, const TSourceLoc &loc, TLayoutMatrix fallback)
{
    bool any = false;
    for (const auto &file : *source.files)
        any = any || file.second.find("pack_matrix") != std::string::npos ||
              file.second.find("_major") != std::string::npos;  // a packing word on a typedef
    if (!any)
        return fallback;
    Timeline timeline;
    TLayoutMatrix state = fallback;
    bool set = source.row_major;
    walk(*source.files, source.main_file, &state, &set, &timeline, 0);

    const std::string file = loc.getFilenameStr();
    auto found = source.files->find(file);
    if (found == source.files->end())
        return fallback;
    size_t at = SourceLines(found->second).offset(loc.line, loc.column);
    if (at == std::string::npos)
        return fallback;
    // At the name (a global) or just after it (glslang's place of a struct member).
    const std::string &text = found->second;
    size_t start = at, end = at;
    if (at >= text.size() || !is_word_char(text[at]))
        word_before(text, at, &start, &end);
    return packing_of(source, timeline, type_before(text, start), file, at, fallback, 0);
}
