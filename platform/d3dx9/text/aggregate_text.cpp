/* Rule: the platform's compiler fills an aggregate's components in order
   from a brace list, whatever the braces and the sizes of its values
   (`pair p = {1, 2, 3, 4, 5}` of a float2 and a float3 member); a cast
   copies the components of its value in order into the type, the first of
   them where the value has more (`(s4)f` of a float[5], `(int4)s`); a
   numeric constructor takes a struct's or an array's components one by one
   (`float4(arr)`); and an aggregate is assigned one of another type with as
   many components (`a = f;`). Narrowing is refused into a matrix of more
   than one row and out of a matrix of more than one row and column. glslang
   matches a list's values to members one for one and takes a cast as a
   constructor of one argument, so the values are regrouped here as it
   matches them. */
#include "text/aggregate_text.h"

#include "text/aggregate_types.h"
#include "source/hlsl_messages.h"
#include "source/generated_names.h"
#include "readers/declaration_words.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include <ctype.h>
#include <stdlib.h>

namespace {

/* The most components a cast or an assignment is laid out for, one by one:
   more than ps_3_0's temporary registers hold. */
const int kMostLaidOut = 1024;

struct Value {
    std::string text;
    AggregateType type;
    bool chain;  // takes an accessor without parentheses
    int size;
};

/* The values given out in order, component by component. */
class Layout {
public:
    Layout(const AggregateTypes &types, std::vector<Value> values, bool braces)
        : types_(types), values_(std::move(values)), braces_(braces)
    {
    }

    /* The text of a value of `type` from the next components: brace lists
       where `braces` (an initializer), constructors otherwise, which have
       no arrays. */
    bool build(const AggregateType &type, std::string *out)
    {
        if (offset_ == 0 && same(values_[at_].type, type)) {
            *out = values_[at_++].text;
            return true;
        }
        std::vector<std::string> parts;
        std::string scalar;
        int rows, columns;
        if (!type.dims.empty()) {
            AggregateType element{type.base, std::vector<int>(type.dims.begin() + 1, type.dims.end())};
            parts.resize(type.dims[0]);
            for (std::string &part : parts) {
                if (!build(element, &part))
                    return false;
            }
            *out = "{" + joined(parts) + "}";
            return braces_;
        }
        if (is_object_type(type.base)) {
            if (types_.object_at(values_[at_].type, offset_) != type.base)
                return false;
            *out = piece();
            return true;
        }
        if (types_.is_struct(type.base)) {
            for (const auto &member : types_.members(type.base)) {
                // A struct's object is left out of it (struct_objects): its value is matched and dropped.
                if (is_object_type(member.second.base) && member.second.dims.empty()) {
                    if (types_.object_at(values_[at_].type, offset_) != member.second.base)
                        return false;
                    piece();
                    continue;
                }
                parts.emplace_back();
                if (!build(member.second, &parts.back()))
                    return false;
            }
            *out = braces_ ? "{" + joined(parts) + "}" : type.base + "(" + joined(parts) + ")";
            return braces_ || !is_anonymous_struct(type.base);  // a constructor names the struct
        }
        laid_out_shape(type.base, &scalar, &rows, &columns);
        const std::string word = rows > 1 ? type.base : columns > 1 ? scalar + std::to_string(columns) : scalar;
        for (int left = rows * columns; left > 0;) {
            const Value &next = values_[at_];
            int next_rows, next_columns;
            std::string next_scalar;
            bool vector = next.type.dims.empty() &&
                          laid_out_shape(next.type.base, &next_scalar, &next_rows, &next_columns) && next_rows == 1;
            if (offset_ == 0 && vector && next.size <= left && rows * columns > 1) {
                parts.push_back(next.text);
                left -= next.size, at_++;
            } else if (types_.object_at(next.type, offset_).empty()) {
                parts.push_back(piece());
                left--;
            } else {
                return false;  // an object is no number
            }
        }
        *out = rows * columns == 1 ? parts[0] : word + "(" + joined(parts) + ")";
        return true;
    }

    /* `lhs` of `type` assigned the next components one by one, as one
       expression; an object is matched to an object and dropped (a
       struct's objects are left out of it). False when an object meets a
       number. */
    bool assignments(const AggregateType &type, const std::string &lhs, std::string *out)
    {
        std::vector<std::string> parts;
        for (int k = 0, n = types_.components(type); k < n; k++) {
            const std::string object = types_.object_at(type, k);
            if (object != types_.object_at(values_[at_].type, offset_))
                return false;
            std::string value = piece();
            if (object.empty())
                parts.push_back(lhs + types_.accessor(type, k) + " = " + value);
        }
        *out = joined(parts);
        return !parts.empty();
    }

private:
    static std::string joined(const std::vector<std::string> &parts)
    {
        std::string text;
        for (const std::string &part : parts)
            text += (text.empty() ? "" : ", ") + part;
        return text;
    }

