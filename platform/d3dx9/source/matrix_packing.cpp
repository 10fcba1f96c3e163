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

void walk(const SourceFiles &files, const std::string &name, TLayoutMatrix *state, Timeline *timeline, int depth)
{
    auto found = files.find(name);
    if (found == files.end() || timeline->count(name) || depth > 64)
        return;
    std::vector<Change> &changes = (*timeline)[name];
    changes.push_back({0, *state});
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
                changes.push_back({end, *state});
            }
        } else if (words.size() >= 3 && words[1] == "include") {
            std::string header;
            if (words[2].size() >= 2 && words[2][0] == '"')
                header = words[2].substr(1, words[2].size() - 2);
            else
                for (size_t i = 3; i < words.size() && words[i] != ">"; i++)
                    header += words[i];
            std::string resolved = resolve_include(header, name);
            walk(files, files.count(resolved) ? resolved : header, state, timeline, depth + 1);
            changes.push_back({end, *state});
        }
    }
}

TLayoutMatrix packing_at(const Timeline &timeline, const std::string &file, size_t at, TLayoutMatrix fallback)
{
    auto found = timeline.find(file);
    if (found == timeline.end())
        return fallback;
    TLayoutMatrix packing = fallback;
    for (const Change &change : found->second)
        if (change.at <= at)
            packing = change.packing;
    return packing;
}

/* The word just before `at` (the type of a declaration at its name). */
std::string type_before(const std::string &text, size_t at)
{
    size_t start, end;
    word_before(text, at, &start, &end);
    return text.substr(start, end - start);
}

}  // namespace

/* Rule: #pragma pack_matrix sets the packing of the matrices declared after
   it, and a typedef keeps the packing it was declared under. */
TLayoutMatrix matrix_packing_at(const RegisterSource &source, const TSourceLoc &loc, TLayoutMatrix fallback)
{
    bool any = false;
    for (const auto &file : *source.files)
        any = any || file.second.find("pack_matrix") != std::string::npos;
    if (!any)
        return fallback;
    Timeline timeline;
    TLayoutMatrix state = fallback;
    walk(*source.files, source.main_file, &state, &timeline, 0);

    const std::string file = loc.getFilenameStr();
    auto found = source.files->find(file);
    if (found == source.files->end())
        return fallback;
    size_t at = SourceLines(found->second).offset(loc.line, loc.column);
    if (at == std::string::npos)
        return fallback;
    const std::string type = type_before(found->second, at);
    // `typedef [row_major|column_major] float2x2 NAME;`
    for (const auto &entry : *source.files) {
        const std::string &text = entry.second;
        HlslScanner scan(text);
        HlslToken token;
        while (scan.next(&token)) {
            if (token.kind != HlslTokenKind::Word || token.directive || token_text(text, token) != "typedef")
                continue;
            size_t start = token.begin;
            std::vector<std::string> words;
            while (scan.next(&token) && !(token.kind == HlslTokenKind::Punctuation && text[token.begin] == ';'))
                if (token.kind == HlslTokenKind::Word)
                    words.push_back(token_text(text, token));
            if (words.empty() || words.back() != type)
                continue;
            for (const std::string &word : words)
                if (word == "row_major" || word == "column_major")
                    return word == "row_major" ? ElmColumnMajor : ElmRowMajor;
            return packing_at(timeline, entry.first, start, fallback);
        }
    }
    return packing_at(timeline, file, at, fallback);
}
