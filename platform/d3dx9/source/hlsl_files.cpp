/* Reading HLSL files for the compiler: a whole regular file, never a pipe
   or a device, and the names of included files. */
#include "source/hlsl_source.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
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
    return readable;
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
