/* The scratch folder of the tests, the benchmark and the fuzzer. */
#include "scratch_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// The old directory is noted before the move, because the destructor returns there. path_ stays
// empty when no folder could be made, and entered_ turns true only after chdir succeeds.
ScratchFolder::ScratchFolder()
{
    std::error_code error;
    previous_ = fs::current_path(error).string();
    std::string pattern = (fs::temp_directory_path(error) / "pixelview-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(&pattern[0]))
        return;
    path_ = pattern;
    entered_ = chdir(path_.c_str()) == 0;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // Out of the folder before it goes, so the process is never left in a removed directory.
    fs::current_path(previous_.empty() ? fs::path("/") : fs::path(previous_), ignored);
    if (!path_.empty())
        fs::remove_all(path_, ignored);
}

bool ScratchFolder::write(const std::string &name, const std::string &text)
{
    // Clearing the name first lets a plain file replace a folder, and keeps the open below from
    // following a link or blocking on a FIFO.
    remove(name);
    fs::path file = fs::path(path_) / name;
    std::error_code ignored;
    // "parts/colour.h" needs "parts" to exist; a failure here shows up as a failed open.
    fs::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return out.good();
}

void ScratchFolder::remove(const std::string &name)
{
    std::error_code ignored;
    fs::remove_all(fs::path(path_) / name, ignored);
}

void ScratchFolder::clear()
{
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator(path_, ignored))
        fs::remove_all(entry.path(), ignored);
}

std::string read_file(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
