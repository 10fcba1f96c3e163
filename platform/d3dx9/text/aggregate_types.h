/* The types of aggregates as the text declares them: structs with their
   members, arrays, and the declared type of each variable, for the passes
   that lay an aggregate out component by component. */
#ifndef LAYER_AGGREGATE_TYPES_H
#define LAYER_AGGREGATE_TYPES_H

#include "source/hlsl_code.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct AggregateType {
    std::string base;       // a numeric type word or a struct's name
    std::vector<int> dims;  // array sizes, outermost first; 0 for `[]`
};

/* The most components a type is counted to: a count past it stands for any
   larger one, so that sizes read from the text cannot overflow. */
const int kMostComponents = 1 << 24;
/* The deepest a type may nest (array dimensions and member structs
   together): the layout recurses over it. */
const int kDeepestType = 64;

/* The array size the number `word` of the text gives, at most
   kMostComponents; -1 when it is no whole number. */
int array_size(std::string_view word);

class AggregateTypes {
public:
    /* Reads the structs and the variables the text declares. */
    explicit AggregateTypes(const HlslCode &code);

    bool is_struct(const std::string &name) const { return structs_.count(name) > 0; }
    /* The scalar components of the type, in the platform's order (rows of
       a matrix, members, elements), at most kMostComponents; 0 when a part
       of it is not known. */
    int components(const AggregateType &type) const;
    /* What reads component `k` of a value of the type: `[1].b.y`, `[0][2]`. */
    std::string accessor(const AggregateType &type, int k) const;
    /* The scalar type word of each component, in order, appended to
       `scalars`. */
    void component_scalars(const AggregateType &type, std::vector<std::string> *scalars) const;
    /* Reads the struct as unknown from now on, and so each that holds it. */
    void forget(const std::string &name) { structs_.erase(name); }
    /* The object type word of component `k` of a value of the type; empty
       for a number. */
    std::string object_at(const AggregateType &type, int k) const;
    /* The members of a struct, in order. */
    const std::vector<std::pair<std::string, AggregateType>> &members(const std::string &name) const;

    /* The type of the value tokens [first, end) stand for: a literal, a
       numeric constructor or cast, a variable declared before it with its
       members, elements and swizzles. False when the text does not show it;
       *chain says whether the value is a plain name with members and
       indices, which takes an accessor without parentheses. */
    bool value_type(size_t first, size_t end, AggregateType *type, bool *chain) const;
    /* The type of the variable whose name is token `name`, where it is
       declared; false when that token declares nothing. */
    bool declared_at(size_t name, AggregateType *type) const;
    /* The declarations of each variable, by name: its name token and type. */
    const std::map<std::string, std::vector<std::pair<size_t, AggregateType>>> &variables() const { return variables_; }
    /* The name token of the first struct that nests deeper than
       kDeepestType; 0 when none does. */
    size_t too_deep() const { return too_deep_; }

private:
    bool chain_type(size_t first, size_t end, AggregateType *type) const;
    int depth(const AggregateType &type) const;
    bool read_type(size_t at, AggregateType *type, size_t *after) const;
    std::string read_struct(size_t at, int nesting, size_t *end);

    const HlslCode &code_;
    std::map<std::string, std::vector<std::pair<std::string, AggregateType>>> structs_;
    std::map<std::string, std::vector<std::pair<size_t, AggregateType>>> variables_;  // by name: token, type
    std::map<std::string, int> depths_;                                               // by struct
    std::map<std::string, size_t> ends_;                                              // by struct: its `}`
    size_t too_deep_ = 0;
};

/* The scalar type word of a numeric type (`half` of `half3x2`), and its rows
   and columns: a scalar is 1x1, a vector 1xN. False for another word, and
   for a 1xN or Nx1 matrix, which the spellings make a vector later. */
bool numeric_shape(const std::string &word, std::string *scalar, int *rows, int *columns);
/* numeric_shape, with a 1xN or Nx1 matrix read as the vector of N the
   spellings make it: its components are those of the vector. */
bool laid_out_shape(const std::string &word, std::string *scalar, int *rows, int *columns);
/* Texture types (Texture2D, texture, ...), and those with the sampler
   types: the objects, each one component of an aggregate. */
bool is_texture_type(std::string_view word);
bool is_object_type(std::string_view word);
/* The name a struct defined without one at token `at` is known by, which no
   text spells; whether a name is such a one. */
std::string anonymous_struct(size_t at);
bool is_anonymous_struct(const std::string &name);

#endif
