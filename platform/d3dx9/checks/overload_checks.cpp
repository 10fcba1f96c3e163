/* The overload refusals, read with hlsl_source's scanner from the function
   definitions at file scope, and the overloads no call tells apart taken out
   of what glslang reads. */
#include "checks/overload_checks.h"

#include "readers/declaration_words.h"
#include "source/hlsl_source.h"
#include "source/hlsl_words.h"
#include "source/text_tokens.h"
#include "text/aggregate_types.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include <ctype.h>

namespace {

/* A parameter type as the platform's overload resolution tells types apart:
   float1 is float, and a matrix of at most 4 components is the vector of as
   many (float2x2 is float4, float1x3 float3). */
std::string overload_class(const std::string &type)
{
    NumericType numeric = numeric_type(type);
    if (!numeric.matrix() || numeric.components() > 4)
        return overload_type(type);
    const std::string scalar(numeric.scalar->name);
    return numeric.components() == 1 ? scalar : scalar + std::to_string(numeric.components());
}

/* Rule: overloads whose parameters are of one class each (above) may both be
   declared, but the platform cannot tell them apart: every call is ambiguous. */
bool same_to_the_platform(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    bool same = a.size() == b.size() && a != b;
    for (size_t k = 0; same && k < a.size(); k++)
        same = overload_class(a[k]) == overload_class(b[k]);
    return same;
}

/* Whether a word is a type that overload_class reads as another. */
bool has_other_class(std::string_view word)
{
    NumericType numeric = numeric_type(word);
    return numeric.scalar && (numeric.matrix() ? numeric.components() <= 4 : word.back() == '1');
}

/* For each name declared with two overloads the platform cannot tell apart:
   the later declaration of the pair. */
std::map<std::string, const FunctionDeclaration *> twins(const HlslCode &code,
                                                         const std::vector<FunctionDeclaration> &declarations)
{
    std::map<std::string, const FunctionDeclaration *> found;
    std::map<std::string, std::vector<const FunctionDeclaration *>> functions;
    for (const FunctionDeclaration &declaration : declarations) {
        const std::string name = code.word(declaration.name);
        for (const FunctionDeclaration *earlier : functions[name])
            if (same_to_the_platform(earlier->types, declaration.types) && !found.count(name))
                found[name] = &declaration;
        functions[name].push_back(&declaration);
    }
    return found;
}

bool names_other_classes(const HlslCode &code)
{
    for (size_t i = 0; i < code.tokens.size(); i++)
        if (code.tokens[i].kind == HlslTokenKind::Word && has_other_class(code.word_view(i)))
            return true;
    return false;
}

/* The arguments of the call whose `(` is token `open`: each one's first and
   last token. */
std::vector<std::pair<size_t, size_t>> call_arguments(const HlslCode &code, size_t open)
{
    std::vector<std::pair<size_t, size_t>> arguments;
    size_t first = open + 1;
    for (size_t i = open + 1, depth = 0; i < code.tokens.size(); i++) {
        if (code.is(i, "(") || code.is(i, "[") || code.is(i, "{")) {
            depth++;
        } else if (depth > 0 && (code.is(i, ")") || code.is(i, "]") || code.is(i, "}"))) {
            depth--;
        } else if (depth == 0 && (code.is(i, ",") || code.is(i, ")"))) {
            if (i > first)
                arguments.push_back({first, i - 1});
            first = i + 1;
            if (code.is(i, ")"))
                break;
        }
    }
    return arguments;
}

/* Rule: an unsuffixed integer literal is as near int as uint, and a bool
   literal as near int as float: a call whose two overloads differ only
   there is ambiguous. The literal's text, when the argument is one token. */
bool ties(const HlslCode &code, std::pair<size_t, size_t> argument, const std::string &a, const std::string &b)
{
    if (argument.first != argument.second)
        return false;
    const std::string word = code.word(argument.first);
    if (word == "true" || word == "false")
        return (a == "int" && b == "float") || (a == "float" && b == "int");
    const HlslToken &token = code.tokens[argument.first];
    bool integer = token.kind == HlslTokenKind::Word && token.end > token.begin;
    for (size_t c = token.begin; integer && c < token.end; c++)
        integer = isdigit((unsigned char)code.text[c]) != 0;
    return integer && ((a == "int" && b == "uint") || (a == "uint" && b == "int"));
}

/* The overload pair with `count` parameters a call cannot choose between:
   the only two with that count, which differ in one parameter only, where the
   argument's literal ties. */
bool ambiguous_literal_call(const HlslCode &code, const std::vector<const FunctionDeclaration *> &overloads,
                            const std::vector<std::pair<size_t, size_t>> &arguments)
{
    std::vector<const FunctionDeclaration *> candidates;
    for (const FunctionDeclaration *overload : overloads)
        if (overload->types.size() == arguments.size() && overload->body)
            candidates.push_back(overload);
    if (candidates.size() != 2)
        return false;
    const std::vector<std::string> &a = candidates[0]->types, &b = candidates[1]->types;
    size_t differ = 0, at = 0;
    for (size_t k = 0; k < a.size(); k++)
        if (a[k] != b[k])
            differ++, at = k;
    return differ == 1 && ties(code, arguments[at], a[at], b[at]);
}

/* An argument's numeric type where the text shows it: a literal's own
   (an integer is int, with u uint; a bool literal bool; a number with a
   point or an exponent float, with h half), else the type aggregate_types
   reads. Empty where not shown or not numeric. */
std::string argument_type(const HlslCode &code, const AggregateTypes &types, std::pair<size_t, size_t> argument,
                          bool *literal)
{
    static const std::regex integer("-?[0-9]+([uU]?)"), real("-?([0-9]*\\.[0-9]*|[0-9]+)([eE][-+]?[0-9]+)?([fFhH]?)");
    std::string text;
    for (size_t i = argument.first; i <= argument.second; i++)
        text += code.text.substr(code.tokens[i].begin, code.tokens[i].end - code.tokens[i].begin);
    std::smatch match;
    *literal = true;
    if (text == "true" || text == "false")
        return "bool";
    if (std::regex_match(text, match, integer))
        return match[1].length() ? "uint" : "int";
    if (std::regex_match(text, match, real))
        return match[3] == "h" || match[3] == "H" ? "half" : "float";
    *literal = false;
    AggregateType type;
    bool chain = false;
    if (!types.value_type(argument.first, argument.second + 1, &type, &chain) || !type.dims.empty() ||
        !numeric_type(type.base).scalar)
        return std::string();
    return type.base;
}

/* How far an argument of type `a` is from a parameter of type `p`, as the
   platform ranks overloads: 0 the same (float1 is float, float2x2 float4);
   1 a scalar widened to a vector of its type; 2 a promotion (float to
   double, half to float), widened or not; 3 another component type; 4 fewer
   components of the same type (however many fewer); 5 fewer of another
   type. -1 where no conversion exists (more components but from a scalar). */
int conversion_rank(const std::string &a, const std::string &p)
{
    if (overload_class(a) == overload_class(p))
        return 0;
    const NumericType from = numeric_type(a), to = numeric_type(p);
    if (!from.scalar || !to.scalar)
        return -1;
    const bool same = from.scalar->name == to.scalar->name;
    const std::string_view f = from.scalar->name, t = to.scalar->name;
    const bool promotes = (f == "float" && t == "double") || (f == "half" && (t == "float" || t == "double"));
    const int fc = from.components(), tc = to.components();
    bool narrows = false, splats = false;
    if (from.matrix() && to.matrix())
        narrows = to.rows <= from.rows && to.columns <= from.columns && fc != tc;
    else if (from.matrix() || to.matrix())
        return fc == tc && same ? 0 : -1;
    else if (fc == 1 && tc > 1)
        splats = true;
    else if (tc < fc)
        narrows = true;
    else if (tc > fc)
        return -1;
    if (narrows)
        return same ? 4 : 5;
    if (splats)
        return same ? 1 : promotes ? 2 : 3;
    return promotes ? 2 : 3;
}

/* The overload the platform chooses for a call: the one no worse for any
   argument and better for one than each other; -1 when there is none
   (`*tie` then says whether the platform surely refuses the call: one
   argument, not a literal, two overloads as near as a widening, a
   narrowing, or a bool's conversion). */
int chosen_overload(const std::vector<std::vector<int>> &ranks, bool one_shown_argument, const std::string &type,
                    bool *tie)
{
    *tie = false;
    for (size_t c = 0; c < ranks.size(); c++) {
        bool best = true;
        for (size_t o = 0; o < ranks.size() && best; o++) {
            if (o == c)
                continue;
            bool no_worse = true, better = false;
            for (size_t k = 0; k < ranks[c].size(); k++) {
                no_worse = no_worse && ranks[c][k] <= ranks[o][k];
                better = better || ranks[c][k] < ranks[o][k];
            }
            best = no_worse && better;
        }
        if (best)
            return (int)c;
    }
    if (one_shown_argument) {
        int least = 99, at_least = 0;
        for (const std::vector<int> &rank : ranks)
            least = std::min(least, rank[0]);
        for (const std::vector<int> &rank : ranks)
            at_least += rank[0] == least;
        *tie = at_least > 1 && (least == 1 || least == 4 || (least == 3 && type == "bool"));
    }
    return -1;
}

/* The parameters of the declaration whose name is token `name` include an
   out or inout one. */
bool writes_arguments(const HlslCode &code, size_t name)
{
    for (size_t i = name + 2; i < code.tokens.size() && !code.is(i, ")"); i++)
        if (code.is(i, "out") || code.is(i, "inout"))
            return true;
    return false;
}

/* One call to an overloaded function resolved: refused when the platform
   finds two overloads as near; else, where it chooses an overload by a
   conversion, an overload of exactly the arguments' types that converts
   them and calls the chosen one, so that glslang's resolution (which
   prefers double, and never narrows a vector to a scalar) reaches it too. */
struct CallResolution {
    std::string refusal;     // why the call is ambiguous
    std::string forwarding;  // the overload to add, as one line
};

CallResolution resolve_call(const HlslCode &code, const AggregateTypes &types,
                            const std::vector<const FunctionDeclaration *> &overloads, size_t call)
{
    CallResolution resolution;
    const std::vector<std::pair<size_t, size_t>> arguments = call_arguments(code, call + 1);
    std::vector<const FunctionDeclaration *> candidates;
    for (const FunctionDeclaration *overload : overloads)
        if (overload->types.size() == arguments.size() && !arguments.empty()) {
            if (writes_arguments(code, overload->name))
                return resolution;
            candidates.push_back(overload);
        }
    if (candidates.size() < 2)
        return resolution;
    std::vector<std::string> argument_types;
    bool any_literal = false;
    for (const auto &argument : arguments) {
        bool literal = false;
        argument_types.push_back(argument_type(code, types, argument, &literal));
        any_literal = any_literal || literal;
        if (argument_types.back().empty())
            return resolution;
    }
    // half against float is half_overloads.cpp's, which types what glslang would not.
    for (const std::string &type : argument_types)
        if (scalar_type(type) == "half")
            return resolution;
    for (const FunctionDeclaration *candidate : candidates)
        for (const std::string &type : candidate->types)
            if (scalar_type(type) == "half")
                return resolution;
    std::vector<std::vector<int>> ranks;
    std::vector<const FunctionDeclaration *> viable;
    for (const FunctionDeclaration *candidate : candidates) {
        std::vector<int> rank;
        for (size_t k = 0; k < arguments.size(); k++)
            rank.push_back(conversion_rank(argument_types[k], candidate->types[k]));
        if (std::find(rank.begin(), rank.end(), -1) == rank.end()) {
            ranks.push_back(rank);
            viable.push_back(candidate);
        }
    }
    bool tie = false;
    int chosen =
        viable.empty() ? -1 : chosen_overload(ranks, arguments.size() == 1 && !any_literal, argument_types[0], &tie);
    if (tie) {
        resolution.refusal = "two overloads are as near the argument's type '" + argument_types[0] + "'";
        return resolution;
    }
    if (chosen < 0 || std::count(ranks[chosen].begin(), ranks[chosen].end(), 0) == (long)ranks[chosen].size())
        return resolution;
    for (const FunctionDeclaration *candidate : candidates)
        if (candidate->types == argument_types)
            return resolution;
    const FunctionDeclaration &target = *viable[chosen];
    const std::string result = code.word(target.name - 1), name = code.word(target.name);
    if (!numeric_type(result).scalar && result != "void")
        return resolution;
    std::string parameters, forwarded;
    for (size_t k = 0; k < arguments.size(); k++) {
        const std::string parameter = "layer_a" + std::to_string(k);
        parameters += (k ? ", " : "") + argument_types[k] + " " + parameter;
        forwarded += (k ? ", " : "") + std::string("(") + target.types[k] + ")" + parameter;
    }
    resolution.forwarding = result + " " + name + "(" + parameters + ") { " + (result == "void" ? "" : "return ") +
                            name + "(" + forwarded + "); }\n";
    return resolution;
}

}  // namespace

