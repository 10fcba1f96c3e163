/* Reading HLSL files for the compiler: a whole regular file, never a pipe
   or a device, and the names of included files. */
#include "source/hlsl_source.h"

#include <algorithm>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const off_t kMaxSourceBytes = 64 << 20;

}  // namespace

bool read_text_file(const std::string &path, std::string *text, std::string *error)
{
    // Without O_NONBLOCK, opening a FIFO with no writer waits for one forever.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = std::string("cannot open the source file: ") + strerror(errno);
        return false;
    }
    struct stat info;
    bool readable = false;
    if (fstat(fd, &info) != 0)
        *error = std::string("cannot open the source file: ") + strerror(errno);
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
    if (readable)
        normalize_source_text(text);
    return readable;
}

void normalize_source_text(std::string *text)
{
    std::string &s = *text;
    if (s.find('\r') == std::string::npos)
        return;
    size_t to = 0;
    for (size_t from = 0; from < s.size(); from++) {
        if (s[from] != '\r')
            s[to++] = s[from];
        else if (from + 1 >= s.size() || s[from + 1] != '\n')
            s[to++] = '\n';  // a lone CR ends a line, as glslang reads it
    }
    s.resize(to);
}

namespace {

bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

/* The entry of folder `folder` named `part` in any case; empty when none. */
std::string entry_in_any_case(const std::string &folder, const std::string &part)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return std::string();
    std::string found;
    while (const dirent *entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, part.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

std::string resolve_include(const std::string &name, const std::string &includer)
{
    // The platform's file system takes `\\` for a separator and names in any case.
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::string path = relative;
    if (relative.empty() || relative[0] != '/') {
        size_t slash = includer.find_last_of('/');
        path = slash == std::string::npos ? relative : includer.substr(0, slash + 1) + relative;
    }
    if (exists(path))
        return path;
    // The exact name first, then each part of the name matched in any case.
    std::string matched = path.substr(0, path.size() - relative.size());
    for (size_t from = matched.size(); from <= path.size();) {
        size_t end = std::min(path.find('/', from), path.size());
        std::string part = path.substr(from, end - from);
        if (!part.empty() && part != "." && part != ".." && !exists(matched + part)) {
            std::string entry = entry_in_any_case(matched.empty() ? "." : matched, part);
            if (entry.empty())
                return path;
            part = entry;
        }
        matched += part + (end < path.size() ? "/" : "");
        from = end + 1;
    }
    return matched;
}
