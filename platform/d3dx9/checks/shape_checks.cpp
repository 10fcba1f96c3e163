/*
 * Checks a tokenised shader for shapes glslang would let through: implicit conversions into or out
 * of one-row and one-column matrices, matrix arguments to vector intrinsics or noise, and noise
 * calls the entry point can reach. check_shapes first scans for words that could matter and leaves
 * early when there are none. Otherwise it records where function bodies lie, works out which
 * functions the entry point reaches by name, then walks the tokens once. Conversions go through
 * Checker, which reads a value's type from its token range and asks widens about it. The first
 * refusal adds one diagnostic and ends the walk with false.
 */
#include "source/hlsl_messages.h"
/* The shape refusals, read from the author's types (spelled_types). */
#include "source/hlsl_messages.h"
#include "checks/shape_checks.h"
#include "source/hlsl_messages.h"

#include "source/hlsl_messages.h"
#include "readers/spelled_types.h"
#include "source/hlsl_messages.h"

#include "source/hlsl_messages.h"
#include <map>
#include "source/hlsl_messages.h"
#include <set>
#include "source/hlsl_messages.h"

#include "source/hlsl_messages.h"
namespace {
#include "source/hlsl_messages.h"

#include "source/hlsl_messages.h"
/* The intrinsics of vectors: a scalar is a one-component vector to them,
#include "source/hlsl_messages.h"
   a matrix (1x1, 1xN and Nx1 too) no argument. */
#include "source/hlsl_messages.h"
bool is_vector_intrinsic(std::string_view word)
#include "source/hlsl_messages.h"
{
#include "source/hlsl_messages.h"
    static const char *const kNames[] = {"dot",   "normalize", "length",  "distance",
#include "source/hlsl_messages.h"
                                         "cross", "reflect",   "refract", "faceforward"};
#include "source/hlsl_messages.h"
    for (const char *name : kNames)
#include "source/hlsl_messages.h"
        if (word == name)
#include "source/hlsl_messages.h"
            return true;
#include "source/hlsl_messages.h"
    return false;
#include "source/hlsl_messages.h"
}
#include "source/hlsl_messages.h"

#include "source/hlsl_messages.h"
// Spells a type for a message: the scalar name alone when columns is 0, "float3" for three
// columns, "float3x1" for a 3 by 1 matrix. The scalar pointer must be set; conversion calls this
// only after widens returned true, which needs both scalars.
std::string type_word(const NumericType &type)
#include "source/hlsl_messages.h"
{
#include "source/hlsl_messages.h"
    std::string word(type.scalar->name);
#include "source/hlsl_messages.h"
    if (type.matrix())
#include "source/hlsl_messages.h"
        return word + std::to_string(type.rows) + "x" + std::to_string(type.columns);
#include "source/hlsl_messages.h"
    return type.columns ? word + std::to_string(type.columns) : word;
#include "source/hlsl_messages.h"
}
#include "source/hlsl_messages.h"

#include "source/hlsl_messages.h"
/* Rule: an implicit conversion to or from a 1xN or Nx1 matrix may only
#include "source/hlsl_messages.h"
   shrink each dimension (a 3x1 from a 4x1, never from a 1x3); a vector goes
#include "source/hlsl_messages.h"
   into such a matrix at its count, or into a 1xN as its first N
#include "source/hlsl_messages.h"
   components. glslang is given vectors for both and takes any of them. */
#include "source/hlsl_messages.h"
bool widens(const NumericType &to, const NumericType &from)
#include "source/hlsl_messages.h"
{
#include "source/hlsl_messages.h"
    // A type without a scalar is not numeric or could not be read, and is let through rather than
    // refused. So is a conversion whose target is no matrix, or where neither side is a one-row or
    // one-column matrix.
    if (!to.scalar || !from.scalar || (!one_dimension_matrix(to) && !one_dimension_matrix(from)) || !to.matrix())
#include "source/hlsl_messages.h"
        return false;
#include "source/hlsl_messages.h"
    // Each dimension is compared separately, since equal counts are not enough: 1x3 to 3x1 is
    // refused because the rows grow from 1 to 3, while 4x1 to 3x1 passes. A 1x4 to 2x2 is refused
    // too, again for its rows.
    if (from.matrix())
#include "source/hlsl_messages.h"
        return to.rows > from.rows || to.columns > from.columns;
#include "source/hlsl_messages.h"
    // With fewer than 2 columns the source is a scalar or one-component vector and passes. A
    // float4 into a 3x1 is refused (4 is not 3, and the target has 3 rows); into a 1x3 it passes
    // as its first three components. A float2 into a 1x3 is refused, as 3 columns exceed the 2
    // given.
    return from.columns >= 2 && from.columns != to.components() && !(to.rows == 1 && to.columns <= from.columns);
#include "source/hlsl_messages.h"
}
#include "source/hlsl_messages.h"

#include "source/hlsl_messages.h"
// Holds references and a pointer to what check_shapes was given, so it must not outlive that call.
// Both methods return true to go on and false once a diagnostic is added.
struct Checker {
#include "source/hlsl_messages.h"
    const std::string &file;
#include "source/hlsl_messages.h"
    const HlslCode &code;
#include "source/hlsl_messages.h"
    std::vector<HlslDiagnostic> *errors;
#include "source/hlsl_messages.h"

#include "source/hlsl_messages.h"
    // Places the diagnostic at the start of token `at`, which must be a valid index. The result is
    // always false, so a caller can return it directly as its own verdict.
    bool refuse(size_t at, const std::string &name, const std::string &text)
#include "source/hlsl_messages.h"
    {
#include "source/hlsl_messages.h"
        int line = 0, column = 0;
#include "source/hlsl_messages.h"
        SourceLines(code.text).position(code.tokens[at].begin, &line, &column);
#include "source/hlsl_messages.h"
        errors->push_back(error_at(file, line, column, name, text));
#include "source/hlsl_messages.h"
        return false;
#include "source/hlsl_messages.h"
    }
#include "source/hlsl_messages.h"
    // The value is the tokens from `first` up to but not including `end`, the form expression_end
    // supplies. `at` only places the message, so it can point at the declared name or the `return`
    // instead of the value.
    bool conversion(size_t at, const std::string &name, const NumericType &to, size_t first, size_t end)
#include "source/hlsl_messages.h"
    {
#include "source/hlsl_messages.h"
        const NumericType from = spelled_type(code, first, end);
#include "source/hlsl_messages.h"
        if (!widens(to, from))
#include "source/hlsl_messages.h"
            return true;
#include "source/hlsl_messages.h"
        return refuse(at, name, "cannot implicitly convert from '" + type_word(from) + "' to '" + type_word(to) + "'");
#include "source/hlsl_messages.h"
    }
#include "source/hlsl_messages.h"
};
#include "source/hlsl_messages.h"

#include "source/hlsl_messages.h"
/* The end of the expression from `first`: the `;` or `,` at its depth. */
#include "source/hlsl_messages.h"
size_t expression_end(const HlslCode &code, size_t first)
#include "source/hlsl_messages.h"
{
#include "source/hlsl_messages.h"
    int depth = 0;
#include "source/hlsl_messages.h"
    for (size_t at = first; at < code.tokens.size(); at++) {
#include "source/hlsl_messages.h"
        if (code.is(at, "(") || code.is(at, "[") || code.is(at, "{"))
#include "source/hlsl_messages.h"
            depth++;
#include "source/hlsl_messages.h"
        else if (code.is(at, ")") || code.is(at, "]") || code.is(at, "}")) {
#include "source/hlsl_messages.h"
            // The test reads the depth before lowering it. A bracket closed at depth 0 was opened
            // before `first`, so it ends the expression; one closed at depth 1 only brings the
            // depth back to 0. In `f(a, b), c` the comma inside the call is passed over and the
            // one after it is the end.
            if (depth-- == 0)
#include "source/hlsl_messages.h"
                return at;
#include "source/hlsl_messages.h"
        } else if (depth == 0 && (code.is(at, ";") || code.is(at, ",")))
#include "source/hlsl_messages.h"
            return at;
#include "source/hlsl_messages.h"
    }
#include "source/hlsl_messages.h"
    // Without a terminator the range runs to the end of the tokens, which is still a valid
    // exclusive bound.
    return code.tokens.size();
#include "source/hlsl_messages.h"
}
#include "source/hlsl_messages.h"

#include "source/hlsl_messages.h"
}  // namespace
#include "source/hlsl_messages.h"

