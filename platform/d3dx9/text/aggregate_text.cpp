/* Rule: the platform's compiler fills an aggregate's components in order
   from a brace list, whatever the braces and the sizes of its values
   (`pair p = {1, 2, 3, 4, 5}` of a float2 and a float3 member), and a cast
   between aggregates of as many components copies them in order (`(s4)f` of
   a float[4]). glslang matches a list's values to members one for one and
   takes a cast as a constructor of one argument, so the values are regrouped
   here as it matches them. */
#include "text/aggregate_text.h"

#include "text/aggregate_types.h"
#include "source/generated_names.h"
#include "source/declaration_words.h"

#include <algorithm>
#include <set>

#include <ctype.h>
#include <stdlib.h>

namespace {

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
        if (types_.is_struct(type.base)) {
            for (const auto &member : types_.members(type.base)) {
                parts.emplace_back();
                if (!build(member.second, &parts.back()))
                    return false;
            }
            *out = braces_ ? "{" + joined(parts) + "}" : type.base + "(" + joined(parts) + ")";
            return true;
        }
        numeric_shape(type.base, &scalar, &rows, &columns);
        for (int left = rows * columns; left > 0;) {
            const Value &next = values_[at_];
            int next_rows, next_columns;
            bool vector = next.type.dims.empty() && numeric_shape(next.type.base, &scalar, &next_rows, &next_columns) &&
                          next_rows == 1;
            if (offset_ == 0 && vector && next.size <= left && rows * columns > 1) {
                parts.push_back(next.text);
                left -= next.size, at_++;
            } else {
                parts.push_back(piece());
                left--;
            }
        }
        *out = rows * columns == 1 ? parts[0] : type.base + "(" + joined(parts) + ")";
        return true;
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
        if (numeric_shape(a.base, &scalar, &a_rows, &a_columns) && numeric_shape(b.base, &scalar, &b_rows, &b_columns))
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

struct Rewrite {
    size_t first, last;  // the tokens the macro stands for
    std::string body;
};

/* Whether the text has a brace list of a struct or an array, or a cast to a
   struct or an array type: the one pass every file pays. */
bool has_aggregates(const HlslCode &code)
{
    std::set<std::string_view> structs;
    for (size_t i = 1; i < code.tokens.size(); i++) {
        if (code.is(i - 1, "struct"))
            structs.insert(code.word_view(i));
        else if (i < 3)
            continue;
        else if (code.is(i, "{") && code.is(i - 1, "=") &&
                 (code.is(i - 2, "]") || structs.count(code.word_view(i - 3))))
            return true;
        else if (code.is(i - 2, "(") && code.is(i, ")") && structs.count(code.word_view(i - 1)))
            return true;
        else if (code.is(i - 2, "(") && code.is(i, "[") &&
                 (structs.count(code.word_view(i - 1)) || numeric_components(code.word(i - 1)) > 0))
            return true;
    }
    return false;
}

std::string value_text(const HlslCode &code, size_t first, size_t end)
{
    std::string text;
    for (size_t k = first; k < end; k++)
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

/* `(TYPE[dims])NAME...` where NAME's declared type is known. */
bool lay_out_cast(const HlslCode &code, const AggregateTypes &types, size_t open, Rewrite *rewrite)
{
    AggregateType target{code.word(open + 1), {}};
    size_t j = open + 2;
    for (; code.is(j, "[") && code.is(j + 2, "]") && isdigit((unsigned char)code.at(j + 1)[0]); j += 3)
        target.dims.push_back(atoi(std::string(code.at(j + 1)).c_str()));
    if (!code.is(j, ")") || (target.dims.empty() && !types.is_struct(target.base)))
        return false;
    size_t end = j + 2;
    while (code.is(end, "[") || (code.is(end, ".") && !code.word_view(end + 1).empty()))
        end = code.is(end, "[") ? code.closing(end) + 1 : end + 2;
    Value value;
    if (code.word_view(j + 1).empty() || !read_value(code, types, j + 1, end, &value) || !value.chain ||
        value.size != types.components(target))
        return false;
    AggregateType declared;
    bool initializer = code.is(open - 1, "=") && (code.is(end, ";") || code.is(end, ",")) &&
                       (code.is(open - 2, "]") || types.declared_at(open - 2, &declared));
    *rewrite = {open, end - 1, ""};
    return Layout(types, {value}, initializer).build(target, &rewrite->body);
}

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

}  // namespace

void lay_out_aggregates(TextTokens *tokens, GeneratedNames *names)
{
    TextTokens &code = *tokens;
    if (!has_aggregates(code))
        return;
    AggregateTypes types(code);
    std::vector<Rewrite> rewrites;
    size_t covered = 0;  // a cast inside a list laid out is left to the list
    for (size_t i = 2; i < code.tokens.size(); i++) {
        Rewrite rewrite;
        bool list = code.is(i, "{") && code.is(i - 1, "=");
        bool cast = code.is(i, "(") && i >= covered && !code.word_view(i + 1).empty();
        if ((list && lay_out_list(code, types, i, &rewrite)) || (cast && lay_out_cast(code, types, i, &rewrite))) {
            rewrites.push_back(rewrite);
            covered = rewrite.last;
        }
    }
    LinesBefore lines;
    for (const Rewrite &rewrite : rewrites) {
        size_t line_start;
        bool directive = code.text.find('#', code.tokens[rewrite.first].begin) < code.tokens[rewrite.last].end;
        if (directive || !code_line_start(code, rewrite.first, &line_start))
            continue;
        const std::string name = names->name([](int n) { return "_G" + std::to_string(n); }, code.text);
        if (!code.put(rewrite.first, rewrite.last, name))
            continue;
        lines.add(code.text, line_start, "#undef " + name + "\n#define " + name + " " + rewrite.body + "\n");
    }
    lines.insert_into(&code);
}
