/* Rules on 1x1, 1xN and Nx1 matrices: the spellings make them scalars and
   vectors (spelling_rules.cpp), on which glslang computes a vector's
   result; these passes give it the matrix's, reading the author's types
   (spelled_types) before the spellings run. */
#include "calls/one_dimension_matrices.h"

#include "source/generated_names.h"
#include "source/hlsl_words.h"
#include "readers/spelled_types.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

/* A shape as a product's operand: rows and columns as HLSL reads it there
   (a vector is a row on the left, a column on the right). */
struct Shape {
    int rows = 0, columns = 0;
    bool operator<(const Shape &o) const { return rows != o.rows ? rows < o.rows : columns < o.columns; }
};

Shape operand_shape(const NumericType &type, bool left)
{
    if (type.matrix())
        return {type.rows, type.columns};
    return left ? Shape{1, type.columns} : Shape{type.columns, 1};
}

/* The type glslang is given for a value of that shape: the spellings make
   a one-component value a scalar and a one-row or one-column matrix a
   vector. `vectors`: a product of two vectors is a scalar. */
std::string spelled_word(const Shape &shape)
{
    if (shape.rows == 1 && shape.columns == 1)
        return "float";
    if (shape.rows == 1 || shape.columns == 1)
        return "float" + std::to_string(std::max(shape.rows, shape.columns));
    return "float" + std::to_string(shape.rows) + "x" + std::to_string(shape.columns);
}

/* Element (row, column) of a parameter of that shape as glslang reads it. */
std::string element(const std::string &name, const Shape &shape, int row, int column)
{
    if (shape.rows == 1 && shape.columns == 1)
        return name;
    if (shape.rows == 1)
        return name + "[" + std::to_string(column) + "]";
    if (shape.columns == 1)
        return name + "[" + std::to_string(row) + "]";
    return name + "[" + std::to_string(row) + "][" + std::to_string(column) + "]";
}

/* mul(a, b) of an RxK and a KxC operand after the longer inner dimension
   is cut to the shorter: each element is a sum of products. */
std::string product_function(const std::string &name, const Shape &a, const Shape &b)
{
    const int inner = std::min(a.columns, b.rows);
    const Shape result{a.rows, b.columns};
    std::string elements;
    for (int row = 0; row < result.rows; row++)
        for (int column = 0; column < result.columns; column++) {
            elements += elements.empty() ? "" : ", ";
            for (int k = 0; k < inner; k++)
                elements += (k ? " + " : "") + element("layer_a", a, row, k) + " * " + element("layer_b", b, k, column);
        }
    const std::string type = spelled_word(result);
    return type + " " + name + "(" + spelled_word(a) + " layer_a, " + spelled_word(b) + " layer_b) { return " + type +
           "(" + elements + "); }\n";
}

std::string three_letter_name(int n)
{
    std::string digits = GeneratedNames::digits(n, 1);
    return digits.empty() ? digits : "_q" + digits;
}

}  // namespace

/* Rule: mul(a, b) of an RxK and a K'xC matrix takes the shorter of K and
   K' as the inner dimension: the longer operand is cut to its first rows
   (columns). A 1x1, a 1xN or an Nx1 matrix is such an operand of its own
   shape, where glslang, given a scalar or a vector, computes a scaled
   matrix, a dot product or a matrix-times-vector: mul(float4x4, float1x4)
   is the 4x4 outer product of the first column and the row. The call gets
   the name of a function that writes the product out. */
void one_dimension_mul_calls(TextTokens *tokens, std::string *preamble, GeneratedNames *names)
{
    TextTokens &code = *tokens;
    if (!names_one_dimension_matrix(code))
        return;
    std::map<std::pair<Shape, Shape>, std::string> functions;
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        if (!code.is(i, "mul") || !code.is(i + 1, "(") || code.member(i))
            continue;
        const std::vector<std::pair<size_t, size_t>> arguments = call_argument_ranges(code, i + 1);
        if (arguments.size() != 2)
            continue;
        const NumericType a = spelled_type(code, arguments[0].first, arguments[0].second);
        const NumericType b = spelled_type(code, arguments[1].first, arguments[1].second);
        // A scalar scales the other side, as glslang computes it. Two 1xN
        // or Nx1 operands stay glslang's vector product (the compile table's
        // one-row row shows mul(1xN, 1xN) as a dot product).
        if (!a.scalar || !b.scalar || one_dimension_matrix(a) == one_dimension_matrix(b) ||
            (!a.matrix() && a.columns == 0) || (!b.matrix() && b.columns == 0))
            continue;
        const std::pair<Shape, Shape> shapes{operand_shape(a, true), operand_shape(b, false)};
        std::string &name = functions[shapes];
        if (name.empty()) {
            name = names->name(three_letter_name, code.text);
            if (name.empty())
                continue;
            *preamble += product_function(name, shapes.first, shapes.second);
        }
        code.put(i, i, name);  // as long as mul
    }
}

