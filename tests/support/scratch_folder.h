/* A new empty folder under the system's temporary one, made the current
   directory while it lives, so files are named as the viewer names them
   ("main.fx"). Removed with what it holds at the end. */
#ifndef TESTS_SCRATCH_FOLDER_H
#define TESTS_SCRATCH_FOLDER_H

#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    /* False when the folder could not be made or entered. */
    bool entered() const { return entered_; }
    const std::string &path() const { return path_; }

    /* Writes `name` (folders made as needed), replacing whatever stands there. */
    bool write(const std::string &name, const std::string &text);
    /* Removes `name`, be it a file, a link, a FIFO or a folder. */
    void remove(const std::string &name);
    /* Removes everything in the folder. */
    void clear();

private:
    std::string previous_;
    std::string path_;
    bool entered_ = false;
};

/* The whole of a file; empty when it cannot be read. */
std::string read_file(const std::string &path);

#endif
