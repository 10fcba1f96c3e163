/* The types of aggregates as the text declares them, read once per file that
   has a brace list or a cast to lay out. */
#include "text/aggregate_types.h"

#include "readers/declaration_words.h"

#include <algorithm>

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

// A number may open with its point, as `.5` does. The cast keeps isdigit defined for a char with a
// negative value.
bool is_number(std::string_view word) { return !word.empty() && (isdigit((unsigned char)word[0]) || word[0] == '.'); }

/* The length of a vector swizzle (`xy`, `rgb`); 0 for another word. */
int swizzle_length(std::string_view word)
{
    if (word.empty() || word.size() > 4)
        return 0;
    // All letters must come from one set: `xyz` gives 3 and `rg` gives 2, but `xg` mixes the sets
    // and gives 0.
    bool xyzw = word.find_first_not_of("xyzw") == std::string_view::npos;
    bool rgba = word.find_first_not_of("rgba") == std::string_view::npos;
    return xyzw || rgba ? (int)word.size() : 0;
}

std::string vector_word(const std::string &scalar, int size)
{
    // One component is spelled without a digit, so a one-letter swizzle of a `float4` becomes
    // `float`, not `float1`.
    return size == 1 ? scalar : scalar + std::to_string(size);
}

/* a * b, or a + b, at most kMostComponents. */
int saturated(long long value) { return value > kMostComponents ? kMostComponents : (int)value; }

}  // namespace

// The value of a literal array size, or -1 for a word that is not one, such as a name. A large
// size is cut to kMostComponents, so a result from 0 up can go into the products of components().
int array_size(std::string_view word)
{
    if (word.empty() || !isdigit((unsigned char)word[0]))
        return -1;
    std::string digits(word);
    char *end = nullptr;
    errno = 0;
    // Base 0 reads the C prefixes, so `0x10` is 16 and `010` is 8.
    unsigned long long size = strtoull(digits.c_str(), &end, 0);
    // A `u` or `U` may follow the digits; `4.0` stops at its point and gives -1.
    if (*end != '\0' && strchr("uU", *end) == nullptr)
        return -1;
    // The limit is applied before the cast to int, so a size past the range of int cannot turn
    // negative.
    return errno == ERANGE || size > (unsigned long long)kMostComponents ? kMostComponents : (int)size;
}

// As numeric_shape, but a matrix with a side of 1 is taken as a vector: `float1x3` and `float3x1`
// both give 1 row and 3 columns.
bool laid_out_shape(const std::string &word, std::string *scalar, int *rows, int *columns)
{
    if (numeric_shape(word, scalar, rows, columns))
        return true;
    // The component count is tested first because numeric_shape leaves *rows and *columns unset
    // for a word that is not numeric. Past that test it has filled them in, even where it returned
    // false.
    if (numeric_components(word) == 0 || (*rows != 1 && *columns != 1))
        return false;
    *columns = *rows * *columns, *rows = 1;
    return true;
}

// Splits a numeric type word into its scalar and its shape: `float4x3` gives `float`, 4 and 3, and
// `float3` gives `float`, 1 and 3. The last letter is cut off only where it is a size, so `float`
// stays whole while `float1` becomes `float`.
bool numeric_shape(const std::string &word, std::string *scalar, int *rows, int *columns)
{
    int components = numeric_components(word);
    if (components == 0)
        return false;
    // The place an `x` has in a matrix word, the last letter but one: 6 in `float4x3`, with the
    // rows at 5 and the columns at 7.
    size_t x = word.size() >= 3 ? word.size() - 2 : std::string::npos;
    bool matrix = x != std::string::npos && word[x] == 'x' && isdigit((unsigned char)word[x - 1]);
    if (matrix) {
        *rows = word[x - 1] - '0', *columns = word[x + 1] - '0';
        *scalar = word.substr(0, x - 1);
        // False for a matrix with a side of 1, though the outputs are already written;
        // laid_out_shape relies on those values.
        return *rows > 1 && *columns > 1;
    }
    *rows = 1, *columns = components;
    *scalar = components == 1 && numeric_components(word.substr(0, word.size() - 1)) != 1
                  ? word
                  : word.substr(0, word.size() - 1);
    return true;
}

