/* Rule: half is a type of its own to the platform's overload resolution,
   though ps_3_0 computes it as float, and so are min16float, min10float and
   the minimum-precision ints: f(float4) and f(half4) are two functions, and
   a call goes to the one its arguments match best. glslang's DX9 mode reads
   each of them as float (int, uint) and takes the second function for a
   second body of the first. So every overload of such a set but one gets a
   name of the same length, and each call whose arguments' types the text
   shows (aggregate_types) the name of the overload the platform's ranking
   picks. */
#include "calls/half_overloads.h"

#include "text/aggregate_types.h"
#include "readers/declaration_words.h"
#include "source/generated_names.h"
#include "source/preprocessor_branches.h"

#include <map>
#include <set>
#include <utility>

namespace {

/* A type as glslang tells overloads apart: float2x2 of half2x2. */
std::string glslang_type(const std::string &type)
{
    const ScalarType *scalar = numeric_type(type).scalar;
    return scalar ? std::string(scalar->full) + type.substr(scalar->name.size()) : type;
}

/* One overload as the platform tells it apart: its parameter types, the
   tokens of its name in its declarations with whether each has a body, and
   the name it gets (empty: it keeps the function's). */
struct Overload {
    std::vector<std::string> types;
    std::vector<std::pair<size_t, bool>> declarations;
    std::string name;
};

/* The overloads glslang takes for one function, of its parameter types. */
struct Group {
    std::string name;
    std::vector<std::string> types;
    std::vector<Overload> overloads;
};

/* The spellings of an overload's name of `length` characters: a letter
   for one, `_` and a letter for two, `_o` and base-36 digits for more. */
std::string overload_name(size_t length, int n)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (length <= 2)
        return n < 52 ? std::string(length - 1, '_') + kLetters[n] : std::string();
    std::string digits = GeneratedNames::digits(n, length - 2);
    return digits.empty() ? digits : "_o" + digits;
}

/* Whether glslang converts an argument of type `argument` to the
   parameter: a number of its shape, or a scalar. */
bool converts(const std::string &argument, const std::string &parameter)
{
    std::string_view shape = std::string_view(argument).substr(scalar_type(argument).size());
    return numeric_components(argument) == 1 ||
           (shape.size() < argument.size() && shape == parameter.substr(scalar_type(parameter).size()));
}

/* Whether a call with these argument types (empty: not shown) can be one of
   the group's: each argument the text types is of the group's type as
   glslang reads it where its overloads differ, and converts to it where
   they agree (a call renamed is one glslang takes, so that no message
   names the new name). */
bool fits(const Group &group, const std::vector<std::string> &arguments)
{
    if (arguments.size() != group.types.size())
        return false;
    for (size_t k = 0; k < arguments.size(); k++) {
        bool differ = false;
        for (const Overload &overload : group.overloads)
            differ = differ || overload.types[k] != group.overloads[0].types[k];
        if (!arguments[k].empty() &&
            (differ ? glslang_type(arguments[k]) != group.types[k] : !converts(arguments[k], group.types[k])))
            return false;
    }
    return true;
}

/* The overload the platform's ranking gives the call: the one that matches
   every argument at least as well as each other does, and one better. An
   argument matches exactly or needs a conversion; one the text does not
   type is taken for float, the commonest. Null where no overload is best
   (the call is ambiguous). */
const Overload *ranked(const Group &group, const std::vector<std::string> &arguments)
{
    auto conversion = [&](const Overload &overload, size_t k) {
        return (arguments[k].empty() ? group.types[k] : arguments[k]) != overload.types[k];
    };
    for (const Overload &overload : group.overloads) {
        bool best = true;
        for (const Overload &other : group.overloads) {
            bool no_worse = true, better = false;
            for (size_t k = 0; k < arguments.size() && &other != &overload; k++) {
                no_worse = no_worse && conversion(overload, k) <= conversion(other, k);
                better = better || conversion(overload, k) < conversion(other, k);
            }
            best = best && (&other == &overload || (no_worse && better));
        }
        if (best)
            return &overload;
    }
    return nullptr;
}

/* Whether the set has two overloads in two branches of one conditional
   (`#ifdef` a half one, `#else` a float one): glslang reads only one of
   them, whichever the branch is, so the set is left as it is. */
bool split_by_branches(const Group &group, const std::vector<ConditionalBranch> &branches, const HlslCode &code)
{
    if (branches.empty())
        return false;
    std::vector<std::pair<size_t, BranchPath>> paths;  // per declaration: its overload's index, its branches
    for (size_t k = 0; k < group.overloads.size(); k++)
        for (const auto &declaration : group.overloads[k].declarations)
            paths.push_back({k, branches_holding(branches, code.begin(declaration.first))});
    for (const auto &a : paths)
        for (const auto &b : paths)
            if (a.first < b.first && in_exclusive_branches(a.second, b.second))
                return true;
    return false;
}