namespace {

bool is_additive(std::string_view op) { return op == "+" || op == "-"; }
bool is_multiplicative(std::string_view op) { return op == "*" || op == "/" || op == "%"; }

/* Whether token `at` ends an operand of `op` on its right: a delimiter, or
   an operator that binds no tighter (left to right). */
bool ends_operand(const HlslCode &code, size_t at, std::string_view op)
{
    std::string_view next = code.at(at);
    if (next == ";" || next == ")" || next == "," || next == "]" || next == "}" || next == "?" || next == ":")
        return true;
    return is_additive(next) || (is_multiplicative(op) && is_multiplicative(next));
}

/* Whether token `at` starts an operand of `op` on its left: a delimiter, or
   an operator that binds less tightly. */
bool starts_operand(const HlslCode &code, size_t at, std::string_view op)
{
    std::string_view before = code.at(at);
    if (before == "(" || before == "," || before == "=" || before == "return" || before == "{" || before == ";" ||
        before == "?" || before == ":")
        return true;
    return is_multiplicative(op) && is_additive(before);
}

/* A name standing alone as an operand: no member, index or call after it,
   no member before. */
bool plain_name(const HlslCode &code, size_t at)
{
    return !code.word_view(at).empty() && !code.member(at) && !code.is(at + 1, ".") && !code.is(at + 1, "[") &&
           !code.is(at + 1, "(");
}

/* `count` names of `length` letters in turn: letters for one, `_` and
   base-36 digits for more. */
std::string same_length_name(size_t length, int n)
{
    static const char kLetters[] = "QJZXKVWYUGHFPBDNMLRTSOECIAqjzxkvwyughfpbdnmlrtsoecia";
    if (length == 1)
        return n < (int)sizeof(kLetters) - 1 ? std::string(1, kLetters[n]) : std::string();
    std::string digits = GeneratedNames::digits(n, length - 1);
    return digits.empty() ? digits : "_" + digits;
}

}  // namespace

/* Rule: an operator on matrices of different shapes works on their common
   part (as an implicit conversion truncates a matrix): against a 1xN a
   matrix is its row 0, against an Nx1 its column 0, each cut to the
   shorter length; a 1xN against an Nx1 is a 1x1. glslang is given vectors
   for both, and refuses a vector against a matrix or adds the vectors
   whole. The matrix's name (or both vectors' names) gets a macro of its
   length that reads that part. Only an operand that the operator takes
   alone is rewritten, so that the part is the one the operator reads. */
void one_dimension_matrix_operands(TextTokens *tokens, std::string *preamble, GeneratedNames *names)
{
    TextTokens &code = *tokens;
    if (!names_one_dimension_matrix(code))
        return;
    std::map<std::string, std::string> macros;  // body: name
    auto rewrite = [&](size_t at, const std::string &body) {
        std::string &name = macros[body];
        if (name.empty()) {
            const size_t length = code.at(at).size();
            name = names->name([&](int n) { return same_length_name(length, n); }, code.text);
            if (name.empty())
                return;
            *preamble += "#define " + name + " " + body + "\n";
        }
        code.put(at, at, name);
    };
    for (size_t op = 1; op + 1 < code.tokens.size(); op++) {
        std::string_view written = code.at(op);
        if (!is_additive(written) && !is_multiplicative(written))
            continue;
        const size_t left = op - 1, right = op + 1;
        if (!plain_name(code, left) || !plain_name(code, right) || left == 0 ||
            !starts_operand(code, left - 1, written) || !ends_operand(code, right + 1, written))
            continue;
        const NumericType a = spelled_type(code, left, left + 1), b = spelled_type(code, right, right + 1);
        if (!a.scalar || !b.scalar || !a.matrix() || !b.matrix())
            continue;
        const bool a_part = one_dimension_matrix(a) && a.rows * a.columns > 1;
        const bool b_part = one_dimension_matrix(b) && b.rows * b.columns > 1;
        const std::string left_name = code.word(left), right_name = code.word(right);
        if (a_part && b_part && (a.rows == 1) != (b.rows == 1)) {
            rewrite(left, "(" + left_name + ".x)");
            rewrite(right, "(" + right_name + ".x)");
        } else if (a_part != b_part && !one_dimension_matrix(a_part ? b : a)) {
            const NumericType &line = a_part ? a : b;
            const std::string &matrix = a_part ? right_name : left_name;
            rewrite(a_part ? right : left, line.rows == 1 ? "(" + matrix + "[0])" : "(transpose(" + matrix + ")[0])");
        }
    }
}

/* Rule: transpose of a 1xN matrix is the Nx1 of the same components, and
   of an Nx1 the 1xN: under the spellings both are the same vector, so the
   call is that value, through a macro named as long as transpose. */
void one_dimension_transposes(TextTokens *tokens, std::string *preamble, GeneratedNames *names)
{
    TextTokens &code = *tokens;
    if (!names_one_dimension_matrix(code))
        return;
    std::string name;
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        if (!code.is(i, "transpose") || !code.is(i + 1, "(") || code.member(i))
            continue;
        const std::vector<std::pair<size_t, size_t>> arguments = call_argument_ranges(code, i + 1);
        if (arguments.size() != 1 || !one_dimension_matrix(spelled_type(code, arguments[0].first, arguments[0].second)))
            continue;
        if (name.empty()) {
            name = names->name([](int n) { return same_length_name(9, n); }, code.text);
            if (name.empty())
                return;
            *preamble += "#define " + name + "(layer_m) (layer_m)\n";
        }
        code.put(i, i, name);
    }
}
