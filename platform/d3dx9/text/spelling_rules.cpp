/* The spellings the platform's compiler takes, rewritten on the text's
   tokens into what glslang's parser reads the same way: types and words
   here, declarations in declaration_spellings.cpp. */
#include "text/spelling_rules.h"

#include "source/generated_names.h"
#include "source/hlsl_words.h"
#include "source/text_tokens.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include <ctype.h>
#include <string.h>
#include <strings.h>

namespace {

const char kPreciseName[] = "layer_p";  // as long as "precise"

/* int, intN or intNxM. */
bool int_type(std::string_view word) { return word.substr(0, 3) == "int" && numeric_type(word).scalar; }

}  // namespace

bool is_built_in_type_name(std::string_view word)
{
    return numeric_type(word).scalar || word == "DWORD" || word == "matrix" || word == "vector";
}

/* Rule: the built-in type names are names of the file scope: a typedef in a
   function's body may take one (not `matrix` or `vector`, which are
   keywords), which then means the typedef's type to the end of its block;
   glslang reads the name as the type keyword. The name gets a private one
   of the same length from the typedef on. check_declarations refuses one
   at file scope. */
void rename_typedefs_of_type_names(TextTokens *code, GeneratedNames *names)
{
    for (size_t i = 0; i < code->tokens.size(); i++) {
        if (code->word_view(i) != "typedef")
            continue;
        size_t end = i;
        while (end < code->tokens.size() && !code->is(end, ";"))
            end++;
        std::string name(code->word_view(end - 1));
        if (end >= code->tokens.size() || end < i + 3 || !is_built_in_type_name(name) || name == "matrix" ||
            name == "vector")
            continue;
        const std::string private_name = names->name(
            [&](int n) {
                std::string spelled = "_t" + std::to_string(n);
                spelled.resize(std::max(spelled.size(), name.size()), '_');
                return spelled;
            },
            code->text);
        int depth = 0;
        for (size_t j = end - 1; j < code->tokens.size() && depth >= 0; j++) {
            depth += code->is(j, "{") ? 1 : code->is(j, "}") ? -1 : 0;
            if (code->word_view(j) == name && !code->member(j))
                code->put(j, j, private_name);
        }
    }
}

/* Rule: a one-component vector is a scalar (`float1 x; x + float4(...)`
   widens x as a float does), and so is a 1x1 matrix; an Nx1 matrix is an N
   vector (`m[i]` its component i). glslang keeps them vectors and matrices
   of their own that do not widen. */
void one_component_types_as_scalars(TextTokens *code)
{
    for (size_t i = 0; i < code->tokens.size(); i++) {
        // One column: the word ends in 1.
        const std::string_view word = code->word_view(i);
        if (word.empty() || word.back() != '1')
            continue;
        const NumericType type = numeric_type(word);
        if (!type.scalar || type.columns != 1 || code->member(i))
            continue;
        if (type.rows <= 1)
            code->put(i, i, std::string(type.scalar->name));
        else
            code->put(i, i, std::string(type.scalar->name) + (char)('0' + type.rows));
    }
}

