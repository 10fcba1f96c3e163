/* Rule: in ps_3_0 a texture is a sampler register fixed when the shader is
   compiled, so a texture variable that is not a uniform stands for the
   uniform given to it (`static Texture2D t = tex;`, or `t = tex;` in the
   function that reads it); one given nothing, or what is not a uniform, is
   refused. */
#include "text/object_variables.h"

#include "readers/declaration_words.h"
#include "source/hlsl_source.h"
#include "text/aggregate_text.h"
#include "text/aggregate_types.h"

#include <map>
#include <set>
#include <string_view>

namespace {

/* A texture variable's declaration: `[qualifiers] TYPE NAME [= GIVEN];`. */
struct Declaration {
    size_t type, name;
    size_t start = 0, end = 0;  // the statement's first token and its `;`; end 0: another form, or in a block
    bool uniform = false;
    size_t given = 0;  // the name token after `=`
    size_t body = 0;   // the function body it stands in (its `{`), 0 at file scope
};

/* Whether any texture variable may be read as its uniform: a texture type
   after static, before `NAME =`, or inside braces. The one pass every file
   pays. */
bool has_texture_variables(const HlslCode &code)
{
    if (code.text.find("exture") == std::string::npos)
        return false;  // every texture type word holds it
    int depth = 0;
    for (size_t i = 0; i < code.tokens.size(); i++) {
        depth += code.is(i, "{") ? 1 : code.is(i, "}") ? -1 : 0;
        if (!code.word_view(i).empty() && is_texture_type(code.word_view(i)) &&
            (depth > 0 || (i > 0 && code.is(i - 1, "static")) || code.is(i + 2, "=")))
            return true;
    }
    return false;
}

/* Whether `NAME =` at token `k` assigns NAME (not `==`). */
bool assigned(const HlslCode &code, size_t k) { return code.is(k + 1, "=") && !code.is(k + 2, "="); }

/* Whether token `k` reads the variable it names: not a member, not a
   declaration's name, not assigned. */
bool read_at(const HlslCode &code, size_t k)
{
    bool declared = k > 0 && !code.word_view(k - 1).empty() && !code.is(k - 1, "return");
    return !code.member(k) && !declared && !assigned(code, k);
}

/* What one variable becomes: each use the uniform, and the statements that
   declare and give it blanked. */
struct Resolution {
    std::string variable;
    std::vector<size_t> uses;
    std::string uniform;
    std::vector<std::pair<size_t, size_t>> blanked;
};

class TextureVariables {
public:
    explicit TextureVariables(const HlslCode &code) : code_(code) { read_declarations(); }

    /* The variables the text shows the uniform of. */
    std::vector<Resolution> resolutions() const
    {
        std::set<std::string_view> in_directives;  // a macro may stand for a use the tokens do not show
        HlslScanner scanner(code_.text);
        for (HlslToken token; scanner.next(&token);) {
            if (token.directive && token.kind == HlslTokenKind::Word)
                in_directives.insert(std::string_view(code_.text).substr(token.begin, token.end - token.begin));
        }
        std::vector<Resolution> found;
        for (const auto &declared : by_name_) {
            Resolution resolution;
            if (declared.second.size() == 1 && in_directives.count(declared.first) == 0 &&
                resolve(declared.second[0], &resolution))
                found.push_back(resolution);
        }
        return found;
    }

private:
    void read_declarations()
    {
        const Scopes scopes = scopes_of(code_);
        std::vector<size_t> opens;
        for (size_t i = 0; i + 1 < code_.tokens.size(); i++) {
            if (code_.is(i, "{"))
                opens.push_back(i);
            else if (code_.is(i, "}") && !opens.empty())
                opens.pop_back();
            if (code_.word_view(i).empty() || !is_texture_type(code_.word_view(i)) || code_.member(i) ||
                code_.word_view(i + 1).empty())
                continue;
            Declaration d{i, i + 1};
            bool is_static = false;
            d.start = i;
            while (d.start > 0 && is_qualifier(code_.word_view(d.start - 1)))
                is_static = code_.is(--d.start, "static") || is_static;
            d.uniform = opens.empty() && !scopes.params[i] && !is_static;
            d.body = scopes.body[i] && opens.size() == 1 ? opens[0] : 0;
            bool here = d.body != 0 || (opens.empty() && !scopes.params[i]);  // not a parameter, nor in a block
            if (code_.is(i + 2, "=") && !code_.word_view(i + 3).empty() && code_.is(i + 4, ";"))
                d.given = i + 3, d.end = here ? i + 4 : 0;
            else if (code_.is(i + 2, ";"))
                d.end = here ? i + 2 : 0;
            by_name_[code_.at(i + 1)].push_back(d);
        }
    }

