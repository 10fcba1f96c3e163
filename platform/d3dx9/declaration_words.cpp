/* The words of HLSL declarations and where each token of a text stands,
   for the passes that check declarations. */
#include "declaration_words.h"

#include <algorithm>
#include <iterator>

#include <string.h>

namespace {

// string_views, not a set of strings: every word of a text is asked.
const std::string_view kQualifiers[] = {"static", "uniform",     "const",           "extern",       "volatile",
                                        "shared", "groupshared", "row_major",       "column_major", "in",
                                        "out",    "inout",       "nointerpolation", "centroid",     "noperspective"};

const std::string_view kSamplerTypes[] = {"sampler",   "sampler1D",   "sampler2D",
                                          "sampler3D", "samplerCUBE", "SamplerState"};

const std::string_view kScalarTypes[] = {"float", "half",       "double",     "int",      "uint",     "bool",
                                         "dword", "min16float", "min10float", "min16int", "min12int", "min16uint"};

bool is_size(char c) { return c >= '1' && c <= '4'; }

bool is_one_of(std::string_view word, const std::string_view *begin, const std::string_view *end)
{
    return std::find(begin, end, word) != end;
}

}  // namespace

bool is_qualifier(std::string_view word) { return is_one_of(word, std::begin(kQualifiers), std::end(kQualifiers)); }

bool is_sampler_type(std::string_view word)
{
    return is_one_of(word, std::begin(kSamplerTypes), std::end(kSamplerTypes));
}

/* The components of a numeric type: 4 for float4, 6 for float2x3. */
int numeric_components(std::string_view type)
{
    // Every word of the text is asked, so no regex here.
    if (type.empty() || !strchr("fhdiubm", type[0]))
        return 0;
    for (std::string_view scalar : kScalarTypes) {
        if (type.compare(0, scalar.size(), scalar) != 0)
            continue;
        std::string_view size = type.substr(scalar.size());
        if (size.empty())
            return 1;
        if (size.size() == 1 && is_size(size[0]))
            return size[0] - '0';
        if (size.size() == 3 && is_size(size[0]) && size[1] == 'x' && is_size(size[2]))
            return (size[0] - '0') * (size[2] - '0');
    }
    return 0;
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
