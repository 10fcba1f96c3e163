/* The overload refusals, read with hlsl_source's scanner from the function
   definitions at file scope. */
#include "overload_checks.h"

#include "declaration_words.h"

#include <map>

namespace {

struct Signature {
    size_t name;                     // token of the function's name
    std::vector<std::string> types;  // as written
};

/* Rule: float1 is float to the platform's overload resolution, so
   overloads that differ only there are one function twice and every call is
   ambiguous. */
std::string as_resolved(const std::string &type)
{
    if (numeric_components(type) == 1 && type.size() > 1 && type.back() == '1')
        return type.substr(0, type.size() - 1);
    return type;
}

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

bool check_overloads(const std::string &file, const HlslCode &code, const Scopes &scopes,
                     std::vector<HlslDiagnostic> *errors)
{
    const std::string &text = code.text;
    std::map<std::string, std::vector<Signature>> functions;
    for (size_t i = 1; i + 1 < code.tokens.size(); i++) {
        if (!code.is(i + 1, "(") || code.word_view(i).empty() || code.word_view(i - 1).empty() || scopes.body[i] ||
            scopes.params[i])
            continue;
        size_t after = 0;
        Signature signature{i, parameter_types(code, i + 1, &after)};
        while (after < code.tokens.size() && !code.is(after, "{") && !code.is(after, ";"))
            after++;
        if (!code.is(after, "{"))
            continue;
        for (const Signature &earlier : functions[code.word(i)]) {
            bool same = earlier.types.size() == signature.types.size();
            for (size_t k = 0; same && k < earlier.types.size(); k++)
                same = as_resolved(earlier.types[k]) == as_resolved(signature.types[k]);
            if (!same || earlier.types == signature.types)
                continue;
            HlslDiagnostic error;
            error.file = file;
            SourceLines(text).position(code.tokens[i].begin, &error.line, &error.column);
            error.name = code.word(i);
            int line = 0, column = 0;
            SourceLines(text).position(code.tokens[earlier.name].begin, &line, &column);
            error.text = "'" + error.name + "' : ambiguous overloads: this one and the one at line " +
                         std::to_string(line) + " differ only by a one-component vector against its scalar";
            errors->push_back(error);
            return false;
        }
        functions[code.word(i)].push_back(signature);
    }
    return true;
}