// One pass in text order fills the structs and the variables. A struct is known only once its
// definition has been passed, so a declaration finds just the structs defined above it.
AggregateTypes::AggregateTypes(const HlslCode &code) : code_(code)
{
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        if (code.is(i, "struct")) {
            size_t end;
            read_struct(i, 0, &end);
            continue;
        }
        // A declaration is a type word with another word after it. A `(` after that second word
        // makes it a function, which is not recorded.
        std::string word = code.word(i);
        if (word.empty() || code.member(i) ||
            (numeric_components(word) == 0 && !is_struct(word) && !is_object_type(word)) ||
            code.word_view(i + 1).empty() || code.is(i + 2, "("))
            continue;
        // One declaration, and the names after its commas (`float2 a, b[2];`).
        for (size_t name = i + 1;;) {
            AggregateType type;
            size_t after;
            read_type(name - 1, &type, &after);
            type.base = word;
            variables_[code.word(name)].push_back({name, type});
            // Commas within brackets belong to the initializer: in `float2 a = float2(1, 2), b;`
            // only the comma before `b` ends `a`. A depth below 0 is the `)` that closes a
            // parameter list around the declaration.
            int depth = 0;
            for (; after < code.tokens.size(); after++) {
                if (code.is(after, "(") || code.is(after, "[") || code.is(after, "{"))
                    depth++;
                else if (code.is(after, ")") || code.is(after, "]") || code.is(after, "}"))
                    depth--;
                if (depth < 0 || (depth == 0 && (code.is(after, ",") || code.is(after, ";"))))
                    break;
            }
            // A parameter list's next parameter has a type before its name.
            if (!code.is(after, ",") || code.word_view(after + 1).empty() || !code.word_view(after + 2).empty())
                break;
            name = after + 1;
        }
    }
}

/* The type word at `at`, the name after it and its `[N]`s; *after is the
   token past them. A size that is no number makes the type unknown. */
bool AggregateTypes::read_type(size_t at, AggregateType *type, size_t *after) const
{
    type->base = code_.word(at);
    size_t j = at + 2;
    bool known = true;
    // Sizes are kept from left to right, so `c[2][3]` gives {2, 3} and the first entry is the
    // outermost array.
    while (code_.is(j, "[")) {
        size_t close = code_.closing(j);
        // `[]` is kept as size 0, which makes components() return 0, its answer for a size that is
        // not known.
        if (close == j + 1)
            type->dims.push_back(0);
        else if (close == j + 2 && array_size(code_.word_view(j + 1)) >= 0)
            type->dims.push_back(array_size(code_.word_view(j + 1)));
        else
            known = false;
        j = close + 1;
    }
    if (!known || (int)type->dims.size() > kDeepestType)
        type->base.clear();
    *after = j;
    return known;
}

/* `struct NAME [: BASE] { members };` with numeric, struct and array
   members, a member struct named with `struct` or defined in place without
   a name; a member of another type leaves the struct unknown. The name
   read, or empty. `nesting`: the structs defined around it. */
