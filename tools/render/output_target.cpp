/* Output targets found with the standard library's filesystem calls and
   written with the C library's descriptors; the live temporary names under
   one lock, which a stop takes last. */
#include "output_target.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <mutex>

#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifdef _WIN32
#define ftruncate _chsize
#endif

namespace fs = std::filesystem;

namespace {

/* The temporary files that exist, and whether a stop has removed them. */
struct Temporaries {
    std::mutex lock;
    std::vector<std::string> alive;
    bool stopped = false;
};

Temporaries &temporaries()
{
    static Temporaries *kept = new Temporaries;  // never destroyed: a stop may come during exit
    return *kept;
}

const char kStopped[] = "stopped";

int process_id()
{
#ifdef _WIN32
    return _getpid();
#else
    return (int)getpid();
#endif
}

bool write_all(int fd, const std::vector<unsigned char> &bytes, std::string *why)
{
    size_t done = 0;
    while (done < bytes.size()) {
        long wrote = (long)write(fd, bytes.data() + done, (unsigned)std::min<size_t>(bytes.size() - done, 1 << 30));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            *why = strerror(wrote < 0 ? errno : ENOSPC);
            return false;
        }
        done += (size_t)wrote;
    }
    return true;
}

/* The file a chain of symbolic links ends at, which need not exist. */
bool follow_links(fs::path *path, std::string *why)
{
    for (int links = 0; links < 40; links++) {
        std::error_code failure;
        if (!fs::is_symlink(fs::symlink_status(*path, failure)))
            return true;
        fs::path to = fs::read_symlink(*path, failure);
        if (failure) {
            *why = failure.message();
            return false;
        }
        *path = to.is_absolute() ? to : path->parent_path() / to;
    }
    *why = strerror(ELOOP);
    return false;
}

/* Whether a new file renamed over `file` would be another file than cp
   leaves: one without its other hard links, or with this user as its owner
   and group; or the rename cannot be made, in a folder the user cannot
   write. The Windows build always renames. */
bool rename_changes_file(const fs::path &file)
{
#ifdef _WIN32
    (void)file;
    return false;
#else
    struct stat st;
    if (stat(file.string().c_str(), &st) != 0)
        return false;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return st.st_nlink > 1 || st.st_uid != geteuid() || st.st_gid != getegid() ||
           faccessat(AT_FDCWD, folder.string().c_str(), W_OK, AT_EACCESS) != 0;
#endif
}

}  // namespace

bool find_target(const std::string &path, const std::vector<std::string> &sources, OutputTarget *target,
                 std::string *why)
{
    *target = OutputTarget();
    if (path == "-") {
        target->kind = TargetKind::standard_output;
        return true;
    }
    // What an open of the path reaches, through every link, as the system
    // follows them: /dev/stdout's link to a pipe names no file to follow by hand.
    std::error_code failure;
    const fs::file_status status = fs::status(path, failure);
    if (failure && status.type() != fs::file_type::not_found) {
        *why = failure.message();
        return false;
    }
    if (status.type() == fs::file_type::directory) {
        *why = strerror(EISDIR);
        return false;
    }
    for (const std::string &source : sources)
        if (status.type() != fs::file_type::not_found && fs::equivalent(path, source, failure)) {
            *why = "it is the shader's own " + source + ", which is not overwritten";
            return false;
        }
    target->path = path;
    if (status.type() != fs::file_type::regular && status.type() != fs::file_type::not_found) {
        target->kind = TargetKind::direct;
        return true;
    }

    // A file replaced by a rename: the one at the end of the links, so that the links stay.
    fs::path file = path;
    const bool link = fs::is_symlink(fs::symlink_status(file, failure));
    if (!follow_links(&file, why))
        return false;
    target->path = file.string();
    if (status.type() == fs::file_type::not_found) {
        if (link) {
            // cp does not write through a link to nothing either: the name may be a mistake.
            *why = "a symbolic link to " + file.string() + ", which does not exist";
            return false;
        }
        fs::path folder = file.parent_path();
        if (!folder.empty() && !fs::is_directory(folder, failure)) {
            fs::create_directories(folder, failure);
            if (failure) {
                *why = "cannot make the folder " + folder.string() + ": " + failure.message();
                return false;
            }
        }
        return true;
    }
    // As cp: a file the user may not write is refused, though its folder
    // would allow the rename; root may write any.
    int fd = open(file.string().c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_BINARY);
    if (fd < 0) {
        *why = strerror(errno);
        return false;
    }
    close(fd);
    target->exists = true;
    if (rename_changes_file(file))
        target->kind = TargetKind::in_place;
    return true;
}

