/* Rule: a component-wise intrinsic of matrices of different shapes works on
   their common part: each argument is truncated to the fewest rows and the
   fewest columns among them (max of a 2x3 and a 3x2 is a 2x2), as an
   implicit conversion truncates a matrix, and a scalar is spread to that
   shape. glslang matches intrinsics on one matrix shape only, and even on
   one shape its SPIR-V has no matrix form of these instructions.
   An overload named like the intrinsic would not do: glslang looks for the
   intrinsic only when no function of the shader's has that name, so it
   would hide the intrinsic from every other call (max(v, 0) of a float2).
   So a call whose arguments the text types (aggregate_types: literals,
   constructors, casts, names with their members, elements and swizzles),
   with a matrix among them,
   gets the name of a function of the same length that computes the result
   a row at a time on vectors. */
#include "calls/matrix_overloads.h"

#include "text/aggregate_types.h"
#include "source/generated_names.h"
#include "source/hlsl_words.h"
#include "readers/spelled_types.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

/* A type as the calls need it: element and shape, rows 0 for a scalar
   (a 1x1 too), rows -1 for anything else (a vector, a bool). A 1xN or Nx1
   is a matrix here, though glslang is given a vector. */
struct Type {
    std::string element;
    int rows = -1, columns = 0;
    bool operator<(const Type &o) const
    {
        return element != o.element ? element < o.element : rows != o.rows ? rows < o.rows : columns < o.columns;
    }
    bool matrix() const { return rows > 0; }
};

/* The element is the scalar glslang computes with: half and the
   minimum-precision floats are floats there, the small ints ints; other
   scalars (double, bool, dword) leave the call as it is. */
Type type_of_word(std::string_view word)
{
    Type type;
    const NumericType numeric = numeric_type(word);
    if (!numeric.scalar ||
        (numeric.scalar->full != "float" && numeric.scalar->full != "int" && numeric.scalar->full != "uint"))
        return type;
    if (numeric.columns == 0 || (numeric.rows == 1 && numeric.columns == 1))
        type.rows = 0;
    else if (numeric.rows >= 1)
        type.rows = numeric.rows, type.columns = numeric.columns;
    type.element = std::string(numeric.scalar->full);
    return type;
}

/* The type of the argument from token `first` to `end`, as the text shows
   it (aggregate_types reads it); rows -1 when it does not. */
Type argument_type(const HlslCode &code, const AggregateTypes &types, size_t first, size_t end)
{
    AggregateType type;
    bool chain = false;
    if (types.value_type(first, end, &type, &chain))
        return type.dims.empty() ? type_of_word(type.base) : Type();
    // A 1xN or Nx1 matrix, which aggregate_types leaves to the spellings.
    const NumericType spelled = spelled_type(code, first, end);
    if (!one_dimension_matrix(spelled))
        return Type();
    std::string word(spelled.scalar->name);
    return type_of_word(word + std::to_string(spelled.rows) + "x" + std::to_string(spelled.columns));
}

/* The type glslang is given: a 1xN or Nx1 matrix is an N vector. */
std::string type_name(const Type &type)
{
    if (!type.matrix() || (type.rows == 1 && type.columns == 1))
        return type.element;
    if (type.rows == 1 || type.columns == 1)
        return type.element + std::to_string(std::max(type.rows, type.columns));
    return type.element + std::to_string(type.rows) + "x" + std::to_string(type.columns);
}

/* The function: the intrinsic on each row of the smallest shape, each
   matrix argument's row cut to that many columns. */