    static bool same(const AggregateType &a, const AggregateType &b)
    {
        std::string scalar;
        int a_rows, a_columns, b_rows, b_columns;
        if (a.dims != b.dims)
            return false;
        if (laid_out_shape(a.base, &scalar, &a_rows, &a_columns) &&
            laid_out_shape(b.base, &scalar, &b_rows, &b_columns))
            return a_rows == b_rows && a_columns == b_columns;
        return a.base == b.base;
    }

    /* The next scalar component. */
    std::string piece()
    {
        const Value &value = values_[at_];
        std::string access = types_.accessor(value.type, offset_);
        std::string text = access.empty() ? value.text : (value.chain ? value.text : "(" + value.text + ")") + access;
        if (++offset_ == value.size)
            at_++, offset_ = 0;
        return text;
    }

    const AggregateTypes &types_;
    std::vector<Value> values_;
    bool braces_;
    size_t at_ = 0;
    int offset_ = 0;
};

/* A function that converts an argument to its parameter's type, defined
   before the function whose call needs it. */
struct Conversion {
    std::string name, text;
    size_t before;  // the first token of the calling function's definition
};

struct Rewrite {
    size_t first, last;  // the tokens the macro stands for
    std::string body;
    std::vector<Conversion> conversions = {};
};

/* Whether the text declares a struct or an array, or casts to an array
   type: the one pass every file pays. */
bool has_aggregates(const HlslCode &code)
{
    bool matrix = false, numeric_cast = false;  // a cast may narrow a matrix
    for (size_t i = 2; i < code.tokens.size(); i++) {
        std::string_view word = code.word_view(i);
        if (word.size() > 3 && word[word.size() - 2] == 'x' && numeric_components(code.word(i)) > 0)
            matrix = true;
        if (code.is(i - 2, "(") && code.is(i, ")") && numeric_components(code.word(i - 1)) > 0)
            numeric_cast = true;
        if (matrix && numeric_cast)
            return true;
        if (code.is(i - 2, "struct") && !code.word_view(i - 1).empty())
            return true;
        if (code.is(i, "[") && !code.word_view(i - 1).empty() && numeric_components(code.word(i - 2)) > 0)
            return true;
        if (code.is(i - 2, "(") && code.is(i, "[") && numeric_components(code.word(i - 1)) > 0)
            return true;
    }
    return false;
}

std::string value_text(const HlslCode &code, size_t first, size_t end)
{
    std::string text;
    for (size_t k = first; k < end && k < code.tokens.size(); k++)
        text += std::string(k > first && code.tokens[k].begin != code.tokens[k - 1].end ? " " : "") +
                std::string(code.at(k));
    return text;
}

bool read_value(const HlslCode &code, const AggregateTypes &types, size_t first, size_t end, Value *value)
{
    if (!types.value_type(first, end, &value->type, &value->chain))
        return false;
    value->size = types.components(value->type);
    value->text = value_text(code, first, end);
    return value->size > 0;
}

/* The brace list opening at `open` after `NAME [dims] =`, its inner braces
   read as the platform's compiler reads them: not at all. */
bool lay_out_list(const HlslCode &code, const AggregateTypes &types, size_t open, Rewrite *rewrite)
{
    size_t name = open - 2;
    while (code.is(name, "]")) {
        while (name > 0 && !code.is(name, "["))
            name--;
        name--;
    }
    AggregateType target;
    if (!types.declared_at(name, &target) || (target.dims.empty() && !types.is_struct(target.base)))
        return false;
    size_t close = code.closing(open);
    if (close >= code.tokens.size())
        return false;  // a list not closed is the parser's to refuse
    std::vector<Value> values;
    size_t first = 0, end = 0;
    int depth = 0, total = 0;
    bool sealed = false;  // a brace after the value's first token
    for (size_t k = open + 1; k <= close && k < code.tokens.size(); k++) {
        if (k == close || (depth == 0 && code.is(k, ","))) {
            if (first != 0 && !read_value(code, types, first, end, &values.emplace_back()))
                return false;
            total += first != 0 ? values.back().size : 0;
            first = 0, sealed = false;
        } else if (code.is(k, "{") || code.is(k, "}")) {
            sealed = first != 0;
        } else if (sealed) {
            return false;
        } else {
            first = first == 0 ? k : first;
            end = k + 1;
            depth += code.is(k, "(") || code.is(k, "[") ? 1 : code.is(k, ")") || code.is(k, "]") ? -1 : 0;
        }
    }
    AggregateType element = target;
    if (!element.dims.empty())
        element.dims.erase(element.dims.begin());
    if (!target.dims.empty() && target.dims[0] == 0 && types.components(element) > 0)
        target.dims[0] = total / types.components(element);
    if (values.empty() || total == 0 || total != types.components(target))
        return false;
    *rewrite = {open, close, ""};
    return Layout(types, values, true).build(target, &rewrite->body);
}

/* Where a text pass refuses a construct. */
struct Refusals {
    const std::string &file;
    SourceLines lines;
    std::vector<HlslDiagnostic> *errors;

