/* The platform's rules on the source text before glslang parses it: bare
   stage attributes are blanked, and mul() with a one-component vector and a
   call of a shader's function named like an intrinsic on literals get the
   names of preamble macros of the same length. */
#include "calls/source_rules.h"

#include "calls/half_overloads.h"
#include "calls/matrix_overloads.h"
#include "source/generated_names.h"
#include "source/hlsl_words.h"
#include "readers/spelled_types.h"
#include "source/text_tokens.h"

#include <map>
#include <set>
#include <string_view>
#include <vector>

#include <ctype.h>
#include <string.h>

namespace {

using Code = HlslCode;

}  // namespace

/* Rule: an entry-point attribute of another stage written without its
   arguments ([numthreads], [maxvertexcount], ...) means nothing to a pixel
   shader, and the platform's compiler ignores it. glslang reads the
   arguments regardless: it crashes on [numthreads] and refuses the others.
   Only a bracket where an attribute can stand counts, not an index. */
void blank_bare_stage_attributes(TextTokens *tokens)
{
    TextTokens &code = *tokens;
    static const char *const kStageAttributes[] = {"numthreads",        "maxvertexcount", "domain",
                                                   "partitioning",      "outputtopology", "outputcontrolpoints",
                                                   "patchconstantfunc", "instance"};
    bool attribute_place = true;  // at the start, after ; { } or an attribute
    for (size_t i = 0; i < code.tokens.size(); i++) {
        bool place = attribute_place;
        attribute_place = code.is(i, ";") || code.is(i, "{") || code.is(i, "}");
        if (!place || !code.is(i, "["))
            continue;
        size_t close = i + 1;
        while (close < code.tokens.size() && !code.is(close, "]") && !code.is(close, "["))
            close++;
        if (!code.is(close, "]"))
            continue;
        attribute_place = true;
        if (close != i + 2)
            continue;
        for (const char *name : kStageAttributes)
            if (code.word(i + 1) == name)
                code.put(i, close, "");
        i = close;
    }
}

namespace {

/* `float1` and the like: a vector of one component. */
bool is_one_component_type(std::string_view word)
{
    if (word.empty() || word.back() != '1')
        return false;
    const NumericType type = numeric_type(word);
    return type.scalar && type.rows == 0 && type.columns == 1;
}

/* The names declared with a one-component vector type anywhere in the text
   (`float1 v`, parameters too). */
std::set<std::string> one_component_names(const Code &code)
{
    std::set<std::string> names;
    for (size_t i = 0; i + 1 < code.tokens.size(); i++)
        if (is_one_component_type(code.word_view(i)) && !code.word_view(i + 1).empty())
            names.insert(code.word(i + 1));
    return names;
}

/* Whether the argument from token `first` to `end` is one component: a name
   declared so, or a one-component constructor. */
bool one_component(const Code &code, const std::set<std::string> &names, size_t first, size_t end)
{
    if (end == first + 1)
        return names.count(code.word(first)) > 0;
    return is_one_component_type(code.word_view(first)) && code.is(first + 1, "(");
}

}  // namespace

/* Rule: in mul() a one-component vector is a one-row matrix on the left and
   a one-column matrix on the right, so the matrix is cut to its first row
   (column): mul(v, M) = v.x * M[0], mul(M, v) = M's first column * v.x.
   glslang's size matching for mul crashes on it. The call is given the name
   of a preamble macro that computes that, `_1m` or `_m1`. */
void one_component_mul_calls(TextTokens *tokens)
{
    TextTokens &code = *tokens;
    std::set<std::string> names = one_component_names(code);
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        if (!code.is(i, "mul") || !code.is(i + 1, "(") || (i > 0 && code.is(i - 1, ".")))
            continue;
        std::vector<size_t> starts;
        size_t at = call_arguments(code, i + 1, &starts);
        if (starts.size() != 2 || at == std::string::npos)
            continue;
        bool left = one_component(code, names, starts[0], starts[1] - 1);
        bool right = one_component(code, names, starts[1], at);
        if (left != right)
            code.put(i, i, left ? "_1m" : "_m1");
    }
}

namespace {

/* A number written out, signed or not: `0.1`, `-2`, `1e3f`. */
bool is_literal(const Code &code, size_t first, size_t end)
{
    if (first < end && (code.is(first, "-") || code.is(first, "+")))
        first++;
    if (first >= end || !(isdigit((unsigned char)code.text[code.tokens[first].begin]) || code.is(first, ".")))
        return false;
    for (size_t i = first; i < end; i++)
        if (code.tokens[i].kind != HlslTokenKind::Word && !code.is(i, ".") && !code.is(i, "-") && !code.is(i, "+"))
            return false;
    return true;
}

/* The type of a parameter: the word before its name, which stands before a
   semantic, a default value or the end. */
std::string parameter_type(const Code &code, size_t first, size_t end)
{
    size_t last = first;
    while (last < end && !code.is(last, ":") && !code.is(last, "="))
        last++;
    return last >= first + 2 ? code.word(last - 2) : std::string();
}

/* Rule: a call on literals only, of a name the shader's own function shares
   with an intrinsic, calls the shader's function (`max(0.1, 0.2)` a
   max(float2, float2) of the shader's); a literal has no type of its own
   to match the intrinsic's exactly, as glslang gives it. Other calls resolve
   among both as glslang resolves them (`asin(x)` of a float x stays the
   intrinsic beside an asin(float2)). The call gets the name of a preamble
   macro of the same length that casts each literal to the one such function
   of that many parameters. */
bool is_intrinsic(std::string_view word) { return intrinsic_named(word) != nullptr; }

}  // namespace

