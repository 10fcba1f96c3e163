/* The spellings the platform's compiler takes, rewritten on the text's
   tokens into what glslang's parser reads the same way: types and words
   here, declarations in declaration_spellings.cpp. */
#include "text/spelling_rules.h"

#include "source/text_tokens.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <ctype.h>
#include <string.h>

namespace {

const char kPreciseName[] = "layer_p";  // as long as "precise"

// string_views of literals, so each comparison knows its length and data() ends in a NUL.
const std::string_view kScalarTypes[] = {"min16float", "min10float", "min16uint", "min16int", "min12int", "double",
                                         "float",      "half",       "uint",      "dword",    "bool",     "int"};

/* The scalar type a name starts with, or NULL. */
const char *scalar_prefix(std::string_view word)
{
    if (word.empty() || !strchr("bdfhimu", word[0]))
        return nullptr;
    for (std::string_view type : kScalarTypes)
        if (word.compare(0, type.size(), type) == 0)
            return type.data();
    return nullptr;
}

bool is_builtin_type(std::string_view word)
{
    const char *scalar = scalar_prefix(word);
    if (!scalar)
        return false;
    std::string_view rest = word.substr(strlen(scalar));
    return rest.empty() || (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') ||
           (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' && rest[2] <= '4');
}

}  // namespace

/* Rule: a typedef may take a built-in type's name, which then means the
   typedef's type from there on; glslang reads the name as the type keyword.
   The name gets a private one of the same length from the typedef on. */
void rename_typedefs_of_type_names(TextTokens *code)
{
    int count = 0;
    for (size_t i = 0; i < code->tokens.size(); i++) {
        if (code->word_view(i) != "typedef")
            continue;
        size_t end = i;
        while (end < code->tokens.size() && !code->is(end, ";"))
            end++;
        std::string name(code->word_view(end - 1));
        if (end >= code->tokens.size() || end < i + 3 || !is_builtin_type(name))
            continue;
        std::string private_name = "_t" + std::to_string(count++);
        private_name.resize(std::max(private_name.size(), name.size()), '_');
        for (size_t j = end - 1; j < code->tokens.size(); j++)
            if (code->word_view(j) == name && !code->member(j))
                code->put(j, j, private_name);
    }
}

/* Rule: a one-component vector is a scalar (`float1 x; x + float4(...)`
   widens x as a float does), and so is a 1x1 matrix; an Nx1 matrix is an N
   vector (`m[i]` its component i). glslang keeps them vectors and matrices
   of their own that do not widen. */
void one_component_types_as_scalars(TextTokens *code)
{
    for (size_t i = 0; i < code->tokens.size(); i++) {
        std::string_view word = code->word_view(i);
        const char *scalar = word.empty() ? nullptr : scalar_prefix(word);
        if (!scalar || code->member(i))
            continue;
        std::string_view rest = word.substr(strlen(scalar));
        if (rest == "1" || rest == "1x1")
            code->put(i, i, scalar);
        else if (rest.size() == 3 && rest[0] >= '2' && rest[0] <= '4' && rest.substr(1) == "x1")
            code->put(i, i, scalar + std::string(rest.substr(0, 1)));
    }
}

namespace {

/* The vector component letters of a swizzle of row 0 (`_m02_m03`, `_13`),
   or empty when it is none. */
std::string row_zero_swizzle(std::string_view word)
{
    std::string letters;
    for (size_t at = 0; at < word.size();) {
        bool zero_based = word.compare(at, 3, "_m0") == 0 && at + 3 < word.size();
        bool one_based = word.compare(at, 2, "_1") == 0 && at + 2 < word.size();
        char column = zero_based ? word[at + 3] - '0' : one_based ? word[at + 2] - '1' : -1;
        if (column < 0 || column > 3)
            return std::string();
        letters += "xyzw"[(int)column];
        at += zero_based ? 4 : 3;
    }
    return letters;
}

}  // namespace

/* Rule: a 1xN matrix is one row of N. glslang has no one-column matrix to
   build it from, so it becomes an N vector, with which mul() of a scalar or
   a matrix agrees; the row index `m[i]` (always row 0) is dropped and a
   swizzle of row 0 becomes the vector's. The names are those declared with
   such a type, arrays left out. */
void one_row_matrices_as_vectors(TextTokens *code)
{
    std::vector<std::string> names;
    for (size_t i = 0; i + 1 < code->tokens.size(); i++) {
        std::string_view word = code->word_view(i);
        const char *scalar = word.empty() ? nullptr : scalar_prefix(word);
        std::string_view rest = scalar ? word.substr(strlen(scalar)) : "";
        if (rest.size() != 3 || rest.substr(0, 2) != "1x" || rest[2] < '2' || rest[2] > '4')
            continue;
        code->put(i, i, scalar + std::string(rest.substr(2)));
        if (!code->word_view(i + 1).empty() && !code->is(i + 2, "["))
            names.push_back(std::string(code->word_view(++i)));
    }
    for (size_t i = 0; !names.empty() && i + 2 < code->tokens.size(); i++) {
        if (std::find(names.begin(), names.end(), code->word_view(i)) == names.end() || code->member(i))
            continue;
        std::string letters = row_zero_swizzle(code->word_view(i + 2));
        if (code->is(i + 1, "["))
            code->put(i + 1, code->closing(i + 1), "");
        else if (code->is(i + 1, ".") && !letters.empty())
            code->put(i + 2, i + 2, letters);
    }
}

/* Rules on single words: `String` is `string` in any case; `unsigned int`
   is uint; `export` says nothing to a pixel shader; `precise` not followed by
   a type is a name, which glslang reserves; whole numbers may end in l, lu
   or ul (l meaning int). */
void respell_words(TextTokens *code)
{
    for (size_t i = 0; i < code->tokens.size(); i++) {
        std::string_view word = code->word_view(i);
        if (word.empty())
            continue;
        bool typed = !code->word_view(i + 1).empty();
        if (word.size() == 6 && strncasecmp(word.data(), "string", 6) == 0 && word != "string" && typed &&
            !code->member(i)) {
            code->put(i, i, "string");
        } else if (word == "unsigned" && code->word_view(i + 1) == "int") {
            code->put(i, i + 1, "uint");
        } else if (word == "export" && typed) {
            code->put(i, i, "");
        } else if (word == "precise" && !typed) {
            code->put(i, i, kPreciseName);
        } else if (isdigit((unsigned char)word[0]) && !code->member(i)) {
            std::string lower(word);
            for (char &c : lower)
                c = (char)tolower((unsigned char)c);
            bool hex = lower.compare(0, 2, "0x") == 0;
            size_t digits = lower.find_first_not_of(hex ? "0123456789abcdef" : "0123456789", hex ? 2 : 0);
            std::string suffix = digits == std::string::npos ? "" : lower.substr(digits);
            if (suffix == "l" || suffix == "lu" || suffix == "ul")
                code->put(i, i, std::string(word.substr(0, digits)) + (suffix == "l" ? "" : "u"));
        }
    }
}

std::string spelling_hlsl_names(const std::string &message)
{
    std::string text = message;
    const size_t length = strlen(kPreciseName);
    for (size_t at = text.find(kPreciseName); at != std::string::npos; at = text.find(kPreciseName, at + 1))
        if ((at == 0 || !is_word_char(text[at - 1])) &&
            (at + length >= text.size() || !is_word_char(text[at + length])))
            text.replace(at, length, "precise");
    return text;
}
