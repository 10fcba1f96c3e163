/* Macros defined again with another body: the platform's preprocessor warns
   and takes the new body, glslang's refuses the second #define. */
#include "text/macro_redefinitions.h"

#include "source/hlsl_messages.h"
#include "source/hlsl_source.h"
#include "source/preprocessor_branches.h"
#include "source/text_tokens.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace {

/* A #define as the preprocessor compares two of them: its name, and its
   parameters and body token by token; `(` right after the name makes it a
   function-like macro. */
struct Definition {
    std::string name;
    size_t name_at;
    std::string body;
};

bool read_definition(const std::string &text, const Directive &d, Definition *definition)
{
    if (d.keyword != "define" || d.words.empty())
        return false;
    definition->name = d.words[0];
    definition->name_at = text.find(definition->name, text.find("define", d.begin) + 6);
    const size_t after = definition->name_at + definition->name.size();
    definition->body = after < text.size() && text[after] == '(' ? "(" : " ";
    for (size_t i = 1; i < d.words.size(); i++)
        definition->body += d.words[i] + " ";
    return true;
}

/* Whether every branch that holds `earlier` holds `later` too, so that the
   preprocessor reaches `later` only past `earlier`. */
bool reached_after(const std::vector<ConditionalBranch> &branches, size_t earlier, size_t later)
{
    for (const ConditionalBranch &branch : branches)
        if (earlier >= branch.begin && earlier < branch.end && !(later >= branch.begin && later < branch.end))
            return false;
    return true;
}

/* The comments of a text that go on past a line break, in order. */
std::vector<std::pair<size_t, size_t>> comments_over_lines(const std::string &text)
{
    std::vector<std::pair<size_t, size_t>> comments;
    HlslScanner scanner(text);
    HlslToken token;
    while (scanner.next(&token))
        if (token.kind == HlslTokenKind::Comment && text.find('\n', token.begin) < token.end)
            comments.push_back({token.begin, token.end});
    return comments;
}

/* Whether a line may start at `at`: no comment spans it and the line before
   does not continue onto it. */
bool free_line_start(const std::string &text, const std::vector<std::pair<size_t, size_t>> &comments, size_t at)
{
    if (at >= 2 && text[at - 2] == '\\')
        return false;
    auto after = std::upper_bound(comments.begin(), comments.end(), std::make_pair(at, std::string::npos));
    return after == comments.begin() || std::prev(after)->second <= at;
}

/* The names the other files read so far define: a file included after them may define them again. */
std::set<std::string> names_defined_elsewhere(const std::string &file, const SourceFiles &files)
{
    std::set<std::string> names;
    for (const auto &other : files) {
        if (other.first == file || other.second.find("define") == std::string::npos)
            continue;
        for (const Directive &d : preprocessor_directives(other.second))
            if (d.keyword == "define" && !d.words.empty())
                names.insert(d.words[0]);
    }
    return names;
}

}  // namespace

void undefine_redefined_macros(const MacroSources &sources, TextTokens *code, std::string *warnings)
{
    const std::string &text = code->text;
    if (text.find("define") == std::string::npos)
        return;
    std::vector<Directive> list = preprocessor_directives(text);
    std::map<std::string, Definition> last;  // name -> its definition the preprocessor surely read last
    for (const auto &define : sources.caller_defines)
        last[define.first] = {define.first, std::string::npos, " " + define.second + " "};
    std::set<std::string> seen, elsewhere;
    bool included = false, elsewhere_read = false;
    std::optional<std::vector<ConditionalBranch>> branches;
    std::vector<std::pair<size_t, size_t>> inactive;  // in order, apart
    LinesBefore lines;
    std::optional<std::vector<std::pair<size_t, size_t>>> comments;
    std::optional<SourceLines> positions;
    for (const Directive &d : list) {
        if (d.keyword == "include")
            included = true;
        if (d.keyword == "undef" && !d.words.empty())
            last.erase(d.words[0]);
        Definition definition;
        if (!read_definition(text, d, &definition))
            continue;
        if (!branches) {
            branches = conditional_branches(text);
            inactive = inactive_branches(text);
        }
        if (!sources.main && !elsewhere_read) {
            elsewhere = names_defined_elsewhere(sources.file, *sources.files);
            elsewhere_read = true;
        }
        const std::string &name = definition.name;
        auto before = last.find(name);
        const bool redefined = before != last.end();
        if (redefined || seen.count(name) || included || elsewhere.count(name)) {
            size_t line_start = text.rfind('\n', d.begin);
            line_start = line_start == std::string::npos ? 0 : line_start + 1;
            if (!comments)
                comments = comments_over_lines(text);
            if (free_line_start(text, *comments, line_start))
                lines.add(text, line_start, "#undef " + name + "\n");
        }
        auto after = std::upper_bound(inactive.begin(), inactive.end(), std::make_pair(d.begin, std::string::npos));
        if (after != inactive.begin() && std::prev(after)->second > d.begin)
            continue;  // a branch the preprocessor leaves out defines nothing
        if (redefined && before->second.body != definition.body &&
            (before->second.name_at == std::string::npos ||
             reached_after(*branches, before->second.name_at, d.begin))) {
            int line = 0, column = 0;
            if (!positions)
                positions.emplace(text);
            positions->position(definition.name_at, &line, &column);
            *warnings +=
                diagnostic_line(sources.file, line, column, "warning X1519", "'" + name + "' : macro redefinition");
        }
        seen.insert(name);
        last[name] = definition;
    }
    lines.insert_into(code);
}