std::string AggregateTypes::read_struct(size_t at, int nesting, size_t *end)
{
    // A struct without a name is known by a name no text can spell.
    std::string name = code_.is(at + 1, "{") ? anonymous_struct(at) : code_.word(at + 1);
    // The token where the body's `{` should stand: right after `struct`, or after the name.
    size_t open = code_.is(at + 1, "{") ? at + 1 : at + 2;
    *end = std::string::npos;
    std::vector<std::pair<std::string, AggregateType>> members;
    // The members of the base come first, so they take the lowest component numbers. With a base
    // that is not known, `open` stays on the `:`, and the test for `{` below gives the struct up.
    if (code_.is(open, ":") && is_struct(code_.word(open + 1))) {
        members = structs_[code_.word(open + 1)];
        open += 2;
    }
    // A struct defined again is refused by glslang; read as the first, it
    // can hold itself as a member.
    if (name.empty() || !code_.is(open, "{") || is_struct(name)) {
        // A struct can be met twice: when an outer struct turns out unknown after an inner one was
        // read, the constructor's pass reaches the middle ones again. The stored end lets that
        // second read step over the inner body.
        if (is_struct(name) && ends_.count(name))
            *end = ends_[name];
        return is_struct(name) ? name : std::string();
    }
    // Read to its `}` member by member, a member struct's body by the member,
    // so that structs nested in structs are read once each.
    bool known = true;
    size_t j = open + 1;
    while (j < code_.tokens.size() && !code_.is(j, "}") && known) {
        while (is_qualifier(code_.word(j)))
            j++;
        std::string word = code_.word(j);
        if (code_.is(j, "struct") && code_.is(j + 1, "{")) {
            // Stays npos unless the inner struct was read. The break below then leaves `j` on
            // `struct`, not on a `}`, and so the outer struct ends up unknown.
            size_t inner = std::string::npos;
            // The limit on nesting bounds the recursion, however deep the text nests its structs.
            word = nesting < kDeepestType ? read_struct(j, nesting + 1, &inner) : std::string();
            if (word.empty() && too_deep_ == 0 && nesting >= kDeepestType)
                too_deep_ = j;
            if (inner == std::string::npos)
                break;
            // The inner `}` now stands where a type word would, so the member's name is the token
            // after it in both cases.
            j = inner;
        } else if (code_.is(j, "struct")) {
            word = code_.word(++j);
        }
        known = numeric_components(word) > 0 || is_struct(word) || is_object_type(word);
        for (size_t member = j + 1; known; member++) {
            AggregateType type;
            known = !code_.word_view(member).empty() && read_type(member - 1, &type, &j);
            type.base = word;
            members.push_back({code_.word(member), type});
            // In `float4 p : POSITION;` this goes from the `:` to the `;`.
            while (j < code_.tokens.size() && !code_.is(j, ",") && !code_.is(j, ";") && !code_.is(j, "}"))
                j++;  // a semantic or a packoffset
            // A `}` reached before the `;` leaves the struct unknown.
            known = known && !code_.is(j, "}");
            if (!code_.is(j++, ","))
                break;
        }
    }
    // The loop also ends at the end of the text or at a break, so only a `}` here shows that the
    // whole body was read.
    known = known && code_.is(j, "}");
    int deepest = 0;
    for (const auto &member : members)
        deepest = std::max(deepest, depth(member.second));
    // The struct is stored only now, after its body, so it cannot hold itself, and its depth is at
    // most kDeepestType. Both keep the recursion of components(), accessor() and the others
    // finite.
    if (known && deepest < kDeepestType) {
        structs_[name] = members;
        depths_[name] = deepest + 1;
        ends_[name] = *end = j;
        return name;
    }
    // The members were all understood and only the depth is at fault. The first such place is
    // kept: the name, or `struct` where there is none.
    if (known && too_deep_ == 0)
        too_deep_ = code_.is(at + 1, "{") ? at : at + 1;
    return std::string();
}

