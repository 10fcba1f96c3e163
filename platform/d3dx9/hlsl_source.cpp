/* Reading HLSL files and blanking the effect-file syntax. */
#include "hlsl_source.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const off_t kMaxSourceBytes = 64 << 20;

bool is_ident(char c) { return isalnum((unsigned char)c) || c == '_'; }

/* The index just past a comment, string or character literal starting at i,
   or i itself when none starts there. */
size_t skip_comment_or_literal(const std::string &s, size_t i)
{
    if (s.compare(i, 2, "//") == 0) {
        size_t end = s.find('\n', i);
        return end == std::string::npos ? s.size() : end;
    }
    if (s.compare(i, 2, "/*") == 0) {
        size_t end = s.find("*/", i + 2);
        return end == std::string::npos ? s.size() : end + 2;
    }
    if (s[i] == '"' || s[i] == '\'') {
        char quote = s[i];
        size_t j = i + 1;
        while (j < s.size() && s[j] != quote && s[j] != '\n')
            j += s[j] == '\\' ? 2 : 1;
        return j < s.size() ? j + 1 : s.size();
    }
    return i;
}

/* The index just past the first `stop` at nesting depth zero from i on,
   counting the braces and angle brackets of annotations on the way. */
size_t find_end(const std::string &s, size_t i, char stop)
{
    int depth = 0;
    while (i < s.size()) {
        size_t skipped = skip_comment_or_literal(s, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        char c = s[i++];
        if (c == '{' || (c == '<' && stop == ';'))
            depth++;
        else if ((c == '}' || (c == '>' && stop == ';')) && depth > 0)
            depth--;
        if (c == stop && depth == 0)
            return i;
    }
    return s.size();
}

void blank(std::string *s, size_t from, size_t to)
{
    for (size_t i = from; i < to && i < s->size(); i++)
        if ((*s)[i] != '\n')
            (*s)[i] = ' ';
}

bool is_texture_keyword(const std::string &word)
{
    static const char *const kWords[] = {"texture",     "Texture",   "texture1D", "texture2D", "texture3D",
                                         "textureCUBE", "Texture1D", "Texture2D", "Texture3D", "TextureCube"};
    for (const char *keyword : kWords)
        if (word == keyword)
            return true;
    return false;
}

bool is_technique_keyword(const std::string &word)
{
    return word == "technique" || word == "technique9" || word == "technique10" || word == "technique11" ||
           word == "Technique";
}

}  // namespace

bool read_text_file(const std::string &path, std::string *text, std::string *error)
{
    // Without O_NONBLOCK, opening a FIFO with no writer waits for one forever.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open the source file";
        return false;
    }
    struct stat info;
    bool readable = false;
    if (fstat(fd, &info) != 0)
        *error = "cannot open the source file";
    else if (S_ISDIR(info.st_mode))
        *error = "the source is a directory, not a file";
    else if (!S_ISREG(info.st_mode))
        *error = "the source is not a regular file (a pipe, socket or device)";
    else if (info.st_size > kMaxSourceBytes)
        *error = "the source file is larger than 64 MiB";
    else
        readable = true;
    text->clear();
    if (readable)
        text->reserve((size_t)info.st_size);
    char buffer[1 << 16];
    while (readable) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = std::string("cannot read the source file: ") + strerror(errno);
            readable = false;
        } else if (got == 0) {
            break;
        } else if (text->size() + (size_t)got > (size_t)kMaxSourceBytes) {
            // A file that grows while it is read
            *error = "the source file is larger than 64 MiB";
            readable = false;
        } else {
            text->append(buffer, (size_t)got);
        }
    }
    close(fd);
    return readable;
}

void blank_effect_syntax(std::string *text)
{
    std::string &s = *text;
    int depth = 0;  // of braces and parentheses: effect syntax is only blanked at file scope
    bool statement_start = true;
    size_t i = 0;
    while (i < s.size()) {
        size_t skipped = skip_comment_or_literal(s, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        char c = s[i];
        if (c == '#') {  // preprocessor lines are the preprocessor's
            size_t end = s.find('\n', i);
            i = end == std::string::npos ? s.size() : end;
            continue;
        }
        if (!is_ident(c)) {
            if (c == '{' || c == '(')
                depth++;
            else if ((c == '}' || c == ')') && depth > 0)
                depth--;
            if (c == ';' || c == '}' || c == '{')
                statement_start = true;
            else if (!isspace((unsigned char)c))
                statement_start = false;
            i++;
            continue;
        }
        size_t start = i;
        while (i < s.size() && is_ident(s[i]))
            i++;
        std::string word = s.substr(start, i - start);
        bool was_start = statement_start;
        statement_start = false;
        if (word == "sampler_state") {
            // `= sampler_state { ... }` leaves a plain declaration behind
            size_t eq = s.rfind('=', start);
            size_t from = eq != std::string::npos && s.find_first_not_of(" \t\r\n", eq + 1) == start ? eq : start;
            size_t open = s.find_first_not_of(" \t\r\n", i);
            if (open == std::string::npos || s[open] != '{')
                continue;
            size_t end = find_end(s, open, '}');
            blank(&s, from, end);
            i = end;
        } else if (depth == 0 && was_start && is_texture_keyword(word)) {
            size_t end = find_end(s, i, ';');
            blank(&s, start, end);
            i = end;
            statement_start = true;
        } else if (depth == 0 && was_start && is_technique_keyword(word)) {
            size_t open = s.find('{', i);
            size_t end = open == std::string::npos ? s.size() : find_end(s, open, '}');
            size_t after = s.find_first_not_of(" \t\r\n", end);
            if (after != std::string::npos && s[after] == ';')
                end = after + 1;
            blank(&s, start, end);
            i = end;
            statement_start = true;
        }
    }
}

std::string resolve_include(const std::string &name, const std::string &includer)
{
    if (!name.empty() && name[0] == '/')
        return name;
    size_t slash = includer.find_last_of('/');
    if (slash == std::string::npos)
        return name;
    return includer.substr(0, slash + 1) + name;
}
