/* Floats by value and generated names by place, for the compile table. */
#include "listing_match.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <regex>
#include <vector>

namespace {

bool is_name_char(char c) { return isalnum((unsigned char)c) || c == '_'; }

// Reached only through shortest_floats, so both sides of a comparison get one spelling for one
// float value.
std::string float_spelling(float value)
{
    char text[32];
    // A whole number below 2^30 is exact in fixed notation: "1000.0", not "1e+03".
    if (value == truncf(value) && fabsf(value) < 1073741824.0f) {
        snprintf(text, sizeof text, "%.1f", value);
        return text;
    }
    // Nine significant digits bring back any finite float, so the loop ends with text that reads
    // as the same value. 0.333333343 stops at eight digits, as "0.33333334".
    for (int digits = 1; digits <= 9; digits++) {
        snprintf(text, sizeof text, "%.*g", digits, value);
        if (strtof(text, NULL) == value)
            break;
    }
    std::string spelling = text;
    // The 'e' stands for an exponent, 'n' and 'i' for "inf", which a literal too large for a float
    // becomes.
    if (spelling.find_first_of(".eni") == std::string::npos)
        spelling += ".0";
    return spelling;
}

// Returns at itself when no digit is there, and may return text.size(), so callers test the bound
// before indexing.
size_t skip_digits(const std::string &text, size_t at)
{
    while (at < text.size() && isdigit((unsigned char)text[at]))
        at++;
    return at;
}

/* "$a $b $a" as a pattern: "(_[0-9]+)" where a name first stands, and not
   one taken before; "\1" where it recurs; every other character literal. */
std::string name_pattern(const std::string &text)
{
    std::string pattern;
    std::vector<std::string> names;
    for (size_t i = 0; i < text.size(); i++) {
        size_t end = i + 1;
        while (text[i] == '$' && end < text.size() && islower((unsigned char)text[end]))
            end++;
        if (end == i + 1) {
            if (strchr("\\^$.|?*+()[]{}", text[i]))
                pattern += '\\';
            pattern += text[i];
            continue;
        }
        std::string name = text.substr(i + 1, end - i - 1);
        // Names are kept in order of first appearance, so index + 1 is the capture group's number.
        // Any other group added to the pattern must be non-capturing.
        size_t index = 0;
        while (index < names.size() && names[index] != name)
            index++;
        if (index < names.size()) {
            // The lookahead stops a recurring "_1" from matching the front of "_12".
            pattern += "\\" + std::to_string(index + 1) + "(?![0-9])";
        } else {
            // With no literal text ahead of the name, the tail of "tmp_12" would otherwise match
            // as "_12".
            if (i == 0)
                pattern += "(?:^|[^A-Za-z0-9_])";
            // If $a took "_1", $b may not be "_1" but may still be "_12", because the inner
            // lookahead rejects only the whole number.
            for (size_t taken = 0; taken < names.size(); taken++)
                pattern += "(?!\\" + std::to_string(taken + 1) + "(?![0-9]))";
            pattern += "(_[0-9]+)(?![0-9])";
            names.push_back(name);
        }
        i = end - 1;
    }
    return pattern;
}

}  // namespace

std::string shortest_floats(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // Digits inside "r0" or "_12" are not literals, so generated names pass through unchanged.
        // A minus sign is copied as an ordinary character.
        bool starts = isdigit((unsigned char)text[i]) && (i == 0 || (!is_name_char(text[i - 1]) && text[i - 1] != '.'));
        if (!starts) {
            out += text[i++];
            continue;
        }
        size_t end = skip_digits(text, i);
        // Stays false for a plain integer, so "4" is copied as it is and remains distinct from
        // "4.0".
        bool is_float = false;
        if (end < text.size() && text[end] == '.') {
            is_float = true;
            end = skip_digits(text, end + 1);
        }
        if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
            size_t digits = end + 1 < text.size() && (text[end + 1] == '+' || text[end + 1] == '-') ? end + 2 : end + 1;
            // Without a digit here, end stays before the 'e', a name character, and the text is
            // copied unchanged.
            if (digits < text.size() && isdigit((unsigned char)text[digits])) {
                is_float = true;
                end = skip_digits(text, digits);
            }
        }
        // "m[1].x" holds no float: a literal ends before a name character.
        if (is_float && (end == text.size() || !is_name_char(text[end])))
            out += float_spelling(strtof(text.substr(i, end - i).c_str(), NULL));
        else
            out.append(text, i, end - i);
        i = end;
    }
    return out;
}

bool listing_contains(const std::string &listing, const std::string &text)
{
    // Respelling both sides lets "1.50" match "1.5e0". It comes before the pattern is built, while
    // the literals are still unescaped.
    std::string read = shortest_floats(listing), wanted = shortest_floats(text);
    if (wanted.find('$') == std::string::npos)
        return read.find(wanted) != std::string::npos;
    return std::regex_search(read, std::regex(name_pattern(wanted)));
}