void literal_calls_of_own_functions(TextTokens *tokens, std::string *preamble, GeneratedNames *names)
{
    TextTokens &code = *tokens;
    std::map<std::pair<std::string, size_t>, std::set<std::vector<std::string>>> own;  // name, count: types
    std::set<std::string> own_names;
    int depth = 0;
    std::vector<size_t> starts;
    for (size_t i = 0; i < code.tokens.size(); i++) {
        if (code.is(i, "{") || code.is(i, "("))
            depth++;
        else if ((code.is(i, "}") || code.is(i, ")")) && depth > 0)
            depth--;
        if (depth != 0 || i == 0 || code.word_view(i - 1).empty() || !is_intrinsic(code.word_view(i)) ||
            !code.is(i + 1, "("))
            continue;
        size_t close = call_arguments(code, i + 1, &starts);
        if (close == std::string::npos)
            continue;
        std::vector<std::string> types;
        for (size_t k = 0; k < starts.size(); k++)
            types.push_back(parameter_type(code, starts[k], k + 1 < starts.size() ? starts[k + 1] - 1 : close));
        own[{code.word(i), types.size()}].insert(types);
        if (!own_names.count(code.word(i)))
            *preamble += "#define layer_own_" + code.word(i) + "\n";
        own_names.insert(code.word(i));
    }
    // Without a function of the shader's own named like an intrinsic no call is one of them.
    if (own.empty())
        return;
    std::map<std::pair<std::string, size_t>, std::string> macros;
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        if (!is_intrinsic(code.word_view(i)) || !code.is(i + 1, "(") || (i > 0 && code.is(i - 1, ".")) ||
            (i > 0 && !code.word_view(i - 1).empty() && !code.is(i - 1, "return")))
            continue;
        size_t close = call_arguments(code, i + 1, &starts);
        auto found = own.find({code.word(i), starts.size()});
        if (close == std::string::npos || found == own.end() || found->second.size() != 1)
            continue;
        const std::vector<std::string> &types = *found->second.begin();
        bool literals = true;
        for (size_t k = 0; k < starts.size() && literals; k++)
            literals =
                !types[k].empty() && is_literal(code, starts[k], k + 1 < starts.size() ? starts[k + 1] - 1 : close);
        if (!literals || (!macros.count(found->first) && macros.size() >= 10))
            continue;
        std::string &macro = macros[found->first];
        if (macro.empty()) {
            const size_t length = code.word(i).size();
            macro = names->name(
                [&](int n) { return n < 10 ? "_" + std::string(length - 2, 'h') + (char)('0' + n) : std::string(); },
                code.text);
            if (macro.empty())
                continue;
            std::string parameters, casts;
            for (size_t k = 0; k < types.size(); k++) {
                std::string name = "layer_a" + std::to_string(k);
                parameters += (k ? ", " : "") + name;
                casts += (k ? ", (" : "(") + types[k] + ")(" + name + ")";
            }
            *preamble += "#define " + macro + "(" + parameters + ") " + code.word(i) + "(" + casts + ")\n";
        }
        code.put(i, i, macro);  // as long as the name
    }
}

/* Rule: a scalar is a one-component vector to the vector intrinsics:
   normalize(x) = x * rsq(x * x), which is 1 or -1; glslang finds the call
   ambiguous. noise() is computed only by texture-fill shaders, and
   check_shapes refuses a call the entry point reaches: one it never reaches
   compiles, and glslang crashes on it, so it becomes a stub. Each call gets
   the name of a preamble function of the same length. */
void scalar_vector_intrinsic_calls(TextTokens *tokens, std::string *preamble, GeneratedNames *names)
{
    TextTokens &code = *tokens;
    bool calls = false;
    for (size_t i = 0; i < code.tokens.size() && !calls; i++)
        calls = code.word_view(i) == "normalize" || code.word_view(i) == "noise";
    if (!calls)
        return;
    std::map<std::string, std::string> functions;  // intrinsic: its function
    std::set<std::string> own;
    for (size_t i = 1; i + 1 < code.tokens.size(); i++)
        if (code.is(i + 1, "(") && !code.word_view(i - 1).empty() && !code.is(i - 1, "return"))
            own.insert(code.word(i));
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        const std::string word = code.word(i);
        if ((word != "normalize" && word != "noise") || !code.is(i + 1, "(") || code.member(i) || own.count(word))
            continue;
        const std::vector<std::pair<size_t, size_t>> arguments = call_argument_ranges(code, i + 1);
        if (arguments.size() != 1)
            continue;
        const NumericType type = spelled_type(code, arguments[0].first, arguments[0].second);
        if (word == "normalize" && (!type.scalar || type.rows > 0 || type.columns > 1))
            continue;
        std::string &name = functions[word];
        if (name.empty()) {
            const size_t length = word.size();
            name = names->name(
                [&](int n) {
                    std::string digits = GeneratedNames::digits(n, length - 2);
                    return digits.empty() ? digits : "_" + std::string(1, word[0]) + digits;
                },
                code.text);
            if (name.empty())
                continue;
            *preamble += word == "normalize"
                             ? "float " + name + "(float layer_x) { return layer_x * rsqrt(layer_x * layer_x); }\n"
                             : "#define " + name + "(layer_x) 0.0\n";
        }
        code.put(i, i, name);  // as long as the intrinsic
    }
}