    void refuse(const HlslCode &code, size_t token, const std::string &name, const std::string &text)
    {
        int line = 0, column = 0;
        lines.position(code.tokens[token].begin, &line, &column);
        errors->push_back(error_at(file, line, column, name, text));
    }
};

/* The type's name as the platform's messages spell it. */
std::string type_name(const AggregateType &type)
{
    std::string name = type.base;
    for (int size : type.dims)
        name += "[" + std::to_string(size) + "]";
    return name;
}

/* The rows of a numeric type as the author spells it (4 of float4x1), 0
   for another type. */
int spelled_rows(const AggregateType &type)
{
    std::string scalar;
    int rows = 0, columns = 0;
    if (!type.dims.empty() || numeric_components(type.base) == 0)
        return 0;
    numeric_shape(type.base, &scalar, &rows, &columns);
    return rows;
}

/* Whether a value of `from` narrowed to `to` is refused: into a matrix of
   more than one row from what is not such a matrix, or out of a matrix of
   more than one row and column into what is neither a matrix nor a scalar.
   Between matrices each dimension shrinks. */
bool narrowing_refused(const AggregateTypes &types, const AggregateType &from, const AggregateType &to)
{
    std::string scalar;
    int rows, columns;
    bool from_matrix = from.dims.empty() && numeric_shape(from.base, &scalar, &rows, &columns) && rows > 1;
    if (spelled_rows(to) > 1)
        return spelled_rows(from) <= 1;
    return from_matrix && types.components(to) > 1;
}

/* `NAME = ` before token `at`, at a statement's start: the token of NAME,
   or 0. */
size_t assigned_name(const HlslCode &code, size_t at)
{
    if (at < 3 || !code.is(at - 1, "=") || code.word_view(at - 2).empty() || code.member(at - 2))
        return 0;
    bool statement = code.is(at - 3, ";") || code.is(at - 3, "{") || code.is(at - 3, "}");
    return statement ? at - 2 : 0;
}

/* Whether a value of the type is built with an array in it, which glslang
   constructs only in an initializer. */
bool holds_array(const AggregateTypes &types, const AggregateType &type)
{
    if (!type.dims.empty())
        return true;
    if (!types.is_struct(type.base))
        return false;
    for (const auto &member : types.members(type.base))
        if (holds_array(types, member.second))
            return true;
    return false;
}

/* `NAME = VALUE;` with NAME an aggregate and VALUE one of another type of as
   many components, or a cast to an aggregate holding an array of `count`
   components: NAME's components assigned one by one from VALUE's first. */
bool lay_out_assignment(const HlslCode &code, const AggregateTypes &types, size_t name, const Value &value, int count,
                        size_t last, Rewrite *rewrite)
{
    AggregateType target;
    bool chain;
    if (!types.value_type(name, name + 1, &target, &chain) || !code.is(last + 1, ";") ||
        types.components(target) != count || value.size < count || count > kMostLaidOut ||
        value.text.compare(0, code.at(name).size(), code.at(name)) == 0)
        return false;
    *rewrite = {name, last, ""};
    return Layout(types, {value}, false).assignments(target, code.word(name), &rewrite->body);
}

/* `([struct] TYPE[dims]) VALUE` where VALUE's type is known. */
bool lay_out_cast(const HlslCode &code, const AggregateTypes &types, size_t open, Rewrite *rewrite, Refusals *refusals)
{
    // `(struct NAME)` names the struct as `(NAME)` does.
    size_t type_token = code.is(open + 1, "struct") ? open + 2 : open + 1;
    AggregateType target{code.word(type_token), {}};
    size_t j = type_token + 1;
    for (; code.is(j, "[") && code.is(j + 2, "]") && array_size(code.at(j + 1)) > 0; j += 3)
        target.dims.push_back(array_size(code.at(j + 1)));
    std::string scalar;
    int rows, columns;
    bool numeric = target.dims.empty() && laid_out_shape(target.base, &scalar, &rows, &columns);
    if (!code.is(j, ")") || (target.dims.empty() && !types.is_struct(target.base) && !numeric) ||
        types.components(target) > kMostLaidOut)
        return false;
    size_t end = j + 2;
    while (end < code.tokens.size() && (code.is(end, "[") || (code.is(end, ".") && !code.word_view(end + 1).empty())))
        end = code.is(end, "[") ? code.closing(end) + 1 : end + 2;
    Value value;
    if (end > code.tokens.size() || code.word_view(j + 1).empty() || !read_value(code, types, j + 1, end, &value) ||
        !value.chain)
        return false;
    int size = types.components(target);
    if (value.size > size && narrowing_refused(types, value.type, target)) {
        refusals->refuse(code, type_token, target.base,
                         "cannot convert from '" + type_name(value.type) + "' to '" + type_name(target) + "'");
        return false;
    }
    bool aggregate = !value.type.dims.empty() || types.is_struct(value.type.base);
    if (value.size < size || (numeric && !aggregate))
        return false;  // glslang's constructor takes it or refuses it
    AggregateType declared;
    bool initializer = code.is(open - 1, "=") && (code.is(end, ";") || code.is(end, ",")) &&
                       (code.is(open - 2, "]") || types.declared_at(open - 2, &declared));
    size_t name = initializer ? 0 : assigned_name(code, open);
    if (!initializer && holds_array(types, target))
        return name != 0 && lay_out_assignment(code, types, name, value, size, end - 1, rewrite);
    *rewrite = {open, end - 1, ""};
    return Layout(types, {value}, initializer).build(target, &rewrite->body);
}

/* `NAME = VALUE;` of aggregates of other types and as many components, at
   the `=` at `at`. */
bool lay_out_implicit(const HlslCode &code, const AggregateTypes &types, size_t at, Rewrite *rewrite)
{
    size_t name = assigned_name(code, at + 1), end = at + 1;
    if (name == 0 || code.word_view(at + 1).empty())
        return false;
    while (end < code.tokens.size() && !code.is(end, ";") && !code.is(end, ",") && !code.is(end, "{"))
        end++;
    Value value;
    AggregateType target;
    bool chain;
    if (!code.is(end, ";") || !read_value(code, types, at + 1, end, &value) || !value.chain ||
        !types.value_type(name, name + 1, &target, &chain) || type_name(target) == type_name(value.type))
        return false;
    bool aggregates = (!target.dims.empty() || types.is_struct(target.base)) &&
                      (!value.type.dims.empty() || types.is_struct(value.type.base));
    if (!aggregates || value.size != types.components(target) || value.size > kMostLaidOut)
        return false;
    // Only components of the same scalar types convert without a cast.
    std::vector<std::string> to, from;
    types.component_scalars(target, &to);
    types.component_scalars(value.type, &from);
    return to == from && lay_out_assignment(code, types, name, value, value.size, end - 1, rewrite);
}

/* A function the text defines, its definition's first token and its body. */
struct Definition {
    size_t name, start, open, close;
};

/* The calls whose aggregate arguments convert implicitly to their
   parameters' types. */
class Calls {
public:
    Calls(const HlslCode &code, const AggregateTypes &types) : code_(code), types_(types)
    {
        const Scopes scopes = scopes_of(code);
        std::map<std::string_view, int> declared;
        for (const FunctionDeclaration &declaration : function_declarations(code, scopes)) {
            declared[code.at(declaration.name)]++;
            size_t open = declaration.name + 1;
            while (declaration.body && open < code.tokens.size() && !code.is(open, "{"))
                open++;
            if (!declaration.body || open >= code.tokens.size())
                continue;
            size_t start = declaration.name - 1;
            while (start > 0 && (is_qualifier(code.word_view(start - 1)) || code.is(start - 1, "struct")))
                start--;
            // Lines put before the definition must not fall into what stands before it.
            bool alone = start == 0 || code.is(start - 1, ";") || code.is(start - 1, "}");
            definitions_.push_back({declaration.name, alone ? start : 0, open, code.closing(open)});
        }
        for (const Definition &definition : definitions_) {
            if (declared[code.at(definition.name)] == 1)
                single_[code.at(definition.name)] = &definition - definitions_.data();
        }
    }

