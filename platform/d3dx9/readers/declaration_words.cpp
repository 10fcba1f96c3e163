/* The words of HLSL declarations and where each token of a text stands,
   for the passes that check declarations; the numeric types are
   hlsl_words.cpp's. */
#include "readers/declaration_words.h"

#include <iterator>

#include <string.h>

namespace {

// string_views, not a set of strings: every word of a text is asked.
const std::string_view kQualifiers[] = {"static", "uniform",     "const",           "extern",       "volatile",
                                        "shared", "groupshared", "row_major",       "column_major", "in",
                                        "out",    "inout",       "nointerpolation", "centroid",     "noperspective"};

const std::string_view kSamplerTypes[] = {"sampler",   "sampler1D",   "sampler2D",
                                          "sampler3D", "samplerCUBE", "SamplerState"};

bool is_one_of(std::string_view word, const std::string_view *begin, const std::string_view *end)
{
    for (const std::string_view *at = begin; at != end; ++at)
        if (*at == word)
            return true;
    return false;
}

}  // namespace

bool is_qualifier(std::string_view word)
{
    // Every word of a text is asked, and most are told by their first letter.
    if (word.empty() || !strchr("sucevgrion", word[0]))
        return false;
    return is_one_of(word, std::begin(kQualifiers), std::end(kQualifiers));
}

bool is_sampler_type(std::string_view word)
{
    return is_one_of(word, std::begin(kSamplerTypes), std::end(kSamplerTypes));
}

std::string overload_type(std::string_view type)
{
    if (numeric_components(type) == 1 && type.size() > 1 && type.back() == '1' && type[type.size() - 2] != 'x')
        type.remove_suffix(1);
    return std::string(type);
}

Scopes scopes_of(const HlslCode &code)
{
    Scopes scopes{std::vector<bool>(code.tokens.size()), std::vector<bool>(code.tokens.size())};
    int braces = 0, parens = 0;
    bool in_body = false, in_params = false, declares_function = false;
    for (size_t i = 0; i < code.tokens.size(); i++) {
        if (code.is(i, "(")) {
            std::string_view before = code.word_view(i - 1);
            if (i > 0 && braces == 0 && parens == 0 && !before.empty() && before != "register" &&
                before != "packoffset") {
                declares_function = in_params = true;
            }
            parens++;
        } else if (code.is(i, ")") && parens > 0 && --parens == 0) {
            in_params = false;
        } else if (code.is(i, "{")) {
            in_body = in_body || (braces == 0 && parens == 0 && declares_function);
            braces++;
        } else if (code.is(i, "}") && braces > 0 && --braces == 0) {
            in_body = false;
        }
        if (parens == 0 && (code.is(i, ";") || code.is(i, "{") || code.is(i, "}")))
            declares_function = false;
        scopes.body[i] = in_body;
        scopes.params[i] = in_params && parens > 0;
    }
    return scopes;
}

namespace {

/* The parameter types of the function whose '(' is token `open`, and the
   token after its ')'. */
std::vector<std::string> parameter_types(const HlslCode &code, size_t open, size_t *after)
{
    std::vector<std::string> types;
    bool type_next = true;
    int depth = 0;
    size_t i = open + 1;
    for (; i < code.tokens.size(); i++) {
        if (code.is(i, "(") || code.is(i, "["))
            depth++;
        else if ((code.is(i, ")") || code.is(i, "]")) && depth-- == 0)
            break;
        else if (depth == 0 && code.is(i, ","))
            type_next = true;
        else if (type_next && !code.word_view(i).empty() && !is_qualifier(code.word_view(i)))
            types.push_back(code.word(i)), type_next = false;
    }
    *after = i + 1;
    return types;
}

}  // namespace

std::vector<FunctionDeclaration> function_declarations(const HlslCode &code, const Scopes &scopes)
{
    std::vector<FunctionDeclaration> declarations;
    for (size_t i = 1; i + 1 < code.tokens.size(); i++) {
        if (!code.is(i + 1, "(") || code.word_view(i).empty() || code.word_view(i - 1).empty() || scopes.body[i] ||
            scopes.params[i])
            continue;
        size_t after = 0;
        FunctionDeclaration declaration{i, parameter_types(code, i + 1, &after), false};
        while (after < code.tokens.size() && !code.is(after, "{") && !code.is(after, ";"))
            after++;
        if (after < code.tokens.size()) {
            declaration.body = code.is(after, "{");
            declarations.push_back(std::move(declaration));
        }
    }
    return declarations;
}
