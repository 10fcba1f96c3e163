/* The inotify watch of the files of a read (see the header). */
#include "server/change_watch.h"

#include <errno.h>
#include <limits.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Neither event comes while a file is still being written, so a half-saved text does not count as
// a change.
const uint32_t kSaved = IN_CLOSE_WRITE | IN_MOVED_TO;
// A watch a file: the viewer reads one file and what it includes.
const size_t kMaxFiles = 64;

}  // namespace

ChangeWatch::ChangeWatch() { fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

ChangeWatch::~ChangeWatch()
{
    if (fd_ >= 0)
        close(fd_);
}

void ChangeWatch::follow(const std::vector<SourceRead> &read)
{
    for (const SourceRead &file : read) {
        if (fd_ < 0 || files_.size() >= kMaxFiles)
            return;
        // "lib/a.hlsl" gives "lib/" and "a.hlsl"; plain "a.hlsl" gives "." and itself.
        size_t slash = file.name.rfind('/');
        std::string folder = slash == std::string::npos ? "." : file.name.substr(0, slash + 1);
        std::string name = slash == std::string::npos ? file.name : file.name.substr(slash + 1);
        auto at = folders_.find(folder);
        if (at == folders_.end()) {
            // The folder is watched, not the file: a rename puts a new inode under the name, which
            // a watch on the old one would miss.
            int watch = inotify_add_watch(fd_, folder.c_str(), kSaved | IN_ONLYDIR);
            if (watch < 0)
                continue;
            at = folders_.emplace(folder, watch).first;
        }
        files_.insert({at->second, name});
    }
}

void ChangeWatch::forget()
{
    // Events already queued stay readable, but match nothing once files_ is empty.
    for (const auto &folder : folders_)
        inotify_rm_watch(fd_, folder.second);
    folders_.clear();
    files_.clear();
}

bool ChangeWatch::changed()
{
    bool found = false;
    if (fd_ < 0)
        return false;
    alignas(struct inotify_event) char buffer[16 * (sizeof(struct inotify_event) + NAME_MAX + 1)];
    for (;;) {
        // The descriptor does not block: an empty queue fails with EAGAIN and ends the loop.
        // Reading on after a match empties the queue, so poll does not wake again for old events.
        ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return found;
        for (char *at = buffer; at < buffer + got;) {
            const struct inotify_event *event = reinterpret_cast<const struct inotify_event *>(at);
            if ((event->mask & kSaved) && event->len > 0 && files_.count({event->wd, std::string(event->name)}))
                found = true;
            // `len` counts the null padding after the name.
            at += sizeof(struct inotify_event) + event->len;
        }
    }
}