    /* `f(a)` at token `name`, with f defined once and an in parameter
       of an aggregate type that a's type, another of as many components
       of the same scalar types, converts to: the call with the argument
       through a conversion function. */
    bool lay_out(size_t name, GeneratedNames *names, Rewrite *rewrite)
    {
        auto callee = single_.find(code_.at(name));
        const Definition *caller = enclosing(name);
        if (callee == single_.end() || code_.member(name) || !caller || caller->start == 0)
            return false;
        const Definition &function = definitions_[callee->second];
        std::vector<size_t> starts, parameters;
        size_t close = call_arguments(code_, name + 1, &starts);
        size_t parameters_close = call_arguments(code_, function.name + 1, &parameters);
        if (close >= code_.tokens.size() || parameters_close >= code_.tokens.size() ||
            starts.size() != parameters.size() || close == name + 2)
            return false;
        std::string body = std::string(code_.at(name)) + "(";
        bool converted = false;
        for (size_t k = 0; k < starts.size(); k++) {
            size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : close;
            size_t parameter_end = k + 1 < parameters.size() ? parameters[k + 1] - 1 : parameters_close;
            std::string argument = value_text(code_, starts[k], end), conversion;
            if (converts(starts[k], end, parameters[k], parameter_end, caller->start, names, rewrite, &conversion))
                argument = conversion + "(" + argument + ")", converted = true;
            body += (k > 0 ? ", " : "") + argument;
        }
        *rewrite = {name, close, body + ")", rewrite->conversions};
        return converted;
    }

private:
    const Definition *enclosing(size_t token) const
    {
        for (const Definition &definition : definitions_) {
            if (definition.open < token && token < definition.close)
                return &definition;
        }
        return nullptr;
    }

