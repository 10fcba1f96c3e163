/* The overload refusals, read with hlsl_source's scanner from the function
   definitions at file scope. */
#include "checks/overload_checks.h"

#include "source/declaration_words.h"

#include <map>

namespace {

/* Rule: float1 is float to the platform's overload resolution, so
   overloads that differ only there are one function twice and every call is
   ambiguous. */
bool same_to_the_platform(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    bool same = a.size() == b.size();
    for (size_t k = 0; same && k < a.size(); k++)
        same = overload_type(a[k]) == overload_type(b[k]);
    return same;
}

}  // namespace

bool check_overloads(const std::string &file, const HlslCode &code, const Scopes &scopes,
                     std::vector<HlslDiagnostic> *errors)
{
    const std::string &text = code.text;
    std::map<std::string, std::vector<const FunctionDeclaration *>> functions;
    const std::vector<FunctionDeclaration> declarations = function_declarations(code, scopes);
    for (const FunctionDeclaration &declaration : declarations) {
        if (!declaration.body)
            continue;
        const size_t i = declaration.name;
        for (const FunctionDeclaration *earlier : functions[code.word(i)]) {
            if (!same_to_the_platform(earlier->types, declaration.types) || earlier->types == declaration.types)
                continue;
            HlslDiagnostic error;
            error.file = file;
            SourceLines(text).position(code.tokens[i].begin, &error.line, &error.column);
            error.name = code.word(i);
            int line = 0, column = 0;
            SourceLines(text).position(code.tokens[earlier->name].begin, &line, &column);
            error.text = "'" + error.name + "' : ambiguous overloads: this one and the one at line " +
                         std::to_string(line) + " differ only by a one-component vector against its scalar";
            errors->push_back(error);
            return false;
        }
        functions[code.word(i)].push_back(&declaration);
    }
    return true;
}