bool check_overloads(const std::string &file, const HlslCode &code, const Scopes &scopes,
                     std::vector<HlslDiagnostic> *errors)
{
    const std::vector<FunctionDeclaration> declarations = function_declarations(code, scopes);
    std::map<std::string, std::vector<const FunctionDeclaration *>> overloads;
    for (const FunctionDeclaration &declaration : declarations)
        overloads[code.word(declaration.name)].push_back(&declaration);
    bool overloaded = false;
    for (const auto &name : overloads)
        overloaded = overloaded || name.second.size() > 1;
    if (!overloaded)
        return true;
    const std::map<std::string, const FunctionDeclaration *> found =
        names_other_classes(code) ? twins(code, declarations) : std::map<std::string, const FunctionDeclaration *>();
    const AggregateTypes types(code);
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        if (!scopes.body[i] || !code.is(i + 1, "("))
            continue;
        auto named = overloads.find(code.word(i));
        if (named == overloads.end() || named->second.size() < 2)
            continue;
        std::string why;
        if (found.count(named->first))
            why = "its overloads differ only by a type against another of as many components (float1 and float, "
                  "float2x2 and float4)";
        else if (ambiguous_literal_call(code, named->second, call_arguments(code, i + 1)))
            why = "a literal argument is as near one overload's parameter as the other's";
        else
            why = resolve_call(code, types, named->second, i).refusal;
        if (why.empty())
            continue;
        HlslDiagnostic error;
        error.file = file;
        SourceLines(code.text).position(code.tokens[i].begin, &error.line, &error.column);
        error.name = named->first;
        error.text = "'" + error.name + "' : ambiguous call to overloaded function: " + why;
        errors->push_back(error);
        return false;
    }
    return true;
}