bool write_temporary(const OutputTarget &target, const std::vector<unsigned char> &bytes, std::string *temporary,
                     std::string *why)
{
    // Beside the target, so the rename cannot cross file systems; named
    // after this process, so two runs writing one folder do not share one.
    const std::string name = target.path + ".part" + std::to_string(process_id());
    Temporaries &kept = temporaries();
    int fd;
    {
        std::lock_guard<std::mutex> held(kept.lock);
        if (kept.stopped) {
            *why = kStopped;
            return false;
        }
        const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_BINARY;
        fd = open(name.c_str(), flags, 0666);
        // Left by a run that had this process's number and was killed.
        if (fd < 0 && errno == EEXIST && remove(name.c_str()) == 0)
            fd = open(name.c_str(), flags, 0666);
        if (fd < 0) {
            *why = std::string("cannot make a temporary file beside it: ") + strerror(errno);
            return false;
        }
        kept.alive.push_back(name);
    }
    *temporary = name;
    bool written = write_all(fd, bytes, why);
    // A full disk may show only at close, on a network file system.
    if (close(fd) != 0 && written) {
        *why = strerror(errno);
        written = false;
    }
    if (written && target.exists) {
        // The replaced file's permissions, as cp keeps them; its owner and
        // group are this user's already, or it is written in place.
        std::error_code failure;
        fs::permissions(name, fs::status(target.path, failure).permissions(), failure);
    }
    if (!written)
        drop_temporary(temporary);
    return written;
}

bool commit_temporary(const std::string &temporary, const OutputTarget &target, std::string *why)
{
    Temporaries &kept = temporaries();
    std::lock_guard<std::mutex> held(kept.lock);
    if (kept.stopped) {
        *why = kStopped;
        return false;
    }
    std::error_code failure;
    fs::rename(temporary, target.path, failure);
    if (failure) {
        *why = failure.message();
        return false;
    }
    kept.alive.erase(std::find(kept.alive.begin(), kept.alive.end(), temporary));
    return true;
}

void drop_temporary(std::string *temporary)
{
    if (temporary->empty())
        return;
    Temporaries &kept = temporaries();
    std::lock_guard<std::mutex> held(kept.lock);
    auto alive = std::find(kept.alive.begin(), kept.alive.end(), *temporary);
    if (alive != kept.alive.end()) {
        remove(temporary->c_str());
        kept.alive.erase(alive);
    }
    temporary->clear();
}

bool is_stream_target(const std::string &path)
{
    if (path == "-")
        return true;
    std::error_code failure;
    const fs::file_type type = fs::status(path, failure).type();
    return !failure && type != fs::file_type::regular && type != fs::file_type::directory &&
           type != fs::file_type::not_found;
}

bool write_into(const OutputTarget &target, const std::vector<unsigned char> &bytes, int *stream, std::string *why)
{
    if (target.kind == TargetKind::standard_output)
        return write_all(1, bytes, why);
    if (target.kind == TargetKind::direct) {
        // No O_TRUNC, which means nothing to a device or a FIFO; the open
        // waits for a FIFO's reader, as cp's does, and once open it stays
        // open, so that a reader sees the frames as one stream.
        if (*stream < 0)
            *stream = open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_BINARY);
        if (*stream < 0) {
            *why = strerror(errno);
            return false;
        }
        return write_all(*stream, bytes, why);
    }
    // In place: opened without O_TRUNC, so the file is cut only now that the
    // frame is ready, and under the lock, so a stop waits until it is whole.
    Temporaries &kept = temporaries();
    std::lock_guard<std::mutex> held(kept.lock);
    if (kept.stopped) {
        *why = kStopped;
        return false;
    }
    int fd = open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_BINARY);
    if (fd < 0) {
        *why = strerror(errno);
        return false;
    }
    bool written = ftruncate(fd, 0) == 0;
    if (!written)
        *why = strerror(errno);
    written = written && write_all(fd, bytes, why);
    if (close(fd) != 0 && written) {
        *why = strerror(errno);
        written = false;
    }
    return written;
}

bool close_stream(int *stream, std::string *why)
{
    if (*stream < 0)
        return true;
    const bool closed = close(*stream) == 0;
    if (!closed)
        *why = strerror(errno);
    *stream = -1;
    return closed;
}

void remove_temporary_files()
{
    Temporaries &kept = temporaries();
    std::lock_guard<std::mutex> held(kept.lock);
    kept.stopped = true;
    for (const std::string &name : kept.alive)
        remove(name.c_str());
    kept.alive.clear();
}
