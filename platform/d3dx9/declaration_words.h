/* The words of HLSL declarations (storage and packing qualifiers, numeric and
   sampler types) and where each token of a text stands: in a function's body
   or parameter list. */
#ifndef LAYER_DECLARATION_WORDS_H
#define LAYER_DECLARATION_WORDS_H

#include "hlsl_code.h"

#include <string_view>
#include <vector>

/* static, uniform, const, in, out, row_major and the other storage, packing
   and interpolation qualifiers. */
bool is_qualifier(std::string_view word);

bool is_sampler_type(std::string_view word);

/* The components of a numeric type: 4 for float4, 6 for float2x3; 0 for a
   word that is no numeric type. */
int numeric_components(std::string_view type);

/* Per token of a text: whether it is in a function's body, or in a function
   declaration's parameter list. */
struct Scopes {
    std::vector<bool> body, params;
};
Scopes scopes_of(const HlslCode &code);

#endif