    /* Whether the argument [first, end) converts to the parameter [parameter,
       parameter_end): *name the function that does it. */
    bool converts(size_t first, size_t end, size_t parameter, size_t parameter_end, size_t before,
                  GeneratedNames *names, Rewrite *rewrite, std::string *name)
    {
        AggregateType to;
        size_t declared = parameter;
        while (declared < parameter_end && !types_.declared_at(declared, &to))
            declared++;
        for (size_t k = parameter; k < declared; k++) {
            if (code_.is(k, "out") || code_.is(k, "inout"))
                return false;
        }
        Value value;
        if (declared >= parameter_end || !to.dims.empty() || !types_.is_struct(to.base) ||
            is_anonymous_struct(to.base) || !read_value(code_, types_, first, end, &value) ||
            type_name(to) == type_name(value.type) || is_anonymous_struct(value.type.base) ||
            (value.type.dims.empty() && !types_.is_struct(value.type.base)) || value.size != types_.components(to) ||
            value.size > kMostLaidOut)
            return false;
        std::vector<std::string> scalars_to, scalars_from;
        types_.component_scalars(to, &scalars_to);
        types_.component_scalars(value.type, &scalars_from);
        if (scalars_to != scalars_from)
            return false;
        const std::string key = type_name(value.type) + " " + type_name(to);
        if (made_.count(key)) {
            rewrite->conversions.push_back(made_[key]);  // defined with the first call laid out
            *name = made_[key].name;
            return true;
        }
        auto spell = [](int n) { return "_G" + std::to_string(n); };
        const std::string function = names->name(spell, code_.text), from = names->name(spell, code_.text),
                          result = names->name(spell, code_.text);
        std::string assignments;
        if (!Layout(types_, {Value{from, value.type, true, value.size}}, false).assignments(to, result, &assignments))
            return false;
        std::string dims;
        for (int size : value.type.dims)
            dims += "[" + std::to_string(size) + "]";
        made_[key] = {function,
                      to.base + " " + function + "(" + value.type.base + " " + from + dims + ") { " + to.base + " " +
                          result + "; " + assignments + "; return " + result + "; }\n",
                      before};
        rewrite->conversions.push_back(made_[key]);
        *name = function;
        return true;
    }

    const HlslCode &code_;
    const AggregateTypes &types_;
    std::vector<Definition> definitions_;
    std::map<std::string_view, size_t> single_;  // by name: the definition of a function declared once
    std::map<std::string, Conversion> made_;     // by the argument's and the parameter's type
};

/* A numeric constructor `TYPE(...)` at `word` with a struct or an array
   among its arguments, each of whose sizes the text shows. */
bool lay_out_constructor(const HlslCode &code, const AggregateTypes &types, size_t word, Rewrite *rewrite)
{
    std::vector<size_t> starts;
    size_t close = call_arguments(code, word + 1, &starts);
    if (close == std::string::npos || close >= code.tokens.size() || close == word + 2)
        return false;
    std::vector<Value> values;
    int total = 0;
    bool aggregate = false;
    for (size_t k = 0; k < starts.size(); k++) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : close;
        if (!read_value(code, types, starts[k], end, &values.emplace_back()))
            return false;
        total += values.back().size;
        aggregate = aggregate || !values.back().type.dims.empty() || types.is_struct(values.back().type.base);
    }
    AggregateType target{code.word(word), {}};
    if (!aggregate || total != types.components(target))
        return false;
    *rewrite = {word, close, ""};
    return Layout(types, values, false).build(target, &rewrite->body);
}

/* An array of arrays to lay out flat: its declaration, sizes and uses. */
struct NestedArray {
    size_t name;
    std::vector<int> dims;
    size_t scope_end = 0;                         // past the last token that may use it; 0: not all in the text
    std::vector<std::pair<size_t, size_t>> uses;  // the name and the last `]` of each `NAME[i][j]`
};

/* Whether the brace at `open` opens a struct's members:
   `struct [NAME [: BASE]] {`. */
bool struct_body(const HlslCode &code, size_t open)
{
    return (open >= 1 && code.is(open - 1, "struct")) || (open >= 2 && code.is(open - 2, "struct")) ||
           (open >= 4 && code.is(open - 4, "struct") && code.is(open - 2, ":"));
}

/* The sizes of `NAME[2][3]` at token `name`, when there are two or more,
   each a number, and their product at most kMostComponents. */
bool nested_dims(const HlslCode &code, size_t name, std::vector<int> *dims)
{
    long long size = 1;
    size_t j = name + 1;
    for (; code.is(j, "[") && code.is(j + 2, "]") && array_size(code.word_view(j + 1)) > 0; j += 3) {
        dims->push_back(array_size(code.word_view(j + 1)));
        size = std::min(size * dims->back(), (long long)kMostComponents + 1);
    }
    return dims->size() >= 2 && !code.is(j, "[") && size <= kMostComponents;
}

/* Where the uses of each array may be, when all of them are in this text:
   a function's local, to the end of the function; a static of main.fx, to
   the end of the text; in either, not past an #include (at the offsets
   `includes`), whose file may read it. A member, a parameter, a uniform and
   a global an included file may read keep 0. */