bool is_texture_type(std::string_view word)
{
    // Seven letters is the length of `texture`, the shortest word in the list.
    if (word.size() < 7 || (word[0] != 't' && word[0] != 'T'))
        return false;
    static const std::string_view kWords[] = {"texture",     "Texture",   "texture1D", "texture2D", "texture3D",
                                              "textureCUBE", "Texture1D", "Texture2D", "Texture3D", "TextureCube"};
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

bool is_object_type(std::string_view word)
{
    // Read for every word of a declaration: most are no object by their first letter.
    char first = word.empty() ? '\0' : word[0];
    return (first == 't' || first == 'T' || first == 's' || first == 'S') &&
           (is_texture_type(word) || is_sampler_type(word));
}

// The token's index makes the name unique in the file, and the same each time that struct is read.
std::string anonymous_struct(size_t at) { return "struct@" + std::to_string(at); }

bool is_anonymous_struct(const std::string &name) { return name.compare(0, 7, "struct@") == 0; }

// The levels to pass from a value down to a component's type: one for each array size, plus those
// of the struct. `float a[2][3]` has 2, and a struct whose deepest member it is has 3.
int AggregateTypes::depth(const AggregateType &type) const
{
    auto member_struct = depths_.find(type.base);
    return (int)type.dims.size() + (member_struct == depths_.end() ? 0 : member_struct->second);
}

const std::vector<std::pair<std::string, AggregateType>> &AggregateTypes::members(const std::string &name) const
{
    // at() throws for a name that was not stored, so a caller has to know that the struct was
    // read.
    return structs_.at(name);
}

// The number of components in a value, or 0 where it is not known. For `struct S { float2 a; float
// b[3]; }`, `S[2]` has 2 * (2 + 3) = 10. Each step is cut to kMostComponents, so the next product
// fits in a long long.
int AggregateTypes::components(const AggregateType &type) const
{
    int count = 1;
    for (int size : type.dims)
        count = saturated((long long)count * size);
    std::string scalar;
    int rows, columns;
    if (laid_out_shape(type.base, &scalar, &rows, &columns))
        return saturated((long long)count * rows * columns);
    // A texture or sampler takes one place in the count, though it has no numeric components.
    if (is_object_type(type.base))
        return count;
    if (!is_struct(type.base))
        return 0;
    int sum = 0;
    for (const auto &member : members(type.base)) {
        int size = components(member.second);
        // One member of unknown size makes the whole unknown; a partial sum would shift the
        // components after it.
        if (size == 0)
            return 0;
        sum = saturated((long long)sum + size);
    }
    return saturated((long long)count * sum);
}

// The text that, put after a value, reaches its component `k`, counted from 0. For `S[2]` with
// `float2 a; float b[3];` and k = 7, an element has 5 components, giving `[1]` and 2 left over;
// `a` takes those 2, so the result is `[1].b[0]`. components(type) must not be 0, since the
// element's size is a divisor, and `k` must be below it.
std::string AggregateTypes::accessor(const AggregateType &type, int k) const
{
    if (!type.dims.empty()) {
        AggregateType element{type.base, std::vector<int>(type.dims.begin() + 1, type.dims.end())};
        int size = components(element);
        return "[" + std::to_string(k / size) + "]" + accessor(element, k % size);
    }
    std::string scalar;
    int rows, columns;
    if (laid_out_shape(type.base, &scalar, &rows, &columns)) {
        // Matrix components are numbered row by row: in a `float2x3`, k = 4 is `[1][1]`.
        if (rows > 1)
            return "[" + std::to_string(k / columns) + "][" + std::to_string(k % columns) + "]";
        return columns > 1 ? std::string(".") + "xyzw"[k] : std::string();
    }
    if (is_object_type(type.base))
        return std::string();
    for (const auto &member : members(type.base)) {
        int size = components(member.second);
        if (k < size)
            return "." + member.first + accessor(member.second, k);
        k -= size;
    }
    return std::string();
}

// The type word of the texture or sampler at component `k`, or empty where that component is
// numeric. It walks down as accessor() does, so the same `k` means the same place in both.
std::string AggregateTypes::object_at(const AggregateType &type, int k) const
{
    if (!type.dims.empty()) {
        AggregateType element{type.base, std::vector<int>(type.dims.begin() + 1, type.dims.end())};
        // Which element holds `k` does not matter, as all have one type; only the rest counts. The
        // max avoids a division by 0 for an element of unknown size.
        return object_at(element, k % std::max(1, components(element)));
    }
    if (is_object_type(type.base) || !is_struct(type.base))
        return is_object_type(type.base) ? type.base : std::string();
    for (const auto &member : members(type.base)) {
        int size = components(member.second);
        if (k < size)
            return object_at(member.second, k);
        k -= size;
    }
    return std::string();
}

// Appends one word per component, in the order accessor() numbers them: `half2 a; sampler s;` adds
// `half`, `half`, `sampler`.
void AggregateTypes::component_scalars(const AggregateType &type, std::vector<std::string> *scalars) const
{
    std::string scalar;
    int rows, columns;
    if (laid_out_shape(type.base, &scalar, &rows, &columns) || is_object_type(type.base)) {
        // components(type) covers the array sizes too, so an array of vectors is filled in by one
        // insert.
        scalars->insert(scalars->end(), components(type), is_object_type(type.base) ? type.base : scalar);
        return;
    }
    AggregateType element{type.base, {}};
    // The number of structs over all array sizes, by division: 10 / 5 = 2 for the `S[2]` above. An
    // unknown type gives 0, so members() is not asked for it.
    for (int k = 0, n = components(type) / std::max(1, components(element)); k < n; k++) {
        for (const auto &member : members(type.base))
            component_scalars(member.second, scalars);
    }
}

bool AggregateTypes::declared_at(size_t name, AggregateType *type) const
{
    *type = AggregateType{};
    auto declared = variables_.find(code_.word(name));
    if (declared == variables_.end())
        return false;
    // One name can be declared in several places, so the token's index picks the declaration, not
    // the name alone.
    for (const auto &declaration : declared->second) {
        if (declaration.first == name)
            *type = declaration.second;
    }
    return !type->base.empty();
}

/* A name declared before `first`, then `.member`, `[index]` and a swizzle
   last. */
bool AggregateTypes::chain_type(size_t first, size_t end, AggregateType *type) const
{
    auto declared = variables_.find(code_.word(first));
    if (declared == variables_.end())
        return false;
    // Declarations are stored in text order, so the last one that stands before `first` is the
    // nearest above the use.
    const std::pair<size_t, AggregateType> *last = nullptr;
    for (const auto &declaration : declared->second)
        last = declaration.first < first ? &declaration : last;
    if (!last || last->second.base.empty())
        return false;
    *type = last->second;
    for (size_t j = first + 1; j < end;) {
        std::string scalar;
        int rows, columns;
        // Worked out anew at each step, as the type shrinks along the chain. A value that is still
        // an array is not numeric, so it has to be indexed before a swizzle.
        bool numeric = type->dims.empty() && numeric_shape(type->base, &scalar, &rows, &columns);
        if (code_.is(j, "[")) {
            size_t close = code_.closing(j);
            if (close >= end)
                return false;
            // An index takes off the outermost size first. After that it takes a row of a matrix,
            // `float4x3` to `float3`, or one component of a vector, `float3` to `float`. A scalar
            // cannot be indexed.
            if (!type->dims.empty())
                type->dims.erase(type->dims.begin());
            else if (numeric && columns > 1)
                type->base = vector_word(scalar, rows > 1 ? columns : 1);
            else
                return false;
            j = close + 1;
        } else if (code_.is(j, ".") && !code_.word_view(j + 1).empty() && type->dims.empty()) {
            std::string word = code_.word(j + 1);
            if (numeric) {
                // A matrix is followed only through `[ ]`; a member word on it ends the chain as
                // unknown.
                if (rows > 1 || swizzle_length(word) == 0)
                    return false;
                type->base = vector_word(scalar, swizzle_length(word));
            } else if (is_struct(type->base)) {
                const AggregateType *member = nullptr;
                for (const auto &m : members(type->base))
                    member = m.first == word ? &m.second : member;
                if (!member)
                    return false;
                *type = *member;
            } else {
                return false;
            }
            j += 2;
        } else {
            return false;
        }
    }
    return true;
}

// The type of the value in the tokens from `first` up to, not including, `end`. *chain is set
// where it is a variable with its members and indices, not a constant, constructor or cast. *type
// can be written before a test fails, so it counts only when the result is true.
bool AggregateTypes::value_type(size_t first, size_t end, AggregateType *type, bool *chain) const
{
    *chain = false;
    // A sign does not change the type: `-v.xy` has that of `v.xy`.
    while (first < end && (code_.is(first, "-") || code_.is(first, "+")))
        first++;
    if (first >= end)
        return false;
    bool literal = true;
    // Constants alone, also in a sum such as `(1 + 2) * 3`, count as one `float`, and so do `true`
    // and an integer.
    for (size_t j = first; j < end && literal; j++) {
        std::string_view word = code_.word_view(j);
        literal = is_number(word) || word == "true" || word == "false" ||
                  (word.empty() && std::string_view("+-*/%().").find(code_.at(j)) != std::string_view::npos);
    }
    if (literal) {
        *type = AggregateType{"float", {}};
        return true;
    }
    std::string word = code_.word(first);
    std::string scalar;
    int rows, columns;
    if (numeric_shape(word, &scalar, &rows, &columns) && code_.is(first + 1, "(")) {
        size_t close = code_.closing(first + 1);
        *type = AggregateType{word, {}};
        // The constructor is the whole value. Otherwise only one swizzle may follow it, as in
        // `float4(a, 1).xyz`, which is a `float3`.
        if (close + 1 == end)
            return true;
        int swizzle = swizzle_length(code_.word_view(close + 2));
        *type = AggregateType{vector_word(scalar, swizzle), {}};
        return rows == 1 && swizzle > 0 && code_.is(close + 1, ".") && close + 3 == end;
    }
    if (code_.is(first, "(")) {
        size_t close = code_.closing(first);
        // Parentheses around the whole value change nothing, so `*chain` passes through from
        // inside.
        if (close + 1 == end)
            return value_type(first + 1, close, type, chain);
        // A numeric cast of one value: `(float2)v`, `(half3)(a + b)`.
        bool inner_chain;
        // The cast gives the type whatever the inner one is, but the inner value must have a type
        // that can be read. Its chain flag is dropped, because the cast's result is no longer the
        // variable itself.
        AggregateType inner;
        std::string cast = code_.word(first + 1);
        if (close != first + 2 || !numeric_shape(cast, &scalar, &rows, &columns) ||
            !value_type(close + 1, end, &inner, &inner_chain))
            return false;
        *type = AggregateType{cast, {}};
        return true;
    }
    *chain = !word.empty() && chain_type(first, end, type);
    // A chain whose size is not known, such as a `[]` array, is refused here even though *chain is
    // true.
    return *chain && components(*type) > 0;
}
