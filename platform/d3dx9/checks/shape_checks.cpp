/* The shape refusals, read from the author's types (spelled_types). */
#include "checks/shape_checks.h"

#include "readers/spelled_types.h"

#include <map>
#include <set>

namespace {

/* The intrinsics of vectors: a scalar is a one-component vector to them,
   a matrix (1x1, 1xN and Nx1 too) no argument. */
bool is_vector_intrinsic(std::string_view word)
{
    static const char *const kNames[] = {"dot",   "normalize", "length",  "distance",
                                         "cross", "reflect",   "refract", "faceforward"};
    for (const char *name : kNames)
        if (word == name)
            return true;
    return false;
}

std::string type_word(const NumericType &type)
{
    std::string word(type.scalar->name);
    if (type.matrix())
        return word + std::to_string(type.rows) + "x" + std::to_string(type.columns);
    return type.columns ? word + std::to_string(type.columns) : word;
}

/* Rule: an implicit conversion to or from a 1xN or Nx1 matrix may only
   shrink each dimension (a 3x1 from a 4x1, never from a 1x3); a vector goes
   into such a matrix at its count, or into a 1xN as its first N
   components. glslang is given vectors for both and takes any of them. */
bool widens(const NumericType &to, const NumericType &from)
{
    if (!to.scalar || !from.scalar || (!one_dimension_matrix(to) && !one_dimension_matrix(from)) || !to.matrix())
        return false;
    if (from.matrix())
        return to.rows > from.rows || to.columns > from.columns;
    return from.columns >= 2 && from.columns != to.components() && !(to.rows == 1 && to.columns <= from.columns);
}

struct Checker {
    const std::string &file;
    const HlslCode &code;
    std::vector<HlslDiagnostic> *errors;

    bool refuse(size_t at, const std::string &name, const std::string &text)
    {
        HlslDiagnostic error;
        error.file = file;
        SourceLines(code.text).position(code.tokens[at].begin, &error.line, &error.column);
        error.name = name;
        error.text = "'" + name + "' : " + text;
        errors->push_back(error);
        return false;
    }
    bool conversion(size_t at, const std::string &name, const NumericType &to, size_t first, size_t end)
    {
        const NumericType from = spelled_type(code, first, end);
        if (!widens(to, from))
            return true;
        return refuse(at, name, "cannot implicitly convert from '" + type_word(from) + "' to '" + type_word(to) + "'");
    }
};

/* The end of the expression from `first`: the `;` or `,` at its depth. */
size_t expression_end(const HlslCode &code, size_t first)
{
    int depth = 0;
    for (size_t at = first; at < code.tokens.size(); at++) {
        if (code.is(at, "(") || code.is(at, "[") || code.is(at, "{"))
            depth++;
        else if (code.is(at, ")") || code.is(at, "]") || code.is(at, "}")) {
            if (depth-- == 0)
                return at;
        } else if (depth == 0 && (code.is(at, ";") || code.is(at, ",")))
            return at;
    }
    return code.tokens.size();
}

}  // namespace

bool check_shapes(const std::string &file, const HlslCode &code, const Scopes &scopes, const std::string &entry,
                  std::vector<HlslDiagnostic> *errors)
{
    // The cheap check first: a 1-dimension matrix type, a vector intrinsic or noise named.
    bool calls = false, noise = false;
    for (size_t i = 0; i < code.tokens.size(); i++) {
        std::string_view word = code.word_view(i);
        noise = noise || word == "noise";
        calls = calls || noise || is_vector_intrinsic(word);
    }
    const bool one_dimension = names_one_dimension_matrix(code);
    if (!calls && !one_dimension)
        return true;
    Checker check{file, code, errors};
    const std::vector<FunctionDeclaration> functions =
        noise || one_dimension ? function_declarations(code, scopes) : std::vector<FunctionDeclaration>();
    std::set<std::string> own;
    // Each function body: its name, and the function names it calls.
    std::vector<std::pair<size_t, size_t>> bodies;  // name token, closing brace
    for (const FunctionDeclaration &function : functions) {
        own.insert(code.word(function.name));
        size_t open = function.name + 1;
        while (function.body && open < code.tokens.size() && !code.is(open, "{"))
            open++;
        bodies.push_back({function.name, function.body ? code.closing(open) : function.name});
    }
    auto body_at = [&](size_t at) -> const std::pair<size_t, size_t> * {
        for (const auto &body : bodies)
            if (body.first < at && at < body.second)
                return &body;
        return nullptr;
    };
    // The functions the entry point reaches, by the names their bodies call.
    std::set<std::string> reached{entry};
    for (bool more = true; more;) {
        more = false;
        for (const auto &body : bodies) {
            if (!reached.count(code.word(body.first)))
                continue;
            for (size_t at = body.first + 1; at < body.second; at++)
                if (own.count(code.word(at)) && code.is(at + 1, "(") && reached.insert(code.word(at)).second)
                    more = true;
        }
    }
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        std::string_view word = code.word_view(i);
        if (word.empty() || code.member(i) || (!one_dimension && !is_vector_intrinsic(word) && word != "noise"))
            continue;
        if (word == "return" && scopes.body[i] && one_dimension) {
            const std::pair<size_t, size_t> *body = body_at(i);
            const NumericType to = body ? numeric_type(code.word_view(body->first - 1)) : NumericType();
            if (!check.conversion(i, "return", to, i + 1, expression_end(code, i + 1)))
                return false;
            continue;
        }
        // A declaration with its value: `float3x1 r = v;`.
        const NumericType declared = numeric_type(word);
        if (one_dimension && declared.scalar && !code.word_view(i + 1).empty() && code.is(i + 2, "=") &&
            !check.conversion(i + 1, code.word(i + 1), declared, i + 3, expression_end(code, i + 3)))
            return false;
        if (!code.is(i + 1, "(") || own.count(std::string(word)))
            continue;
        const bool vector_intrinsic = is_vector_intrinsic(word);
        if (!vector_intrinsic && word != "noise")
            continue;
        // Rule: the vector intrinsics and noise take no matrix, 1x1 included.
        for (const auto &argument : call_argument_ranges(code, i + 1))
            if (spelled_type(code, argument.first, argument.second).matrix())
                return check.refuse(i, std::string(word),
                                    "a matrix is no argument of " + std::string(word) +
                                        "(); it takes vectors and scalars");
        // Rule: noise() is computed only by texture-fill shaders (tx_1_0);
        // a pixel shader may hold a call it never reaches.
        const std::pair<size_t, size_t> *body = body_at(i);
        if (word == "noise" && body && reached.count(code.word(body->first)))
            return check.refuse(i, "noise", "noise() is computed only in texture-fill shaders, not in a pixel shader");
    }
    return true;
}