void read_scopes(const HlslCode &code, bool main_file, const std::vector<size_t> &includes,
                 std::vector<NestedArray> *arrays)
{
    std::vector<size_t> opens;
    size_t next = 0;  // arrays are in the text's order
    for (size_t i = 0; i < code.tokens.size() && next < arrays->size(); i++) {
        NestedArray &array = (*arrays)[next];
        if (i == array.name) {
            bool function = !opens.empty() && opens[0] >= 1 &&
                            (code.is(opens[0] - 1, ")") ||
                             (opens[0] >= 2 && code.is(opens[0] - 2, ":") && !code.word_view(opens[0] - 1).empty()));
            for (size_t open : opens)
                function = function && !struct_body(code, open);
            bool is_static = false;
            for (size_t j = i - 1; opens.empty() && main_file && j > 0 && is_qualifier(code.word(j - 1)); j--)
                is_static = is_static || code.is(j - 1, "static");
            array.scope_end = function ? code.closing(opens[0]) : is_static ? code.tokens.size() : 0;
            size_t from = code.tokens[i].begin;
            size_t to = array.scope_end < code.tokens.size() ? code.tokens[array.scope_end].begin : code.text.size();
            for (size_t include : includes)
                array.scope_end = include > from && include < to ? 0 : array.scope_end;
            next++;
        }
        if (code.is(i, "{"))
            opens.push_back(i);
        else if (code.is(i, "}") && !opens.empty())
            opens.pop_back();
    }
}

/* Each use of the array at token `k`, `NAME[i][j]`, indexed in full within
   its scope; false when it is not, or a constant index is past its size
   (left to be refused), or it stands before its declaration, or the
   array's uses are not all in the text. */
bool read_use(const HlslCode &code, size_t k, NestedArray *array)
{
    if (array->scope_end == 0)
        return false;
    if (k == array->name || k >= array->scope_end)
        return true;
    if (k < array->name || code.member(k))
        return false;
    size_t last = k;
    for (int size : array->dims) {
        size_t close = code.closing(last + 1);
        if (!code.is(last + 1, "[") || close >= code.tokens.size() ||
            (close == last + 3 && array_size(code.word_view(last + 2)) >= size))
            return false;
        last = close;
    }
    array->uses.push_back({k, last});
    return true;
}

/* The text of tokens [first, end) with each use of a flat array in it
   indexed flat: `c[i][j]` of `c[2][3]` is `c[((i)*3+(j))]`. False past
   kDeepestType uses within uses. */
bool flat_text(const HlslCode &code, const std::map<size_t, const NestedArray *> &uses, size_t first, size_t end,
               int depth, std::string *text)
{
    for (size_t k = first; k < end; k++) {
        bool spaced = k > first && code.tokens[k - 1].end != code.tokens[k].begin;
        std::string part(code.at(k));
        auto use = uses.find(k);
        if (use != uses.end()) {
            const NestedArray &array = *use->second;
            std::string index;
            size_t open = k + 1;
            for (size_t d = 0; d < array.dims.size(); d++) {
                size_t close = code.closing(open);
                std::string inner;
                if (depth >= kDeepestType || !flat_text(code, uses, open + 1, close, depth + 1, &inner))
                    return false;
                inner = "(" + inner + ")";
                index = d == 0 ? inner : "(" + index + "*" + std::to_string(array.dims[d]) + "+" + inner + ")";
                k = close;
                open = close + 1;
            }
            part += "[" + index + "]";
        }
        *text += (spaced ? " " : "") + part;
    }
    return true;
}

}  // namespace