void blank_uncalled_overload_twins(TextTokens *code)
{
    if (!names_other_classes(*code))
        return;
    const Scopes scopes = scopes_of(*code);
    const std::vector<FunctionDeclaration> declarations = function_declarations(*code, scopes);
    for (const auto &twin : twins(*code, declarations)) {
        if (!twin.second->body)
            continue;
        // A call would have been refused: the twin is never called, and goes.
        size_t first = twin.second->name;
        while (first > 0 && !code->is(first - 1, ";") && !code->is(first - 1, "}") && !code->is(first - 1, "]"))
            first--;
        size_t last = twin.second->name;
        while (last < code->tokens.size() && !code->is(last, "{"))
            last++;
        for (int depth = 0; last < code->tokens.size(); last++) {
            depth += code->is(last, "{") ? 1 : code->is(last, "}") ? -1 : 0;
            if (depth == 0)
                break;
        }
        if (last < code->tokens.size())
            code->put(first, last, "");
    }
}

void resolve_overloaded_calls(TextTokens *code)
{
    const Scopes scopes = scopes_of(*code);
    const std::vector<FunctionDeclaration> declarations = function_declarations(*code, scopes);
    std::map<std::string, std::vector<const FunctionDeclaration *>> overloads;
    bool overloaded = false;
    for (const FunctionDeclaration &declaration : declarations) {
        std::vector<const FunctionDeclaration *> &named = overloads[code->word(declaration.name)];
        named.push_back(&declaration);
        overloaded = overloaded || named.size() > 1;
    }
    if (!overloaded)
        return;
    const AggregateTypes types(*code);
    std::set<std::string> added;
    LinesBefore lines;
    const FunctionDeclaration *enclosing = nullptr;
    size_t next = 0;
    for (size_t i = 0; i + 1 < code->tokens.size(); i++) {
        for (; next < declarations.size() && declarations[next].name <= i; next++)
            if (declarations[next].body)
                enclosing = &declarations[next];
        auto named = overloads.find(code->word(i));
        if (!enclosing || !scopes.body[i] || !code->is(i + 1, "(") || named == overloads.end() ||
            named->second.size() < 2)
            continue;
        const std::string forwarding = resolve_call(*code, types, named->second, i).forwarding;
        if (forwarding.empty() || !added.insert(forwarding).second)
            continue;
        size_t first = enclosing->name;
        while (first > 0 && !code->is(first - 1, ";") && !code->is(first - 1, "}"))
            first--;
        size_t line_start = code->text.rfind('\n', code->tokens[first].begin);
        lines.add(code->text, line_start == std::string::npos ? 0 : line_start + 1, forwarding);
    }
    lines.insert_into(code);
}