/* The sets of two or more overloads of one function that glslang takes
   for one, from the declarations at file scope, prototypes too, but for
   those in the branches the text shows left out. */
std::vector<Group> overload_sets(const TextTokens &code)
{
    const std::vector<std::pair<size_t, size_t>> inactive = inactive_branches(code.text);
    std::map<std::pair<std::string, std::vector<std::string>>, Group> groups;
    for (const FunctionDeclaration &declaration : function_declarations(code, scopes_of(code))) {
        if (in_inactive_branch(inactive, code.begin(declaration.name)))
            continue;
        std::vector<std::string> types, glslang;
        for (const std::string &type : declaration.types) {
            types.push_back(overload_type(type));
            glslang.push_back(glslang_type(types.back()));
        }
        Group &group = groups[{code.word(declaration.name), glslang}];
        group.name = code.word(declaration.name);
        group.types = glslang;
        size_t at = 0;
        while (at < group.overloads.size() && group.overloads[at].types != types)
            at++;
        if (at == group.overloads.size())
            group.overloads.push_back({types, {}, ""});
        group.overloads[at].declarations.push_back({declaration.name, declaration.body});
    }
    const std::vector<ConditionalBranch> branches = conditional_branches(code.text);
    std::vector<Group> sets;
    for (auto &entry : groups)
        if (entry.second.overloads.size() > 1 && !split_by_branches(entry.second, branches, code))
            sets.push_back(std::move(entry.second));
    return sets;
}

}  // namespace

void half_overload_calls(TextTokens *tokens, GeneratedNames *names)
{
    TextTokens &code = *tokens;
    // The cheap checks first: the text's bytes, then a minimum-precision type named at all.
    if (code.text.find("half") == std::string::npos && code.text.find("min1") == std::string::npos)
        return;
    bool named = false;
    for (size_t i = 0; i < code.tokens.size() && !named; i++) {
        std::string_view word = code.word_view(i);
        if (word.empty() || (word[0] != 'h' && word[0] != 'm'))
            continue;  // every minimum-precision type starts so
        const ScalarType *scalar = numeric_type(word).scalar;
        named = scalar && scalar->full != scalar->name;
    }
    if (!named)
        return;
    std::vector<Group> sets = overload_sets(code);
    if (sets.empty())
        return;
    // The float overload keeps the name, or the first declared where none is float.
    std::set<size_t> declarations;
    std::set<std::string, std::less<>> overloaded;
    for (Group &group : sets) {
        size_t kept = 0;
        for (size_t k = 0; k < group.overloads.size(); k++)
            kept = group.overloads[k].types == group.types ? k : kept;
        for (size_t k = 0; k < group.overloads.size(); k++) {
            Overload &overload = group.overloads[k];
            if (k != kept)
                overload.name = names->name([&](int n) { return overload_name(group.name.size(), n); }, code.text);
            // A second body keeps the function's name, so that glslang's refusal of it names that.
            bool defined = false;
            for (const auto &declaration : overload.declarations) {
                declarations.insert(declaration.first);
                if (!overload.name.empty() && !(defined && declaration.second))
                    code.put(declaration.first, declaration.first, overload.name);
                defined = defined || declaration.second;
            }
        }
        overloaded.insert(group.name);
    }
    const AggregateTypes types(code);
    std::vector<size_t> starts;
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        if (!code.is(i + 1, "(") || code.member(i) || declarations.count(i) || !overloaded.count(code.word_view(i)))
            continue;
        size_t close = call_arguments(code, i + 1, &starts);
        if (close == std::string::npos)
            continue;
        std::vector<std::string> arguments;
        for (size_t k = 0; k < starts.size() && close > i + 2; k++) {
            AggregateType type;
            bool chain;
            size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : close;
            bool typed = types.value_type(starts[k], end, &type, &chain) && type.dims.empty();
            arguments.push_back(typed ? overload_type(type.base) : std::string());
        }
        const Group *set = nullptr;
        int sets_fitted = 0;
        for (const Group &group : sets) {
            if (group.name == code.word_view(i) && fits(group, arguments))
                set = &group, sets_fitted++;
        }
        const Overload *overload = sets_fitted == 1 ? ranked(*set, arguments) : nullptr;
        if (overload && !overload->name.empty())
            code.put(i, i, overload->name);  // as long as the function's name
    }
}