namespace {

/* The object members of each struct the text defines, to be blanked
   where no `.NAME` of the text reads one and no uniform has the struct's
   type: GLSL 330 holds no object in a struct, and the lists and casts above
   match each object and drop it. A struct whose object is read keeps it:
   `types` forgets it, so that nothing is laid out with it (it is refused
   later). */
std::vector<std::pair<size_t, size_t>> struct_objects(const TextTokens &code, AggregateTypes *types_read)
{
    const AggregateTypes &types = *types_read;
    std::vector<std::pair<size_t, size_t>> blanked;  // a member declaration's type and `;`
    std::set<std::string_view> read;  // the words after a `.`, read the first time a struct holds an object
    std::optional<Scopes> scopes;
    for (size_t i = 0; i + 2 < code.tokens.size(); i++) {
        const bool anonymous = code.is(i + 1, "{");  // never blanked: only a list initializes it
        const std::string name = anonymous ? anonymous_struct(i) : code.word(i + 1);
        size_t open = anonymous ? i + 1 : code.is(i + 2, ":") ? i + 4 : i + 2;
        if (!code.is(i, "struct") || !types.is_struct(name) || !code.is(open, "{"))
            continue;
        std::vector<std::pair<size_t, size_t>> objects;
        bool dropped = !anonymous;
        for (size_t j = open + 1, close = code.closing(open); j < close; j++) {
            size_t type = j;
            while (is_qualifier(code.word_view(type)))
                type++;
            size_t end = type;
            while (end < close && !code.is(end, ";"))
                end++;
            if (!code.word_view(type).empty() && is_object_type(code.word_view(type))) {
                for (size_t k = type + 1; k < end; k++)
                    dropped = dropped && !code.is(k, "[") && !code.is(k, ":");
                objects.push_back({type, end});
            }
            j = end;
        }
        if (!objects.empty() && !dropped)
            types_read->forget(name);
        if (objects.empty() || !dropped)
            continue;
        if (read.empty()) {
            read.insert("");
            for (size_t k = 0; k + 1 < code.tokens.size(); k++) {
                if (code.is(k, "."))
                    read.insert(code.at(k + 1));
            }
            scopes = scopes_of(code);
        }
        for (const auto &object : objects) {
            for (size_t k = object.first + 1; k < object.second; k++)
                dropped = dropped && read.count(code.at(k)) == 0;
        }
        for (const auto &variable : types.variables()) {
            for (const auto &declaration : variable.second) {
                size_t at = declaration.first;
                if (declaration.second.base != name || scopes->body[at] || scopes->params[at])
                    continue;
                bool is_static = false;
                for (size_t k = at - 1; k > 0 && (is_qualifier(code.word_view(k - 1)) || code.is(k - 1, "struct")); k--)
                    is_static = is_static || code.is(k - 1, "static");
                dropped = dropped && is_static;
            }
        }
        if (dropped)
            blanked.insert(blanked.end(), objects.begin(), objects.end());
        else
            types_read->forget(name);
    }
    return blanked;
}

}  // namespace

/* The start of the line token `token` stands on, when no comment runs over
   it (lines put there would fall into the comment). */
bool code_line_start(const HlslCode &code, size_t token, size_t *start)
{
    size_t at = code.tokens[token].begin;
    *start = code.text.rfind('\n', at);
    *start = *start == std::string::npos ? 0 : *start + 1;
    while (token > 0 && code.tokens[token - 1].begin >= *start)
        token--;
    HlslScanner scanner(code.text, token > 0 ? code.tokens[token - 1].end : 0);
    HlslToken next;
    while (scanner.next(&next) && next.begin < *start) {
        if (next.end > *start)
            return false;
    }
    return true;
}

