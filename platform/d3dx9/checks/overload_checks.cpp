/* The overload refusals, read with hlsl_source's scanner from the function
   definitions at file scope, and the overloads no call tells apart taken out
   of what glslang reads. */
#include "checks/overload_checks.h"

#include "source/declaration_words.h"
#include "source/hlsl_source.h"
#include "source/hlsl_words.h"
#include "source/text_tokens.h"

#include <map>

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
