/* The statement refusals, read with hlsl_source's scanner; each names the
   construct at its place in the author's text. */
#include "checks/statement_checks.h"

#include "source/hlsl_source.h"
#include "source/hlsl_words.h"

#include <map>
#include <regex>
#include <set>
#include <vector>

#include <string.h>

namespace {

struct Place {
    size_t token;
    std::string name, text;
};

/* Rule: an attribute is given once before its statement or function, and
   [branch]/[flatten] or [loop]/[unroll] are choices of one; [unroll] takes
   no [fastopt] either, which only [loop] uses. */
bool attributes(const HlslCode &code, Place *refusal)
{
    static const std::multimap<std::string, std::string> kOpposite = {{"branch", "flatten"}, {"flatten", "branch"},
                                                                      {"loop", "unroll"},    {"unroll", "loop"},
                                                                      {"fastopt", "unroll"}, {"unroll", "fastopt"}};
    bool place = true;  // at the start, after ; { } or an attribute
    std::set<std::string> run;
    for (size_t i = 0; i < code.tokens.size(); i++) {
        bool at_place = place;
        place = code.is(i, ";") || code.is(i, "{") || code.is(i, "}");
        if (!at_place || !code.is(i, "[")) {
            run.clear();
            continue;
        }
        size_t close = i + 1;
        for (int depth = 0; close < code.tokens.size() && !(depth == 0 && code.is(close, "]")); close++)
            depth += code.is(close, "(") ? 1 : code.is(close, ")") ? -1 : 0;
        const std::string name = code.word(i + 1);
        if (run.count(name)) {
            *refusal = {i + 1, name, "the attribute is given twice"};
            return true;
        }
        auto opposites = kOpposite.equal_range(name);
        for (auto opposite = opposites.first; opposite != opposites.second; ++opposite) {
            if (run.count(opposite->second)) {
                *refusal = {i + 1, name, "[" + opposite->second + "] and [" + name + "] cannot both be given"};
                return true;
            }
        }
        if (!name.empty())
            run.insert(name);
        place = true;
        i = close;
    }
    return false;
}

/* Rule: a write names each element once. glslang splits a matrix swizzle's
   write into one assignment per element before its tree shows the swizzle,
   so this one is read from the text: `._m00_m00 =` and its compound forms. */
bool repeated_matrix_swizzle_writes(const HlslCode &code, Place *refusal)
{
    for (size_t i = 1; i + 2 < code.tokens.size(); i++) {
        if (!code.is(i - 1, "."))
            continue;
        std::vector<int> elements = matrix_swizzle(code.word_view(i));
        if (elements.size() < 2 || std::set<int>(elements.begin(), elements.end()).size() == elements.size())
            continue;
        size_t op = i + 1;
        if (code.tokens[op].kind == HlslTokenKind::Punctuation && strchr("+-*/%", code.text[code.tokens[op].begin]) &&
            code.is(op + 1, "="))
            op++;
        if (code.is(op, "=") && !code.is(op + 1, "=")) {
            *refusal = {i, code.word(i), "a swizzle that repeats a component cannot be written"};
            return true;
        }
    }
    return false;
}

/* Rule: a matrix swizzle keeps one notation, zero-based `_m00` or one-based
   `_11`, through all its elements. */
bool mixed_matrix_swizzles(const HlslCode &code, Place *refusal)
{
    for (size_t i = 1; i < code.tokens.size(); i++) {
        std::string_view word = code.word_view(i);
        if (!code.is(i - 1, ".") || matrix_swizzle(word).size() < 2)
            continue;
        bool zero_based = word.compare(0, 2, "_m") == 0;
        for (size_t at = word.find('_', 1); at != std::string_view::npos; at = word.find('_', at + 1)) {
            if ((word.compare(at, 2, "_m") == 0) != zero_based) {
                *refusal = {i, code.word(i), "a matrix swizzle mixes the _m00 and _11 notations"};
                return true;
            }
        }
    }
    return false;
}

/* Rule: tex1D, tex2D, tex3D and texCUBE read a sampler of their own
   dimension; an untyped `sampler` takes any. */
bool texture_dimensions(const HlslCode &code, Place *refusal)
{
    static const std::regex kSampler("sampler(1D|2D|3D|CUBE)");
    static const std::regex kRead("tex(1D|2D|3D|CUBE)(lod|bias|proj|grad)?");
    std::map<std::string, std::string> samplers;  // name -> dimension; empty where declared with two
    for (size_t i = 0; i + 1 < code.tokens.size(); i++) {
        if (code.word_view(i + 1).empty() || code.word_view(i).compare(0, 7, "sampler") != 0)
            continue;
        std::smatch match;
        const std::string type = code.word(i), name = code.word(i + 1);
        if (!std::regex_match(type, match, kSampler))
            continue;
        auto known = samplers.find(name);
        samplers[name] = known == samplers.end() || known->second == match[1] ? std::string(match[1]) : "";
    }
    for (size_t i = 0; i + 3 < code.tokens.size(); i++) {
        if (!code.is(i + 1, "(") || !code.is(i + 3, ",") || code.word_view(i).compare(0, 3, "tex") != 0)
            continue;
        std::smatch match;
        const std::string read = code.word(i), name = code.word(i + 2);
        if (!std::regex_match(read, match, kRead))
            continue;
        auto known = samplers.find(name);
        if (known != samplers.end() && !known->second.empty() && known->second != match[1]) {
            *refusal = {i + 2, name,
                        read + " reads a sampler" + std::string(match[1]) + ", and '" + name + "' is a sampler" +
                            known->second};
            return true;
        }
    }
    return false;
}

}  // namespace

bool check_statements(const std::string &file, const HlslCode &code, std::vector<HlslDiagnostic> *errors)
{
    Place refusal;
    if (!attributes(code, &refusal) && !texture_dimensions(code, &refusal) &&
        !repeated_matrix_swizzle_writes(code, &refusal) && !mixed_matrix_swizzles(code, &refusal))
        return true;
    HlslDiagnostic error;
    error.file = file;
    SourceLines(code.text).position(code.tokens[refusal.token].begin, &error.line, &error.column);
    error.name = refusal.name;
    error.text = "'" + refusal.name + "' : " + refusal.text;
    errors->push_back(error);
    return false;
}
