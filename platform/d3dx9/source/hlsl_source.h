/* The HLSL source text before glslang sees it: reading files, one scanner for
   the author's text (comments, literals, directives, words, lines), and the
   passes over that text: blanking the effect-file syntax and keeping
   glslang's parser clear of compound matrix swizzle assignments. */
#ifndef LAYER_HLSL_SOURCE_H
#define LAYER_HLSL_SOURCE_H

#include <stddef.h>
#include <string>
#include <vector>

/* Reads a whole regular file, normalized (below). Anything else (a directory, a FIFO, a device
   that never ends) is refused without blocking, as is a file over 64 MiB;
   *error then says why. */
bool read_text_file(const std::string &path, std::string *text, std::string *error);

/* A file's text as every pass and glslang read it, whoever read it: CR LF
   and a lone CR become LF, so that one line break ends a line for all of
   them (line numbers stay, and columns, which never count the break). A
   byte-order mark stays, for check_file_end to refuse. */
void normalize_source_text(std::string *text);

/* The name of a file included as `name` from the file `includer`: relative to
   the including file's folder unless absolute, `\` a separator as `/` is;
   the exact name when it exists, else each part of it matched in any case
   (as the platform's file system opens it); the exact name when none does. */
std::string resolve_include(const std::string &name, const std::string &includer);

/* A character of an identifier, a keyword or a number. */
bool is_word_char(char c);

/* Where `word` stands in `text` from `from` on as a whole word (no word
   character on either side), in code, a directive or a comment alike; npos
   when nowhere. */
size_t find_word(const std::string &text, const std::string &word, size_t from = 0);

/* The word that ends just before `at`, white space before `at` skipped:
   text[*start, *end), empty when no word stands there. */
void word_before(const std::string &text, size_t at, size_t *start, size_t *end);

enum class HlslTokenKind { Comment, Literal, Word, Punctuation };

struct HlslToken {
    HlslTokenKind kind;
    size_t begin;
    size_t end;
    bool directive;  // part of a preprocessor directive, its continued lines too
};

/* Tokens as the preprocessor splits them: a backslash before a line break
   continues the line, in a directive or a // comment alike; a comment between
   a line's start and its # leaves it a directive. A punctuation token is one
   character. */
class HlslScanner {
public:
    explicit HlslScanner(const std::string &text, size_t from = 0);
    /* The next token that is not white space; false at the end. */
    bool next(HlslToken *token);
    /* Goes on from `at`, in code, after the caller skipped text itself. */
    void skip_to(size_t at);

private:
    const std::string &text_;
    size_t at_;
    bool line_start_;
    bool directive_ = false;
};

/* The tokens of the code: no comments, no directives. */
std::vector<HlslToken> hlsl_code_tokens(const std::string &text);

/* Where a text may be cut into a prefix of whole file-scope declarations:
   the end of each `;` or `}` (a `}` that a `;` follows gives its place to
   it) and of each directive line, outside every bracket and preprocessor
   branch; the text's size last. */
std::vector<size_t> declaration_ends(const std::string &text);

/* For each of the sorted line starts, the start of the line lines may be
   put before in its place: the first line of the logical line that holds it
   (`\` continuations joined), outside any comment. */
std::vector<size_t> logical_line_starts(const std::string &text, const std::vector<size_t> &line_starts);

/* The number the preprocessor gives the line that starts at `to`, from the
   line start `from` numbered `line`: each line counts one, and a `#line N`
   the passes inserted numbers the line after it N. */
int numbered_line(const std::string &text, size_t from, size_t to, int line);

/* Lines and columns (both from 1) of a text, and the offsets they stand for. */
class SourceLines {
public:
    explicit SourceLines(const std::string &text);
    /* npos past the end of the text. */
    size_t offset(int line, int column) const;
    /* The line without its line break; empty past the end. */
    std::string line(int number) const;
    void position(size_t offset, int *line, int *column) const;

private:
    const std::string &text_;
    std::vector<size_t> starts_;
};

/* Spaces in place of text[from, to), line breaks kept. */
void blank_text(std::string *text, size_t from, size_t to);

struct TextTokens;

/* Replaces effect-only constructs with spaces, keeping every line break, so
   that the lines and columns of what remains stay those of the file. */
void blank_effect_syntax(TextTokens *code);

/* Whether text[at] is the operator character of `+=`, `-=`, `*=` or `/=`
   written to a multi-element matrix swizzle (`._m00_m11`, `._11_22`). */
bool matrix_swizzle_compound_at(const std::string &text, size_t at);

/* The text glslang parses in place of `text` (one file as the author wrote
   it): the operator character of each compound matrix swizzle assignment
   glslang's parser would refuse becomes a space, so glslang reads `=` and the
   tree rewrite gives the operator back from the author's text. Lines and
   columns stay. */
void blank_matrix_swizzle_compound_operators(TextTokens *code);

#endif
