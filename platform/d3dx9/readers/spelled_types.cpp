/* The author's numeric types of values, read back from their declarations. */
#include "readers/spelled_types.h"

#include <ctype.h>

namespace {

/* Words that stand before a name without declaring it. */
bool is_statement_word(std::string_view word)
{
    return word == "return" || word == "else" || word == "case" || word == "do" || word == "typedef";
}

/* The type of the name at token `name` from its nearest declaration before
   it: the name after a type word, not a member, no function. */
NumericType declared_type(const HlslCode &code, size_t name)
{
    std::string_view word = code.word_view(name);
    for (size_t k = name; k-- > 1;) {
        if (code.word_view(k) != word || code.member(k) || code.is(k + 1, "("))
            continue;
        std::string_view before = code.word_view(k - 1);
        if (before.empty() || is_statement_word(before))
            continue;
        return numeric_type(before);  // no numeric type: a struct or an object
    }
    return NumericType();
}

}  // namespace

NumericType spelled_type(const HlslCode &code, size_t first, size_t end)
{
    while (first < end && (code.is(first, "-") || code.is(first, "+")))
        first++;
    if (first >= end)
        return NumericType();
    std::string_view word = code.word_view(first);
    if (end == first + 1) {
        if (!word.empty() && (isdigit((unsigned char)word[0]) || word[0] == '.'))
            return numeric_type("float");
        return word.empty() || code.member(first) ? NumericType() : declared_type(code, first);
    }
    const NumericType constructor = numeric_type(word);
    if (constructor.scalar && code.is(first + 1, "(") && code.closing(first + 1) + 1 == end)
        return constructor;
    if (code.is(first, "(")) {
        size_t close = code.closing(first);
        if (close + 1 == end)
            return spelled_type(code, first + 1, close);
        const NumericType cast = numeric_type(code.word_view(first + 1));
        if (close == first + 2 && cast.scalar && close + 1 < end)
            return cast;
    }
    return NumericType();
}

bool names_one_dimension_matrix(const HlslCode &code)
{
    for (size_t i = 0; i < code.tokens.size(); i++) {
        std::string_view word = code.word_view(i);
        const size_t n = word.size();
        if (n >= 4 && word[n - 2] == 'x' && (word[n - 1] == '1' || word[n - 3] == '1') &&
            one_dimension_matrix(numeric_type(word)))
            return true;
    }
    return false;
}

std::vector<std::pair<size_t, size_t>> call_argument_ranges(const HlslCode &code, size_t open)
{
    std::vector<size_t> starts;
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t close = call_arguments(code, open, &starts);
    if (close == std::string::npos)
        return ranges;
    for (size_t k = 0; k < starts.size(); k++)
        ranges.push_back({starts[k], k + 1 < starts.size() ? starts[k + 1] - 1 : close});
    return ranges;
}