bool lay_out_aggregates(TextTokens *tokens, GeneratedNames *names, const std::string &file,
                        std::vector<HlslDiagnostic> *errors)
{
    TextTokens &code = *tokens;
    if (!has_aggregates(code))
        return true;
    AggregateTypes types(code);
    Refusals refusals{file, SourceLines(code.text), errors};
    const size_t errors_before = errors->size();
    if (types.too_deep() != 0) {
        refusals.refuse(code, types.too_deep(), code.word(types.too_deep()),
                        "the struct nests deeper than " + std::to_string(kDeepestType) + " levels");
        return false;
    }
    const std::vector<std::pair<size_t, size_t>> objects = struct_objects(code, &types);
    std::vector<Rewrite> rewrites;
    // A call converts an argument only to a struct parameter.
    bool struct_parameters = false;
    for (size_t i = 1; i + 1 < code.tokens.size() && !struct_parameters; i++) {
        struct_parameters = (code.is(i - 1, "(") || code.is(i - 1, ",")) && !code.word_view(i + 1).empty() &&
                            (code.is(i, "struct") || types.is_struct(code.word(i)));
    }
    std::optional<Calls> calls;  // read at the first call
    size_t covered = 0;          // a value inside one laid out is left to it
    for (size_t i = 2; i < code.tokens.size(); i++) {
        Rewrite rewrite;
        bool list = code.is(i, "{") && code.is(i - 1, "=");
        bool cast = code.is(i, "(") && i >= covered && !code.word_view(i + 1).empty();
        bool constructor = i >= covered && code.is(i + 1, "(") && numeric_components(code.word(i)) > 0;
        bool assignment = i >= covered && code.is(i, "=") && !code.is(i + 1, "{");
        bool call =
            struct_parameters && i >= covered && code.is(i + 1, "(") && !code.word_view(i).empty() && !constructor;
        if (call && !calls)
            calls.emplace(code, types);
        if ((list && lay_out_list(code, types, i, &rewrite)) ||
            (cast && lay_out_cast(code, types, i, &rewrite, &refusals)) ||
            (constructor && lay_out_constructor(code, types, i, &rewrite)) ||
            (assignment && lay_out_implicit(code, types, i, &rewrite)) ||
            (call && calls->lay_out(i, names, &rewrite))) {
            rewrites.push_back(rewrite);
            covered = rewrite.last;
        }
    }
    if (errors->size() > errors_before)
        return false;
    for (const auto &object : objects)
        code.put(object.first, object.second, "");
    std::vector<std::pair<size_t, std::string>> added;  // lines and the line start they go before
    std::set<std::string> defined;                      // the conversion functions
    for (const Rewrite &rewrite : rewrites) {
        size_t line_start, function_start = 0;
        bool directive = code.text.find('#', code.tokens[rewrite.first].begin) < code.tokens[rewrite.last].end;
        bool placed = !directive && code_line_start(code, rewrite.first, &line_start);
        for (const Conversion &conversion : rewrite.conversions)
            placed = placed && code_line_start(code, conversion.before, &function_start);
        const std::string name = names->name([](int n) { return "_G" + std::to_string(n); }, code.text);
        if (!placed || !code.put(rewrite.first, rewrite.last, name))
            continue;
        for (const Conversion &conversion : rewrite.conversions) {
            if (code_line_start(code, conversion.before, &function_start) && defined.insert(conversion.name).second)
                added.push_back({function_start, conversion.text});
        }
        added.push_back({line_start, "#undef " + name + "\n#define " + name + " " + rewrite.body + "\n"});
    }
    std::stable_sort(added.begin(), added.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    LinesBefore lines;
    for (const auto &lines_before : added)
        lines.add(code.text, lines_before.first, lines_before.second);
    lines.insert_into(&code);
    return true;
}

void flatten_nested_arrays(TextTokens *tokens, GeneratedNames *names, bool main_file)
{
    TextTokens &code = *tokens;
    // `][`, blanks between them or not, read from the text at first.
    bool nested = false;
    for (size_t at = code.text.find(']'); at != std::string::npos && !nested; at = code.text.find(']', at + 1)) {
        size_t next = code.text.find_first_not_of(" \t\r\n", at + 1);
        nested = next != std::string::npos && code.text[next] == '[';
    }
    if (!nested)
        return;
    std::vector<NestedArray> arrays;
    AggregateTypes types(code);
    for (const auto &variable : types.variables()) {
        NestedArray array;
        array.name = variable.second[0].first;
        if (variable.second.size() == 1 && nested_dims(code, array.name, &array.dims))
            arrays.push_back(array);
    }
    std::sort(arrays.begin(), arrays.end(), [](const NestedArray &a, const NestedArray &b) { return a.name < b.name; });
    // A macro may stand for a use the tokens do not show; an included file
    // may read what is declared before it.
    std::vector<size_t> includes;
    std::set<std::string_view> in_directives;
    HlslScanner scanner(code.text);
    for (HlslToken token; scanner.next(&token);) {
        std::string_view word = std::string_view(code.text).substr(token.begin, token.end - token.begin);
        if (token.directive && token.kind == HlslTokenKind::Word)
            in_directives.insert(word);
        if (token.directive && word == "include")
            includes.push_back(token.begin);
    }
    read_scopes(code, main_file, includes, &arrays);
    std::map<std::string_view, NestedArray *> by_name;
    for (NestedArray &array : arrays) {
        if (in_directives.count(code.at(array.name)) == 0)
            by_name[code.at(array.name)] = &array;
    }
    for (size_t k = 0; k < code.tokens.size(); k++) {
        auto array = by_name.find(code.at(k));
        if (array != by_name.end() && !read_use(code, k, array->second))
            by_name.erase(array);
    }
    std::vector<const NestedArray *> kept;
    std::map<size_t, const NestedArray *> uses;
    for (const auto &array : by_name) {
        kept.push_back(array.second);
        for (const auto &use : array.second->uses)
            uses[use.first] = array.second;
    }
    LinesBefore lines;
    std::set<const NestedArray *> left;  // with a use left as written: its declaration stays, refused later
    size_t covered = 0;                  // a use in the index of another is written with it
    for (const auto &use : uses) {
        if (use.first < covered)
            continue;
        size_t last = 0;
        for (const auto &u : use.second->uses)
            last = u.first == use.first ? u.second : last;
        covered = last + 1;
        std::string body, name;
        size_t line_start;
        if (flat_text(code, uses, use.first, last + 1, 0, &body) && code_line_start(code, use.first, &line_start) &&
            !(name = names->name([](int n) { return "_G" + std::to_string(n); }, code.text)).empty() &&
            code.put(use.first, last, name)) {
            lines.add(code.text, line_start, "#undef " + name + "\n#define " + name + " " + body + "\n");
            continue;
        }
        for (auto inner = uses.find(use.first); inner != uses.end() && inner->first <= last; ++inner)
            left.insert(inner->second);
    }
    for (const NestedArray *array : kept) {
        long long size = 1;
        for (int d : array->dims)
            size *= d;
        size_t last = array->name + 3 * array->dims.size();
        if (left.count(array) != 0)
            continue;
        code.put(array->name + 1, last, "[" + std::to_string(size) + "]");
        // The platform reads a brace list whatever its inner braces; glslang
        // would match them to the rows the array no longer has.
        if (code.is(last + 1, "=") && code.is(last + 2, "{")) {
            for (size_t j = last + 3, close = code.closing(last + 2); j < close; j++) {
                if (code.is(j, "{") || code.is(j, "}"))
                    code.put(j, j, "");
            }
        }
    }
    lines.insert_into(&code);
}