#include "source/hlsl_messages.h"
bool check_shapes(const std::string &file, const HlslCode &code, const Scopes &scopes, const std::string &entry,
#include "source/hlsl_messages.h"
                  std::vector<HlslDiagnostic> *errors)
#include "source/hlsl_messages.h"
{
#include "source/hlsl_messages.h"
    // The cheap check first: a 1-dimension matrix type, a vector intrinsic or noise named.
#include "source/hlsl_messages.h"
    // `calls` is also set by noise, so together with the one-dimension test it covers every rule
    // below.
    bool calls = false, noise = false;
#include "source/hlsl_messages.h"
    for (size_t i = 0; i < code.tokens.size(); i++) {
#include "source/hlsl_messages.h"
        std::string_view word = code.word_view(i);
#include "source/hlsl_messages.h"
        noise = noise || word == "noise";
#include "source/hlsl_messages.h"
        calls = calls || noise || is_vector_intrinsic(word);
#include "source/hlsl_messages.h"
    }
#include "source/hlsl_messages.h"
    const bool one_dimension = names_one_dimension_matrix(code);
#include "source/hlsl_messages.h"
    if (!calls && !one_dimension)
#include "source/hlsl_messages.h"
        return true;
#include "source/hlsl_messages.h"
    Checker check{file, code, errors};
#include "source/hlsl_messages.h"
    // Collected for the return types and for the reach of noise. When only vector intrinsics are
    // named the list is empty, so `bodies` is empty too and body_at returns null.
    const std::vector<FunctionDeclaration> functions =
#include "source/hlsl_messages.h"
        noise || one_dimension ? function_declarations(code, scopes) : std::vector<FunctionDeclaration>();
#include "source/hlsl_messages.h"
    std::set<std::string> own;
#include "source/hlsl_messages.h"
    // Each function body: its name, and the function names it calls.
#include "source/hlsl_messages.h"
    std::vector<std::pair<size_t, size_t>> bodies;  // name token, closing brace
#include "source/hlsl_messages.h"
    for (const FunctionDeclaration &function : functions) {
#include "source/hlsl_messages.h"
        own.insert(code.word(function.name));
#include "source/hlsl_messages.h"
        size_t open = function.name + 1;
#include "source/hlsl_messages.h"
        // Steps over the parameter list and whatever else stands between the name and the opening
        // brace.
        while (function.body && open < code.tokens.size() && !code.is(open, "{"))
#include "source/hlsl_messages.h"
            open++;
#include "source/hlsl_messages.h"
        // A declaration without a body gets its name token as both ends. That range is empty, so
        // body_at never matches it and the reach loop below reads no tokens from it.
        bodies.push_back({function.name, function.body ? code.closing(open) : function.name});
#include "source/hlsl_messages.h"
    }
#include "source/hlsl_messages.h"
    // Both ends are exclusive, and the range starts after the name, so parameters count as inside.
    // The pointer is into `bodies`, which must not grow while one is in use.
    auto body_at = [&](size_t at) -> const std::pair<size_t, size_t> * {
#include "source/hlsl_messages.h"
        for (const auto &body : bodies)
#include "source/hlsl_messages.h"
            if (body.first < at && at < body.second)
#include "source/hlsl_messages.h"
                return &body;
#include "source/hlsl_messages.h"
        return nullptr;
#include "source/hlsl_messages.h"
    };
#include "source/hlsl_messages.h"
    // The functions the entry point reaches, by the names their bodies call.
#include "source/hlsl_messages.h"
    std::set<std::string> reached{entry};
#include "source/hlsl_messages.h"
    // Repeats until a pass adds no name. With b defined before a, and a before main, where main
    // calls a and a calls b, the first pass adds a, the second adds b and the third adds nothing.
    // Recursion cannot keep it going, because only a newly inserted name sets `more`.
    for (bool more = true; more;) {
#include "source/hlsl_messages.h"
        more = false;
#include "source/hlsl_messages.h"
        for (const auto &body : bodies) {
#include "source/hlsl_messages.h"
            // Reach is kept by name, so overloads share it: once one is called, the bodies of all
            // of them are followed.
            if (!reached.count(code.word(body.first)))
#include "source/hlsl_messages.h"
                continue;
#include "source/hlsl_messages.h"
            for (size_t at = body.first + 1; at < body.second; at++)
#include "source/hlsl_messages.h"
                if (own.count(code.word(at)) && code.is(at + 1, "(") && reached.insert(code.word(at)).second)
#include "source/hlsl_messages.h"
                    more = true;
#include "source/hlsl_messages.h"
        }
#include "source/hlsl_messages.h"
    }
#include "source/hlsl_messages.h"
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
#include "source/hlsl_messages.h"
        std::string_view word = code.word_view(i);
#include "source/hlsl_messages.h"
        // Without a one-dimension matrix in the file no conversion can be refused, so only
        // intrinsic names and noise go further.
        if (word.empty() || code.member(i) || (!one_dimension && !is_vector_intrinsic(word) && word != "noise"))
#include "source/hlsl_messages.h"
            continue;
#include "source/hlsl_messages.h"
        if (word == "return" && scopes.body[i] && one_dimension) {
#include "source/hlsl_messages.h"
            const std::pair<size_t, size_t> *body = body_at(i);
#include "source/hlsl_messages.h"
            // The return type is read from the single token before the function's name. Outside a
            // known body an empty type is used instead.
            const NumericType to = body ? numeric_type(code.word_view(body->first - 1)) : NumericType();
#include "source/hlsl_messages.h"
            if (!check.conversion(i, "return", to, i + 1, expression_end(code, i + 1)))
#include "source/hlsl_messages.h"
                return false;
#include "source/hlsl_messages.h"
            // Only the `return` word is finished here. The walk still visits the tokens of its
            // expression, so a call such as the dot in `return dot(a, b);` gets its own check.
            continue;
#include "source/hlsl_messages.h"
        }
#include "source/hlsl_messages.h"
        // A declaration with its value: `float3x1 r = v;`.
#include "source/hlsl_messages.h"
        const NumericType declared = numeric_type(word);
#include "source/hlsl_messages.h"
        // The tokens are type, name, `=`, then the value from i + 3, and a refusal is placed at
        // the name. This does not depend on scopes, so declarations at file scope are checked as
        // well.
        if (one_dimension && declared.scalar && !code.word_view(i + 1).empty() && code.is(i + 2, "=") &&
#include "source/hlsl_messages.h"
            !check.conversion(i + 1, code.word(i + 1), declared, i + 3, expression_end(code, i + 3)))
#include "source/hlsl_messages.h"
            return false;
#include "source/hlsl_messages.h"
        if (!code.is(i + 1, "(") || own.count(std::string(word)))
#include "source/hlsl_messages.h"
            continue;
#include "source/hlsl_messages.h"
        const bool vector_intrinsic = is_vector_intrinsic(word);
#include "source/hlsl_messages.h"
        // Needed besides the filter at the top of the loop, which lets every word through when a
        // one-dimension matrix is named; other calls and constructors such as `float3x1(...)` stop
        // here.
        if (!vector_intrinsic && word != "noise")
#include "source/hlsl_messages.h"
            continue;
#include "source/hlsl_messages.h"
            // Rule: the vector intrinsics and noise take no matrix, 1x1 included.
#include "source/hlsl_messages.h"
        // Runs before the reach test, so a matrix given to noise is refused even in a function the
        // entry point never calls.
        for (const auto &argument : call_argument_ranges(code, i + 1))
#include "source/hlsl_messages.h"
            if (spelled_type(code, argument.first, argument.second).matrix())
#include "source/hlsl_messages.h"
                return check.refuse(i, std::string(word),
#include "source/hlsl_messages.h"
                                    "a matrix is no argument of " + std::string(word) +
#include "source/hlsl_messages.h"
                                        "(); it takes vectors and scalars");
#include "source/hlsl_messages.h"
                // Rule: noise() is computed only by texture-fill shaders (tx_1_0);
#include "source/hlsl_messages.h"
                // a pixel shader may hold a call it never reaches.
#include "source/hlsl_messages.h"
        // Null for a call outside every recorded body; such a noise call is not refused here.
        const std::pair<size_t, size_t> *body = body_at(i);
#include "source/hlsl_messages.h"
        if (word == "noise" && body && reached.count(code.word(body->first)))
#include "source/hlsl_messages.h"
            return check.refuse(i, "noise", "noise() is computed only in texture-fill shaders, not in a pixel shader");
#include "source/hlsl_messages.h"
    }
#include "source/hlsl_messages.h"
    return true;
#include "source/hlsl_messages.h"
}