    /* Whether the name at token `given` is a texture uniform declared once
       before it, of the type `type`, never assigned. */
    bool uniform_at(size_t given, std::string_view type) const
    {
        auto declared = by_name_.find(code_.at(given));
        if (declared == by_name_.end() || declared->second.size() != 1)
            return false;
        const Declaration &uniform = declared->second[0];
        if (!uniform.uniform || uniform.name > given || code_.at(uniform.type) != type)
            return false;
        for (size_t k = 0; k < code_.tokens.size(); k++) {
            if (code_.at(k) == code_.at(given) && k != uniform.name && !code_.member(k) && !read_at(code_, k))
                return false;
        }
        return true;
    }

    /* The function body (its `{`) token `k` stands in at the body's own
       level, not in a block of it; 0 for another place. */
    size_t body_of(size_t k) const
    {
        size_t body = 0;
        int depth = 0;
        for (size_t j = 0; j < k; j++) {
            if (code_.is(j, "{") && depth++ == 0)
                body = j;
            else if (code_.is(j, "}") && depth > 0)
                depth--;
        }
        bool function = body >= 1 && (code_.is(body - 1, ")") || (body >= 2 && code_.is(body - 2, ":")));
        return depth == 1 && function ? body : 0;
    }

    bool resolve(const Declaration &d, Resolution *resolution) const
    {
        if (d.end == 0 || d.uniform)
            return false;
        size_t assignment = 0;
        for (size_t k = 0; k < code_.tokens.size(); k++) {
            if (code_.at(k) != code_.at(d.name) || k == d.name || code_.member(k))
                continue;
            if (assigned(code_, k) && assignment == 0 && d.given == 0)
                assignment = k;
            else if (read_at(code_, k))
                resolution->uses.push_back(k);
            else
                return false;
        }
        // Given in its declaration, or by one statement of a function body;
        // read after it, in its scope.
        size_t given = d.given, from = d.end, to = d.body ? code_.closing(d.body) : code_.tokens.size();
        if (assignment != 0) {
            size_t body = body_of(assignment);
            bool statement =
                code_.is(assignment - 1, ";") || code_.is(assignment - 1, "{") || code_.is(assignment - 1, "}");
            if (!statement || !code_.is(assignment + 3, ";") || body == 0 || (d.body != 0 && d.body != body))
                return false;
            given = assignment + 2, from = assignment + 3, to = code_.closing(body);
            resolution->blanked.push_back({assignment, assignment + 3});
        }
        if (given == 0 || resolution->uses.empty() || !uniform_at(given, code_.at(d.type)))
            return false;
        for (size_t use : resolution->uses) {
            if (use <= from || use >= to)
                return false;
        }
        resolution->variable = code_.at(d.name);
        resolution->uniform = code_.at(given);
        resolution->blanked.push_back({d.start, d.end});
        return true;
    }

    const HlslCode &code_;
    std::map<std::string_view, std::vector<Declaration>> by_name_;
};

}  // namespace

void resolve_object_variables(TextTokens *tokens, GeneratedNames *names)
{
    TextTokens &code = *tokens;
    if (!has_texture_variables(code))
        return;
    const std::vector<Resolution> resolutions = TextureVariables(code).resolutions();
    LinesBefore lines;
    std::map<size_t, std::string> uses;  // in the text's order, for the lines put before them
    for (const Resolution &resolution : resolutions) {
        for (size_t use : resolution.uses)
            uses[use] = resolution.uniform;
    }
    std::set<std::string> left;  // a use not rewritten reads the variable, which stays and is refused later
    for (const auto &use : uses) {
        const std::string written(code.at(use.first));
        if (use.second.size() <= written.size()) {
            code.put(use.first, use.first, use.second);
            continue;
        }
        // A name too short for the macro's takes the method called on it too: `t.Sample`.
        size_t last = use.first, line_start;
        std::string body = use.second;
        if (code.is(use.first + 1, ".") && !code.word_view(use.first + 2).empty() &&
            code.text.find('\n', code.tokens[use.first].begin) > code.tokens[use.first + 2].begin)
            last = use.first + 2, body += "." + std::string(code.at(last));
        const std::string name = names->name([](int n) { return "_G" + std::to_string(n); }, code.text);
        if (name.empty() || !code_line_start(code, use.first, &line_start) || !code.put(use.first, last, name)) {
            left.insert(written);
            continue;
        }
        lines.add(code.text, line_start, "#undef " + name + "\n#define " + name + " " + body + "\n");
    }
    for (const Resolution &resolution : resolutions) {
        if (left.count(resolution.variable) != 0)
            continue;
        for (const auto &statement : resolution.blanked)
            code.put(statement.first, statement.second, "");
    }
    lines.insert_into(&code);
}