namespace {

/* The vector component letters of a swizzle of row 0 (`_m02_m03`, `_13`),
   or empty when it is none. */
std::string row_zero_swizzle(std::string_view word)
{
    std::string letters;
    for (int element : matrix_swizzle(word)) {
        if (element >= 4)
            return std::string();
        letters += "xyzw"[element];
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
        // One row: the word ends in 1xN.
        const std::string_view word = code->word_view(i);
        if (word.size() < 4 || word[word.size() - 2] != 'x' || word[word.size() - 3] != '1')
            continue;
        const NumericType type = numeric_type(word);
        if (!type.scalar || type.rows != 1 || type.columns < 2)
            continue;
        code->put(i, i, std::string(type.scalar->name) + (char)('0' + type.columns));
        if (!code->word_view(i + 1).empty() && !code->is(i + 2, "["))
            names.push_back(std::string(code->word_view(++i)));
    }
    for (size_t i = 0; !names.empty() && i + 2 < code->tokens.size(); i++) {
        if (std::find(names.begin(), names.end(), code->word_view(i)) == names.end() || code->member(i))
            continue;
        std::string letters = row_zero_swizzle(code->word_view(i + 2));
        if (code->is(i + 1, "[") && code->closing(i + 1) < code->tokens.size())
            code->put(i + 1, code->closing(i + 1), "");
        else if (code->is(i + 1, ".") && !letters.empty())
            code->put(i + 2, i + 2, letters);
    }
}

/* Rules on single words: `String` is `string` in any case; texture1D,
   texture2D, texture3D and textureCUBE are Texture1D, Texture2D, Texture3D
   and TextureCube; `DWORD` is
   dword, and `matrix` and `vector` in any case the built-in types (a
   typedef's spelling is the typedef's); `unsigned` on
   an int type is its uint type (`unsigned int2` is uint2; on others
   glslang refuses the word); `single` before cbuffer or tbuffer is a
   modifier that says nothing to ps_3_0, elsewhere a name; `export` says nothing to a pixel shader; `precise` not followed by
   a type is a name, which glslang reserves; whole numbers may end in l, lu
   or ul (l meaning int). */
void respell_words(TextTokens *code)
{
    std::map<std::string, std::string> int_typedefs;  // a typedef of an int type -> that type
    std::set<std::string, std::less<>> typedefs;      // every typedef's name, which no keyword respelling takes
    bool single_typedef = false;                      // `single` names a type, which a cbuffer cannot follow
    for (size_t i = 0; i < code->tokens.size(); i++) {
        std::string_view word = code->word_view(i);
        if (word.empty())
            continue;
        bool typed = !code->word_view(i + 1).empty();
        if (word == "typedef") {
            size_t end = i;
            while (end < code->tokens.size() && !code->is(end, ";"))
                end++;
            typedefs.insert(std::string(code->word_view(end - 1)));
        }
        const bool cast = code->is(i - 1, "(") && code->is(i + 1, ")");
        const char *keyword = word.size() != 6                             ? nullptr
                              : strncasecmp(word.data(), "matrix", 6) == 0 ? "matrix"
                              : strncasecmp(word.data(), "vector", 6) == 0 ? "vector"
                                                                           : nullptr;
        if (word.size() == 6 && strncasecmp(word.data(), "string", 6) == 0 && word != "string" && typed &&
            !code->member(i)) {
            code->put(i, i, "string");
        } else if (word == "typedef" && int_type(code->word_view(i + 1)) && code->is(i + 3, ";")) {
            int_typedefs[std::string(code->word_view(i + 2))] = std::string(code->word_view(i + 1));
        } else if (word == "unsigned" &&
                   (int_type(code->word_view(i + 1)) || int_typedefs.count(std::string(code->word_view(i + 1))))) {
            std::string type(code->word_view(i + 1));
            code->put(i, i + 1, "u" + (int_type(type) ? type : int_typedefs[type]));
        } else if (word == "typedef" && code->word_view(i + 2) == "single" && code->is(i + 3, ";")) {
            single_typedef = true;
        } else if (word == "single" && !single_typedef &&
                   (code->word_view(i + 1) == "cbuffer" || code->word_view(i + 1) == "tbuffer")) {
            code->put(i, i, "");
        } else if ((typed || cast) && !code->member(i) && !typedefs.count(word) &&
                   (word == "DWORD" || (keyword && word != keyword))) {
            code->put(i, i, keyword ? keyword : "dword");
        } else if (typed && word.size() >= 9 && word.compare(0, 7, "texture") == 0 &&
                   (word == "texture1D" || word == "texture2D" || word == "texture3D" || word == "textureCUBE") &&
                   !typedefs.count(word) && !code->member(i)) {
            code->put(i, i, word == "textureCUBE" ? "TextureCube" : "T" + std::string(word.substr(1)));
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
    for (size_t at = find_word(text, kPreciseName); at != std::string::npos; at = find_word(text, kPreciseName, at))
        text.replace(at, length, "precise");
    return text;
}
