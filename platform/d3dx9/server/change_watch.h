/* Which of the files a read of a shader took have since been written: an
   inotify watch on each of their folders, so that the server can compile
   the new text while the user is still on the way to the reload key. */
#ifndef LAYER_CHANGE_WATCH_H
#define LAYER_CHANGE_WATCH_H

#include "server/compile_protocol.h"

#include <map>
#include <set>
#include <string>
#include <utility>

class ChangeWatch {
public:
    ChangeWatch();
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;

    /* The descriptor to poll; -1 where inotify cannot be had, and nothing is watched. */
    int descriptor() const { return fd_; }

    /* Adds the files of `read`, by the names they were opened under, relative
       to the working directory of now. */
    void follow(const std::vector<SourceRead> &read);

    /* Stops watching anything. */
    void forget();

    /* Reads the events waiting: true when one of them is a followed file
       written and closed, or another file renamed over it (as editors save). */
    bool changed();

private:
    int fd_ = -1;
    std::map<std::string, int> folders_;           // folder name: watch
    std::set<std::pair<int, std::string>> files_;  // watch, name in its folder
};

#endif
