/* The one table of HLSL's numeric types and of the intrinsics the text
   passes know, and the reader of matrix swizzles. */
#include "source/hlsl_words.h"

#include <algorithm>
#include <iterator>

namespace {

// No scalar's name starts another's, so the first that a word starts with is its scalar.
const ScalarType kScalars[] = {
    {"float", "float", ScalarKind::Float},      {"half", "float", ScalarKind::Float},
    {"double", "double", ScalarKind::Float},    {"min16float", "float", ScalarKind::Float},
    {"min10float", "float", ScalarKind::Float}, {"int", "int", ScalarKind::Int},
    {"uint", "uint", ScalarKind::Int},          {"dword", "dword", ScalarKind::Int},
    {"min16int", "int", ScalarKind::Int},       {"min12int", "int", ScalarKind::Int},
    {"min16uint", "uint", ScalarKind::Int},     {"bool", "bool", ScalarKind::Bool},
};

// In order of name, for the binary search.
const Intrinsic kIntrinsics[] = {
    {"abs", 0, false},       {"acos", 0, false},     {"all", 0, false},     {"any", 0, false},
    {"asin", 0, false},      {"atan", 0, false},     {"atan2", 2, false},   {"ceil", 0, false},
    {"clamp", 3, true},      {"cos", 0, false},      {"cosh", 0, false},    {"cross", 0, false},
    {"degrees", 0, false},   {"distance", 0, false}, {"dot", 0, false},     {"exp", 0, false},
    {"exp2", 0, false},      {"floor", 0, false},    {"fmod", 2, false},    {"frac", 0, false},
    {"ldexp", 2, false},     {"length", 0, false},   {"lerp", 3, false},    {"log", 0, false},
    {"log10", 0, false},     {"log2", 0, false},     {"max", 2, true},      {"min", 2, true},
    {"normalize", 0, false}, {"pow", 2, false},      {"radians", 0, false}, {"reflect", 0, false},
    {"refract", 0, false},   {"round", 0, false},    {"rsqrt", 0, false},   {"saturate", 0, false},
    {"sign", 0, false},      {"sin", 0, false},      {"sinh", 0, false},    {"smoothstep", 3, false},
    {"sqrt", 0, false},      {"step", 2, false},     {"tan", 0, false},     {"tanh", 0, false},
    {"transpose", 0, false}, {"trunc", 0, false},
};

// Sizes run from 1 to 4, so `float0` and `float5` name no type.
bool is_size(char c) { return c >= '1' && c <= '4'; }

/* Most words are told by their first letter or their last: a numeric type
   starts with a scalar's first letter and ends in a size or a scalar's last
   letter. */
bool may_start_type(char c)
{
    switch (c) {
    case 'b':
    case 'd':
    case 'f':
    case 'h':
    case 'i':
    case 'm':
    case 'u': return true;
    default: return false;
    }
}

// These letters, like the first letters above, follow from the names in kScalars. A scalar added
// there whose first or last letter is absent from these switches would be turned away before the
// table is read.
bool may_end_type(char c)
{
    switch (c) {
    case '1':
    case '2':
    case '3':
    case '4':
    case 'd':
    case 'e':
    case 'f':
    case 'l':
    case 't': return true;
    default: return false;
    }
}

}  // namespace

// Sets `scalar`, a pointer into the static table, only when the whole word is a type. `float4x3`
// gives 4 rows and 3 columns; `float3` sets the columns alone and leaves `rows` at its initial
// value.
NumericType numeric_type(std::string_view word)
{
    NumericType type;
    // The test for an empty word comes first, since an empty view has no first or last character
    // to read.
    if (word.empty() || !may_start_type(word[0]) || !may_end_type(word.back()))
        return type;
    for (const ScalarType &scalar : kScalars) {
        if (scalar.name[0] != word[0] || word.compare(0, scalar.name.size(), scalar.name) != 0)
            continue;
        std::string_view size = word.substr(scalar.name.size());
        if (size.size() == 1 && is_size(size[0]))
            type.columns = size[0] - '0';
        else if (size.size() == 3 && is_size(size[0]) && size[1] == 'x' && is_size(size[2]))
            type.rows = size[0] - '0', type.columns = size[2] - '0';
        else if (!size.empty())
            return type;
        // Reached only once the suffix is accepted: `float44` starts with a scalar's name but has
        // left above with no scalar set.
        type.scalar = &scalar;
        return type;
    }
    return type;
}

// The search stops at the first name not below the word, which need not be equal: `mix` lands on
// `normalize`, and the comparison turns that into null.
const Intrinsic *intrinsic_named(std::string_view word)
{
    const Intrinsic *found = std::lower_bound(std::begin(kIntrinsics), std::end(kIntrinsics), word,
                                              [](const Intrinsic &a, std::string_view b) { return a.name < b; });
    return found != std::end(kIntrinsics) && found->name == word ? found : nullptr;
}

// Each element is row * 4 + column, from zero, whatever the matrix's real size: `_m00_m11` and
// `_11_22` both give 0 and 5. One malformed piece empties the whole result.
std::vector<int> matrix_swizzle(std::string_view word)
{
    std::vector<int> elements;
    for (size_t i = 0; i < word.size();) {
        bool zero_based = word.compare(i, 2, "_m") == 0;
        size_t digits = i + (zero_based ? 2 : 1);
        // The length test keeps both digit reads inside the word; `_m0` is refused here.
        if (word[i] != '_' || digits + 2 > word.size())
            return {};
        int base = zero_based ? '0' : '1';
        // The base differs by form, so `_m` digits run 0 to 3 and the others 1 to 4. Characters
        // outside that range fall out of 0 to 3 here.
        int row = word[digits] - base, column = word[digits + 1] - base;
        if (row < 0 || row > 3 || column < 0 || column > 3)
            return {};
        elements.push_back(row * 4 + column);
        i = digits + 2;
    }
    return elements;
}