std::string function(const Intrinsic &intrinsic, const std::string &name, const std::vector<Type> &arguments)
{
    Type result{intrinsic.keeps_ints ? arguments[0].element : "float", 4, 4};
    for (const Type &type : arguments) {
        if (type.element != result.element)
            result.element = "float";
        if (type.matrix())
            result.rows = std::min(result.rows, type.rows), result.columns = std::min(result.columns, type.columns);
    }
    static const char *const kColumns[] = {"", ".x", ".xy", ".xyz", ""};
    std::string parameters, rows;
    for (size_t k = 0; k < arguments.size(); k++)
        parameters += (k ? ", " : "") + type_name(arguments[k]) + " layer_a" + std::to_string(k);
    for (int row = 0; row < result.rows; row++) {
        rows += std::string(row ? ", " : "") + std::string(intrinsic.name) + "(";
        for (size_t k = 0; k < arguments.size(); k++) {
            rows += (k ? ", layer_a" : "layer_a") + std::to_string(k);
            // A 1xN is its one row; an Nx1 has one component a row.
            if (arguments[k].matrix())
                rows += (arguments[k].rows == 1 ? "" : "[" + std::to_string(row) + "]") +
                        (arguments[k].columns > result.columns ? kColumns[result.columns] : "");
        }
        rows += ")";
    }
    std::string type = type_name(result);
    return type + " " + name + "(" + parameters + ") { return " + type + "(" + rows + "); }\n";
}

/* An intrinsic this rule rewrites the calls of; NULL for any other word. */
const Intrinsic *matrix_intrinsic(std::string_view word)
{
    const Intrinsic *intrinsic = intrinsic_named(word);
    return intrinsic && intrinsic->matrix_arguments > 0 ? intrinsic : nullptr;
}

/* The call's function name, the intrinsic's length: `_q` and a letter or
   digit for the three-letter ones, `_q...` and two for the others. */
std::string function_name(size_t length, int n)
{
    std::string digits = GeneratedNames::digits(n, length == 3 ? 1 : 2);
    if (digits.empty())
        return digits;
    return length == 3 ? "_q" + digits : "_" + std::string(length - 3, 'q') + digits;
}

}  // namespace

void matrix_intrinsic_calls(TextTokens *tokens, std::string *preamble, GeneratedNames *names)
{
    const TextTokens &code = *tokens;
    // The cheap check first: a matrix type named and one of the intrinsics called.
    // A shader's own function named like the intrinsic keeps its calls.
    bool matrices = false, calls = false;
    std::set<const Intrinsic *> own;
    for (size_t i = 0; i < code.tokens.size(); i++) {
        std::string_view word = code.word_view(i);
        if (word.size() >= 4 && word[word.size() - 2] == 'x')
            matrices = matrices || type_of_word(word).matrix();
        else if (const Intrinsic *intrinsic = matrix_intrinsic(word)) {
            calls = calls || code.is(i + 1, "(");
            if (i > 0 && !code.word_view(i - 1).empty() && !code.is(i - 1, "return"))
                own.insert(intrinsic);
        }
    }
    if (!matrices || !calls)
        return;
    const AggregateTypes types(code);
    std::map<std::pair<std::string_view, std::vector<Type>>, std::string> functions;
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        const Intrinsic *intrinsic = matrix_intrinsic(code.word_view(i));
        if (!intrinsic || own.count(intrinsic) || !code.is(i + 1, "(") || code.member(i))
            continue;
        size_t close = code.closing(i + 1);
        std::vector<Type> arguments;
        bool typed = close < code.tokens.size(), matrix = false;
        for (size_t first = i + 2, at = first, depth = 0; typed && at <= close; at++) {
            if (at < close && (code.is(at, "(") || code.is(at, "[") || code.is(at, "{")))
                depth++;
            else if (at < close && (code.is(at, ")") || code.is(at, "]") || code.is(at, "}")))
                depth--;
            else if (at == close || (depth == 0 && code.is(at, ","))) {
                arguments.push_back(argument_type(code, types, first, at));
                typed = arguments.back().rows >= 0;
                matrix = matrix || arguments.back().matrix();
                first = at + 1;
            }
        }
        if (!typed || !matrix || arguments.size() != intrinsic->matrix_arguments)
            continue;
        std::set<std::string> elements;
        for (const Type &type : arguments)
            elements.insert(type.element);
        if (elements.count("int") && elements.count("uint"))
            continue;  // which of the two the platform takes is not known here
        std::string &name = functions[{intrinsic->name, arguments}];
        if (name.empty()) {
            size_t length = intrinsic->name.size();
            name = names->name([&](int n) { return function_name(length, n); }, code.text);
            if (name.empty())
                continue;
            *preamble += function(*intrinsic, name, arguments);
        }
        tokens->put(i, i, name);  // as long as the intrinsic's
    }
}
