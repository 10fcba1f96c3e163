/* Where a frame's PNG goes, and writing it there as cp writes a file: a
   regular file or a new name under a temporary name beside it, renamed over
   it; in place where the rename would change what the file is (its links,
   its owner, or a folder the user cannot write); through a symbolic link to
   the file it names; straight into anything else (a device, a FIFO, a
   terminal); "-" to standard output. The temporary names alive at any moment
   are kept, so that a stop can remove them. */
#ifndef OUTPUT_TARGET_H
#define OUTPUT_TARGET_H

#include <string>
#include <vector>

enum class TargetKind {
    standard_output,  // "-"
    replaced,         // a regular file or a new name: written beside it, then renamed over it
    in_place,         // a regular file with other hard links, another owner or group, or in a folder the
                      // user cannot write: truncated and written once the frame is ready
    direct,           // a device, a FIFO or a terminal: opened and written as it stands
};

struct OutputTarget {
    TargetKind kind = TargetKind::replaced;
    std::string path;     // the file written: the one a symbolic link names, not the link
    bool exists = false;  // a regular file stands there, whose permissions the new one keeps
};

/* Where `path` leads. False, with the reason, for a folder, a dangling link,
   an existing file the user could not open for writing, a file that is one
   of `sources` (the shader's own files), or a folder that cannot be made:
   missing folders on the way are made here. */
bool find_target(const std::string &path, const std::vector<std::string> &sources, OutputTarget *target,
                 std::string *why);

/* For a replaced target: `bytes` under a temporary name beside it, in
   `temporary`. False after a stop, or with the reason. */
bool write_temporary(const OutputTarget &target, const std::vector<unsigned char> &bytes, std::string *temporary,
                     std::string *why);

/* Renames the temporary file over the target, so that the file appears whole
   or not at all. False after a stop, or with the reason. */
bool commit_temporary(const std::string &temporary, const OutputTarget &target, std::string *why);

/* Removes a temporary file that will not be renamed; an empty name is none. */
void drop_temporary(std::string *temporary);

/* True for "-" and for a path that leads to something other than a regular
   file or a folder (a device, a FIFO, a socket): frames may follow each other there. */
bool is_stream_target(const std::string &path);

/* For the targets that are not replaced: `bytes` written into the target.
   An in-place file is truncated and written under the lock a stop takes, so
   a stop waits for it to be whole. A device or FIFO stays open in `*stream`
   (-1 before the first frame) for the frames that follow, as standard output
   does. False after a stop, or with the reason. */
bool write_into(const OutputTarget &target, const std::vector<unsigned char> &bytes, int *stream, std::string *why);

/* Closes what write_into left open in `*stream`; false with the reason when the close fails. */
bool close_stream(int *stream, std::string *why);

/* Removes every temporary file alive and makes no more; for a stop, from any
   thread but a signal handler. Renames finished before it stay. */
void remove_temporary_files();

#endif
