/* The words of HLSL that the passes read alike: the numeric types (the
   scalars, half and the minimum-precision types, their vectors and
   matrices), the intrinsics the text passes know by name, and matrix
   swizzles. Every word of a text may be asked, so each reader is cheap for
   a word that is none of them. */
#ifndef LAYER_HLSL_WORDS_H
#define LAYER_HLSL_WORDS_H

#include <string_view>
#include <vector>

enum class ScalarKind { Float, Int, Bool };

struct ScalarType {
    std::string_view name;
    /* The full-precision scalar it is computed as, which glslang's DX9 mode
       reads it as: float for half and the minimum-precision floats, int and
       uint for the minimum-precision ints; the scalar itself for the others. */
    std::string_view full;
    /* How a value of it is stored: an int or a bool cast truncates. */
    ScalarKind kind;
};

/* A numeric type's word read: `float` is a scalar (rows and columns 0),
   `float3` a vector of 3 columns (rows 0), `float2x3` a matrix of 2 rows
   and 3 columns. `scalar` is NULL for a word that is no numeric type. */
struct NumericType {
    const ScalarType *scalar = nullptr;
    int rows = 0, columns = 0;
    int components() const { return !scalar ? 0 : rows > 0 ? rows * columns : columns > 0 ? columns : 1; }
    bool matrix() const { return rows > 0; }
};
NumericType numeric_type(std::string_view word);

/* The components of a numeric type: 4 for float4, 6 for float2x3; 0 for a
   word that is no numeric type. */
inline int numeric_components(std::string_view type) { return numeric_type(type).components(); }

/* The scalar word of a numeric type: `half` of half2x3; empty for a word
   that is no numeric type. */
inline std::string_view scalar_type(std::string_view type)
{
    const ScalarType *scalar = numeric_type(type).scalar;
    return scalar ? scalar->name : std::string_view();
}

/* An intrinsic the text passes know by name. `matrix_arguments`: the
   arguments of a component-wise intrinsic that takes matrices, whose calls
   on matrices of different shapes work on their common part (0 for the
   others); `keeps_ints`: max, min and clamp keep int arguments int, the
   others compute in float. */
struct Intrinsic {
    std::string_view name;
    size_t matrix_arguments;
    bool keeps_ints;
};
/* NULL for a word that is none of them. */
const Intrinsic *intrinsic_named(std::string_view word);

/* The elements of a matrix swizzle (`_m01_m10`, zero-based, or `_12_21`,
   one-based) as row * 4 + column; empty for any other word. */
std::vector<int> matrix_swizzle(std::string_view word);

#endif
