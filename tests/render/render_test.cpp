/* pixelview-render as a user runs it, with no display at all (DISPLAY and
   SDL_VIDEODRIVER unset): the pixels of its PNG files against what the
   shaders compute, at the viewer's size and another, the frame times of a
   sequence and its numbered files, what each kind of output target holds
   afterwards, and each error exit with its code, its message and no file
   left behind. */
#include "point_figure.h"
#include "scratch_folder.h"
#include "viewer_fixture.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;

/* Red and green are c0.x / 4 as passes 1 and 2 see it. */
const char kTimeShader[] = R"(float4 time : register(c0);
sampler2D first_pass : register(s0);
float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(time.x / 4.0, 0.0, 0.0, 1.0); }
float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR { return tex2D(first_pass, uv) + float4(0.0, time.x / 4.0, 0.0, 0.0); }
)";

struct Image {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> rgb;
    const unsigned char *at(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

Image decode(const std::string &bytes)
{
    Image decoded;
    unsigned char *pixels = stbi_load_from_memory((const unsigned char *)bytes.data(), (int)bytes.size(),
                                                  &decoded.width, &decoded.height, &decoded.channels, 3);
    if (pixels) {
        decoded.rgb.assign(pixels, pixels + (size_t)decoded.width * decoded.height * 3);
        stbi_image_free(pixels);
    }
    return decoded;
}

/* The PNG files one after another in `bytes`, each up to its IEND chunk and
   its checksum; what follows the last whole one, if anything, as a last element. */
std::vector<std::string> split_pngs(const std::string &bytes)
{
    std::vector<std::string> pngs;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t iend = bytes.find("IEND", start);
        size_t end = iend == std::string::npos ? bytes.size() : std::min(bytes.size(), iend + 8);
        pngs.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return pngs;
}

/* What one name in a folder is, as the targets test compares it: a PNG's
   size, a text's content, a link's target, with the permission bits. */
std::string describe(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "nothing";
    char mode[8];
    snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
    if (S_ISLNK(st.st_mode))
        return "link to " + fs::read_symlink(path).string();
    if (S_ISFIFO(st.st_mode))
        return std::string("fifo ") + mode;
    if (S_ISDIR(st.st_mode))
        return "folder";
    if (!S_ISREG(st.st_mode))
        return "other";
    // What a rename would change: the links, and an owner or group not the test's.
    std::string file = mode;
    if (st.st_nlink > 1)
        file += " links " + std::to_string(st.st_nlink);
    if (st.st_uid != geteuid() || st.st_gid != getegid())
        file += " owner " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
    std::string bytes = read_file(path);
    Image png = decode(bytes);
    if (png.width)
        return "png " + std::to_string(png.width) + "x" + std::to_string(png.height) + " " + file;
    return "text '" + bytes + "' " + file;
}

const uid_t kNobody = 65534;

/* The tool runs in run/ on the shader folder ../shader, so that outputs
   relative to the caller's folder and to DIR cannot be mistaken. */
class RenderTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.entered());
        ASSERT_TRUE(folder_.write("run/.made", "") && folder_.write("logs/.made", ""));
        folder_.remove("run/.made");
    }

    void write_shader(const std::string &text) { ASSERT_TRUE(folder_.write("shader/main.fx", text)); }

    /* The tool where "nobody" can run it: a copy in the scratch folder, made
       reachable, since the build may sit in a folder only its owner enters.
       Its libraries are the system's. */
    std::string tool_for_user()
    {
        const std::string copy = folder_.path() + "/tool/pixelview-render";
        std::error_code failure;
        if (!fs::exists(copy)) {
            fs::create_directories(folder_.path() + "/tool", failure);
            fs::copy_file(RENDER_TOOL, copy, failure);
        }
        chmod(folder_.path().c_str(), 0755);
        chmod((folder_.path() + "/tool").c_str(), 0755);
        chmod(copy.c_str(), 0755);
        return copy;
    }

    /* The sanitized build's leak options with their suppressions file copied
       beside the tool's copy, where "nobody" can read it. */
    std::string options_for_user(const std::string &entry)
    {
        const std::string key = "suppressions=";
        const size_t at = entry.find(key);
        if (at == std::string::npos)
            return entry;
        const size_t end = std::min(entry.find(':', at), entry.size());
        const std::string copy = folder_.path() + "/tool/lsan.supp";
        std::error_code failure;
        fs::copy_file(entry.substr(at + key.size(), end - at - key.size()), copy, fs::copy_options::overwrite_existing,
                      failure);
        chmod(copy.c_str(), 0644);
        return entry.substr(0, at + key.size()) + copy + entry.substr(end);
    }

    /* Runs the tool in run/ with `args`, as the user "nobody" when `as_user`
       and the test is root, with env_ added to its environment and
       descriptor closed_ (if any) closed; its exit code. */
    int run(std::vector<std::string> args, bool as_user = false)
    {
        const std::string tool = as_user && geteuid() == 0 ? tool_for_user() : RENDER_TOOL;
        std::vector<char *> argv = {(char *)tool.c_str()};
        for (std::string &arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(NULL);
        std::vector<char *> env;
        std::string sanitizer_options;
        for (char **entry = environ; *entry; entry++)
            if (as_user && geteuid() == 0 && strncmp(*entry, "LSAN_OPTIONS=", 13) == 0)
                env.push_back(&(sanitizer_options = options_for_user(*entry))[0]);
            else if (strncmp(*entry, "DISPLAY=", 8) != 0 && strncmp(*entry, "SDL_VIDEODRIVER=", 16) != 0 &&
                     strncmp(*entry, "WAYLAND_DISPLAY=", 16) != 0)
                env.push_back(*entry);
        for (std::string &entry : env_)
            env.push_back(&entry[0]);
        env.push_back(NULL);
        const std::string run_dir = folder_.path() + "/run", out = folder_.path() + "/logs/out",
                          err = folder_.path() + "/logs/err";
        pid_t child = fork();
        if (child == 0) {
            int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 || chdir(run_dir.c_str()) != 0)
                _exit(127);
            if (as_user && geteuid() == 0 && (setgroups(0, NULL) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                _exit(127);
            if (closed_ >= 0)
                close(closed_);
            execve(tool.c_str(), argv.data(), env.data());
            dprintf(closed_ == 2 ? out_fd : 2, "cannot run %s%s: %s\n", tool.c_str(), as_user ? " as nobody" : "",
                    strerror(errno));
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return -1;
        out_ = read_file(out);
        err_ = read_file(err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    /* The names in a folder of the scratch folder, sorted. */
    std::vector<std::string> files(const char *name)
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto &entry : fs::directory_iterator(fs::path(folder_.path()) / name, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Image image(const std::string &name) { return decode(read_file(folder_.path() + "/run/" + name)); }

    /* Every name under run/, with what it is, one a line, in the order of the names. */
    std::string listing()
    {
        std::map<std::string, std::string> lines;
        const fs::path run_dir = fs::path(folder_.path()) / "run";
        std::error_code ignored;
        for (auto entry = fs::recursive_directory_iterator(run_dir, ignored); entry != fs::end(entry);
             entry.increment(ignored)) {
            const std::string name = entry->path().lexically_relative(run_dir).string();
            lines[name] = name + ": " + describe(entry->path().string());
        }
        std::string text;
        for (const auto &line : lines)
            text += line.second + "\n";
        return text;
    }

    ScratchFolder folder_;
    std::string out_, err_;
    std::vector<std::string> env_;  // NAME=VALUE entries for the next runs
    int closed_ = -1;               // a standard descriptor the next runs start without
};

TEST_F(RenderTool, GradientIsExactToWithinOne)
{
    write_shader(test_shader("gradient.fx"));
    ASSERT_EQ(run({"-o", "gradient.png", "../shader"}), 0) << err_;
    EXPECT_EQ(err_, "") << "nothing but errors on a standard error that is no terminal";
    EXPECT_EQ(out_, "");
    EXPECT_EQ(files("run"), std::vector<std::string>{"gradient.png"});
    EXPECT_EQ(files("shader"), std::vector<std::string>{"main.fx"});

    Image shot = image("gradient.png");
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    EXPECT_EQ(shot.channels, 3) << "RGB, no alpha";
    int wrong = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            // Row 0 is the top: v grows down the image.
            const int want[3] = {(int)(255 * (x + 0.5) / 640 + 0.5), (int)(255 * (y + 0.5) / 480 + 0.5), 0};
            for (int c = 0; c < 3; c++)
                if (abs(shot.at(x, y)[c] - want[c]) > 1 && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << " is " << (int)shot.at(x, y)[c]
                                  << ", not " << want[c];
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(RenderTool, PointFigureIsTheFigureOfTheGivenTime)
{
    const float t = 2.5f;
    MemorySurface figure, a_frame_later;
    draw_into(&figure, t);
    draw_into(&a_frame_later, t + 1.0f / 60);
    ASSERT_NE(figure.bytes, a_frame_later.bytes) << "the figure would not show a frame's difference in time";

    write_shader(test_shader("points.fx"));
    ASSERT_EQ(run({"-t", "2.5", "../shader"}), 0) << err_;
    EXPECT_EQ(files("run"), std::vector<std::string>{"frame.png"});
    Image shot = image("frame.png");
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    // points.fx shows the figure's texels in the top-left 256x256 pixels and black elsewhere.
    int wrong = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            bool white = x < kFigureSize && y < kFigureSize && figure.texel(y, x)[0] == 1.0f;
            for (int c = 0; c < 3; c++)
                if (shot.at(x, y)[c] != (white ? 255 : 0) && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << (int)shot.at(x, y)[c]
                                  << (white ? ", not white" : ", not black");
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(RenderTool, SequenceFramesFollowTheirTimesInNumberedFiles)
{
    write_shader(kTimeShader);
    ASSERT_EQ(run({"--time", "0.5", "-r", "4", "--frames=3", "-o", "shot%03d.png", "../shader"}), 0) << err_;
    EXPECT_EQ(err_, "");
    ASSERT_EQ(files("run"), (std::vector<std::string>{"shot000.png", "shot001.png", "shot002.png"}))
        << "the files and nothing else: no temporary file left";
    for (int k = 0; k < 3; k++) {
        Image shot = image("shot00" + std::to_string(k) + ".png");
        ASSERT_EQ(shot.width, 640);
        double t = 0.5 + k / 4.0;
        int want = (int)(255 * t / 4 + 0.5);
        const int kPoints[3][2] = {{0, 0}, {639, 479}, {320, 240}};
        for (const auto &xy : kPoints) {
            const unsigned char *got = shot.at(xy[0], xy[1]);
            EXPECT_NEAR(got[0], want, 1) << "frame " << k << ": pass 1's c0.x";
            EXPECT_NEAR(got[1], want, 1) << "frame " << k << ": pass 2's c0.x";
        }
    }
}

TEST_F(RenderTool, ErrorsExitWithTheirCodeAndLeaveNoFile)
{
    struct Row {
        const char *name;
        std::vector<std::string> args;
        int code;
        const char *said;  // part of what standard error must hold
    };
    const Row kRows[] = {
        {"a shader that does not compile", {"../broken"}, 1, "Error : main.fx(5,"},
        {"a shader folder that does not exist", {"../nowhere"}, 1, "../nowhere: No such file or directory"},
        {"no frames", {"-n", "0", "../shader"}, 2, "usage: pixelview-render"},
        {"a rate of 0", {"-r", "0", "../shader"}, 2, "usage: pixelview-render"},
        {"a negative rate", {"--fps", "-60", "../shader"}, 2, "usage: pixelview-render"},
        {"a time that is no number", {"-t", "soon", "../shader"}, 2, "usage: pixelview-render"},
        {"a time beyond the float range", {"-t", "1e39", "../shader"}, 2, "seconds from -3.4e38 to 3.4e38, not '1e39'"},
        {"a frame count beyond its range",
         {"-n", "99999999999999999999", "../shader"},
         2,
         "frames from 1 to 1000000000, not"},
        {"a last frame beyond the float range",
         {"-t", "3e38", "-r", "1e-38", "-n", "2", "-o", "%d.png", "../shader"},
         2,
         "the last frame would be drawn at 4e+38 s"},
        {"a size that is no size", {"-s", "1920", "../shader"}, 2, "-s needs WIDTHxHEIGHT, each from 1 to 16384"},
        {"a size of nothing", {"--size=0x480", "../shader"}, 2, "-s needs WIDTHxHEIGHT, each from 1 to 16384"},
        {"a size beyond any device's", {"-s", "16385x16", "../shader"}, 2, "not '16385x16'"},
        {"a dangling link", {"-o", "dangling.png", "../shader"}, 3, "cannot write dangling.png: a symbolic link to"},
        {"several frames without a field", {"-n", "2", "-o", "shot.png", "../shader"}, 2, "usage: pixelview-render"},
        {"several frames with a field that is no integer",
         {"-n", "2", "-o", "shot%s.png", "../shader"},
         2,
         "usage: pixelview-render"},
        {"an unknown option", {"--frame-rate", "30", "../shader"}, 2, "usage: pixelview-render"},
        {"an option without its value", {"../shader", "-o"}, 2, "usage: pixelview-render"},
        {"two folders", {"../shader", "../broken"}, 2, "usage: pixelview-render"},
        {"an output that is a folder", {"-o", "taken", "../shader"}, 3, "taken"},
    };
    write_shader(test_shader("gradient.fx"));
    ASSERT_TRUE(folder_.write("broken/main.fx", test_shader("broken.fx")));
    ASSERT_TRUE(folder_.write("run/taken/.made", ""));
    folder_.remove("run/taken/.made");
    ASSERT_EQ(symlink("nowhere/f.png", (folder_.path() + "/run/dangling.png").c_str()), 0);
    for (const Row &row : kRows) {
        EXPECT_EQ(run(row.args), row.code) << row.name << "\n" << err_;
        EXPECT_NE(err_.find(row.said), std::string::npos) << row.name << ": standard error holds\n" << err_;
        if (row.code == 2) {
            EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << row.name << ": one line\n" << err_;
        }
        EXPECT_EQ(out_, "") << row.name;
        EXPECT_EQ(files("run"), (std::vector<std::string>{"dangling.png", "taken"}))
            << row.name << ": a file left behind";
        EXPECT_TRUE(files("run/taken").empty()) << row.name << ": a file left behind";
        EXPECT_EQ(files("shader"), std::vector<std::string>{"main.fx"}) << row.name;
        EXPECT_EQ(files("broken"), std::vector<std::string>{"main.fx"}) << row.name;
    }
}

/* A file that fails partway through a sequence: the files before it stand
   whole, and nothing after it appears, not even under a temporary name,
   whichever encoder had written it. */
TEST_F(RenderTool, AFailurePartwayLeavesTheFilesBeforeItWhole)
{
    write_shader(test_shader("gradient.fx"));
    ASSERT_TRUE(folder_.write("run/shot3.png/.made", ""));
    EXPECT_EQ(run({"-n", "12", "-o", "shot%d.png", "../shader"}), 3) << err_;
    EXPECT_NE(err_.find("cannot write shot3.png: "), std::string::npos) << err_;
    EXPECT_EQ(files("run"), (std::vector<std::string>{"shot0.png", "shot1.png", "shot2.png", "shot3.png"}));
    EXPECT_EQ(image("shot2.png").width, 640);
}

TEST_F(RenderTool, AShaderTheUserCannotReadSaysWhy)
{
    write_shader(test_shader("gradient.fx"));
    ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((folder_.path() + "/run").c_str(), 0777), 0);
    ASSERT_EQ(chmod((folder_.path() + "/shader/main.fx").c_str(), 0), 0);
    EXPECT_EQ(run({"../shader"}, true), 1) << err_;
    EXPECT_NE(err_.find("Error : main.fx(1,1): error: cannot open the source file: Permission denied"),
              std::string::npos)
        << err_;
    EXPECT_TRUE(files("run").empty());
}

TEST_F(RenderTool, HelpAnywhereAndBlanksOnEitherSideOfANumber)
{
    struct Row {
        const char *name;
        std::vector<std::string> args;
        const char *out;  // the start of standard output
    };
    const Row kRows[] = {
        {"-h after an unknown option", {"--frame-rate", "30", "-h"}, "usage: pixelview-render"},
        {"--help before a value out of range", {"--help", "-n", "0"}, "usage: pixelview-render"},
        {"-h after an option with no value", {"-h", "-o"}, "usage: pixelview-render"},
        {"a blank before a number", {"-t", " 2", "-o", "a.png", "../shader"}, ""},
        {"a blank after a number", {"-t", "2 ", "-o", "b.png", "../shader"}, ""},
        {"blanks around a size", {"-s", " 64x48 ", "-o", "c.png", "../shader"}, ""},
    };
    write_shader(test_shader("gradient.fx"));
    for (const Row &row : kRows) {
        EXPECT_EQ(run(row.args), 0) << row.name << "\n" << err_;
        EXPECT_EQ(out_.compare(0, strlen(row.out), row.out), 0) << row.name << ": standard output holds\n" << out_;
        EXPECT_EQ(err_, "") << row.name;
    }
    EXPECT_EQ(files("run"), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(image("c.png").width, 64);
}

/* Both passes at another size: VPOS counts that size's pixels in pass 1,
   pass 2 reads pass 1's target texel for texel, and TEXCOORD0 runs 0..1. */
TEST_F(RenderTool, SizeDrawsBothPassesAtThatSize)
{
    write_shader(R"(sampler2D first_pass : register(s0);
float4 ps_main(float2 p : VPOS) : COLOR { return float4(fmod(p.x, 256.0) / 255.0, fmod(p.y, 256.0) / 255.0, 0.0, 1.0); }
float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR { return float4(tex2D(first_pass, uv).rg, uv.y, 1.0); }
)");
    ASSERT_EQ(run({"--size", "1920x1080", "-o", "big.png", "../shader"}), 0) << err_;
    Image shot = image("big.png");
    ASSERT_EQ(shot.width, 1920);
    ASSERT_EQ(shot.height, 1080);
    int wrong = 0;
    for (int y = 0; y < 1080; y++)
        for (int x = 0; x < 1920; x++) {
            const int want[3] = {x % 256, y % 256, (int)(255 * (y + 0.5) / 1080 + 0.5)};
            for (int c = 0; c < 3; c++)
                if (abs(shot.at(x, y)[c] - want[c]) > (c == 2) && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << " is " << (int)shot.at(x, y)[c]
                                  << ", not " << want[c];
        }
    EXPECT_EQ(wrong, 0);
}

/* Reads a FIFO until the writer that opened it has closed it, while the tool runs. */
class FifoReader {
public:
    explicit FifoReader(const std::string &path)
    {
        // Without blocking: the tool may never open it.
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        thread_ = std::thread([this] {
            char chunk[65536];
            bool writer_seen = false;
            for (;;) {
                struct pollfd wait_for = {fd_, POLLIN, 0};
                poll(&wait_for, 1, 20);
                ssize_t got = read(fd_, chunk, sizeof chunk);
                if (got > 0) {
                    bytes_.append(chunk, (size_t)got);
                    writer_seen = true;
                } else if ((got == 0 && writer_seen) || (got <= 0 && done_)) {
                    return;
                }
            }
        });
    }
    /* What came through, once the tool has exited. */
    std::string finish()
    {
        done_ = true;
        thread_.join();
        close(fd_);
        return bytes_;
    }

private:
    int fd_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::string bytes_;
};

/* Each kind of output target after one run: what it holds, what is refused
   and why, and that nothing else under run/ changes, not even by a temporary
   file. run/ is made anew for each row. */
TEST_F(RenderTool, EachOutputTargetHoldsWhatWasAsked)
{
    struct Row {
        const char *name;
        std::vector<std::string> args;  // the shader folder follows
        bool as_user;                   // run as "nobody" when the test is root
        int code;
        const char *said;     // part of standard error; empty: standard error is empty
        const char *changes;  // the lines of the listing of run/ that differ afterwards
        const char *stream;   // "-" or a FIFO's name: where PNG files are read from
        int pngs;             // how many whole PNG files came through it
    };
    const bool root = geteuid() == 0;
    std::vector<Row> rows = {
        {"a new name", {"-o", "new.png"}, false, 0, "", "new.png: png 640x480 0644\n", NULL, 0},
        {"a regular file: replaced, its mode kept",
         {"-o", "old.png"},
         false,
         0,
         "",
         "old.png: png 640x480 0640\n",
         NULL,
         0},
        {"a symbolic link: written through to its file",
         {"-o", "link.png"},
         false,
         0,
         "",
         "real.png: png 640x480 0644\n",
         NULL,
         0},
        {"a device: written into, and still the device", {"-o", "/dev/null"}, false, 0, "", "", NULL, 0},
        {"a FIFO: written into, and still the FIFO", {"-o", "pipe"}, false, 0, "", "", "pipe", 1},
        {"- with three frames: the PNGs one after another", {"-n", "3", "-o", "-"}, false, 0, "", "", "-", 3},
        {"the shader itself",
         {"-o", "../shader/main.fx"},
         false,
         3,
         "cannot write ../shader/main.fx: it is the shader's own main.fx",
         "",
         NULL,
         0},
        {"a file the shader includes, through a link",
         {"-o", "include-link"},
         false,
         3,
         "cannot write include-link: it is the shader's own common.fxh",
         "",
         NULL,
         0},
        {"a read-only file, as a user",
         {"-o", "ro.png"},
         true,
         3,
         "cannot write ro.png: Permission denied",
         "",
         NULL,
         0},
        {"a read-only file, as root: replaced, as cp does",
         {"-o", "ro.png"},
         false,
         root ? 0 : 3,
         root ? "" : "cannot write ro.png: Permission denied",
         root ? "ro.png: png 640x480 0444\n" : "",
         NULL,
         0},
        {"a missing folder: made",
         {"-o", "deep/er/f.png"},
         false,
         0,
         "",
         "deep: folder\ndeep/er: folder\ndeep/er/f.png: png 640x480 0644\n",
         NULL,
         0},
        {"a sequence into missing folders",
         {"-n", "2", "-o", "seq/%d/f.png"},
         false,
         0,
         "",
         "seq: folder\nseq/0: folder\nseq/0/f.png: png 640x480 0644\nseq/1: folder\nseq/1/f.png: png 640x480 0644\n",
         NULL,
         0},
        // Where a rename would change what the file is, it is written in place, as cp writes it.
        {"a hard-linked file: written in place, so both names hold the frame",
         {"-o", "hard.png"},
         false,
         0,
         "",
         "hard-link: png 640x480 0666 links 2\nhard.png: png 640x480 0666 links 2\n",
         NULL,
         0},
        {"a hard-linked file, as a user",
         {"-o", "hard-link"},
         true,
         0,
         "",
         "hard-link: png 640x480 0666 links 2\nhard.png: png 640x480 0666 links 2\n",
         NULL,
         0},
        {"another user's file, as a user: written in place, still its owner's",
         {"-o", "shared.png"},
         true,
         0,
         "",
         "shared.png: png 640x480 0666\n",
         NULL,
         0},
        {"a folder the user cannot write, as a user: written in place",
         {"-o", "locked/f.png"},
         true,
         0,
         "",
         "locked/f.png: png 640x480 0666\n",
         NULL,
         0},
        {"a folder the user cannot write, as root: replaced",
         {"-o", "locked/f.png"},
         false,
         0,
         "",
         "locked/f.png: png 640x480 0666\n",
         NULL,
         0},
        {"several frames to a device, one after another", {"-n", "3", "-o", "/dev/null"}, false, 0, "", "", NULL, 0},
        {"several frames to a FIFO, one stream", {"-n", "3", "-o", "pipe"}, false, 0, "", "", "pipe", 3},
        {"%% in a one-frame name", {"-o", "a%%.png"}, false, 0, "", "a%.png: png 640x480 0644\n", NULL, 0},
        {"%% in a pattern",
         {"-n", "2", "-o", "p%%%d.png"},
         false,
         0,
         "",
         "p%0.png: png 640x480 0644\np%1.png: png 640x480 0644\n",
         NULL,
         0},
    };
    if (root)
        rows.push_back({"another user's file, as root: written in place, still its owner's",
                        {"-o", "theirs.png"},
                        false,
                        0,
                        "",
                        "theirs.png: png 640x480 0640 owner 65534:65534\n",
                        NULL,
                        0});
    umask(022);
    const std::string shader = "#include \"common.fxh\"\n" + test_shader("gradient.fx");
    write_shader(shader);
    ASSERT_TRUE(folder_.write("shader/common.fxh", "// shared\n"));
    ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0) << "the user must reach run/ and shader/";
    const std::string run_dir = folder_.path() + "/run/";
    auto make_run = [&] {
        folder_.remove("run");
        ASSERT_TRUE(folder_.write("run/old.png", "old") && folder_.write("run/real.png", "real") &&
                    folder_.write("run/ro.png", "ro"));
        ASSERT_EQ(chmod(run_dir.c_str(), 0777), 0);
        ASSERT_EQ(chmod((run_dir + "old.png").c_str(), 0640), 0);
        ASSERT_EQ(chmod((run_dir + "ro.png").c_str(), 0444), 0);
        ASSERT_EQ(symlink("real.png", (run_dir + "link.png").c_str()), 0);
        ASSERT_EQ(symlink("../shader/common.fxh", (run_dir + "include-link").c_str()), 0);
        ASSERT_EQ(mkfifo((run_dir + "pipe").c_str(), 0644), 0);
        ASSERT_TRUE(folder_.write("run/hard.png", "hard") && folder_.write("run/shared.png", "shared") &&
                    folder_.write("run/locked/f.png", "locked"));
        ASSERT_EQ(link((run_dir + "hard.png").c_str(), (run_dir + "hard-link").c_str()), 0);
        for (const char *name : {"hard.png", "shared.png", "locked/f.png"})
            ASSERT_EQ(chmod((run_dir + name).c_str(), 0666), 0);
        ASSERT_EQ(chmod((run_dir + "locked").c_str(), 0755), 0);
        if (root) {
            ASSERT_TRUE(folder_.write("run/theirs.png", "theirs"));
            ASSERT_EQ(chown((run_dir + "theirs.png").c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(chmod((run_dir + "theirs.png").c_str(), 0640), 0);
        }
    };
    make_run();
    const std::string before = listing();
    ASSERT_EQ(before, std::string("hard-link: text 'hard' 0666 links 2\nhard.png: text 'hard' 0666 links 2\n"
                                  "include-link: link to ../shader/common.fxh\nlink.png: link to real.png\n"
                                  "locked: folder\nlocked/f.png: text 'locked' 0666\nold.png: text 'old' 0640\n"
                                  "pipe: fifo 0644\nreal.png: text 'real' 0644\nro.png: text 'ro' 0444\n"
                                  "shared.png: text 'shared' 0666\n") +
                          (root ? "theirs.png: text 'theirs' 0640 owner 65534:65534\n" : ""));

    for (const Row &row : rows) {
        make_run();
        std::unique_ptr<FifoReader> reader;
        if (row.stream && strcmp(row.stream, "-") != 0)
            reader.reset(new FifoReader(run_dir + row.stream));
        std::vector<std::string> args = row.args;
        args.push_back("../shader");
        EXPECT_EQ(run(args, row.as_user), row.code) << row.name << "\n" << err_;
        const std::string streamed = reader ? reader->finish() : out_;
        if (*row.said) {
            EXPECT_NE(err_.find(row.said), std::string::npos) << row.name << ": standard error holds\n" << err_;
        } else {
            EXPECT_EQ(err_, "") << row.name;
        }
        if (!row.stream || reader) {
            EXPECT_EQ(out_, "") << row.name;
        }
        if (row.stream) {
            std::vector<std::string> pngs = split_pngs(streamed);
            EXPECT_EQ((int)pngs.size(), row.pngs) << row.name;
            for (const std::string &png : pngs)
                EXPECT_EQ(decode(png).width, 640) << row.name << ": a PNG that does not decode";
        }

        // The listing before, with the row's lines in place of those of the same names.
        std::map<std::string, std::string> want;
        for (const std::string &text : {before, std::string(row.changes)}) {
            size_t start = 0;
            for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
                std::string line = text.substr(start, end - start);
                want[line.substr(0, line.find(": "))] = line;
            }
        }
        std::string expected;
        for (const auto &line : want)
            expected += line.second + "\n";
        EXPECT_EQ(listing(), expected) << row.name;
        struct stat device;
        EXPECT_TRUE(stat("/dev/null", &device) == 0 && S_ISCHR(device.st_mode)) << row.name;
        EXPECT_EQ(read_file(folder_.path() + "/shader/main.fx"), shader) << row.name;
        EXPECT_EQ(read_file(folder_.path() + "/shader/common.fxh"), "// shared\n") << row.name;
    }
}

/* Each standard descriptor closed at start: /dev/null takes its number, so
   nothing of the tool's own takes it; -o - with standard output closed is
   refused before anything is drawn. */
TEST_F(RenderTool, ClosedStandardDescriptors)
{
    struct Row {
        int closed;
        const char *folder;
        std::vector<std::string> args;
        int code;
        const char *said;  // part of standard error; empty: standard error is empty
        std::vector<std::string> files;
        int pngs;  // on standard output
    };
    const Row kRows[] = {
        {1, "../shader", {"-o", "-"}, 3, "cannot write -: standard output is closed", {}, 0},
        {1, "../shader", {"-o", "f.png"}, 0, "", {"f.png"}, 0},
        {1, "../broken", {"-o", "f.png"}, 1, "Error : main.fx(5,", {}, 0},
        {0, "../shader", {"-o", "-"}, 0, "", {}, 1},
        {0, "../shader", {"-n", "2", "-o", "f%d.png"}, 0, "", {"f0.png", "f1.png"}, 0},
        {2, "../shader", {"-o", "-"}, 0, "", {}, 1},
        {2, "../broken", {"-o", "f.png"}, 1, "", {}, 0},
    };
    write_shader(test_shader("gradient.fx"));
    ASSERT_TRUE(folder_.write("broken/main.fx", test_shader("broken.fx")));
    for (const Row &row : kRows) {
        const std::string name = "descriptor " + std::to_string(row.closed) + " closed, " + row.folder + " " +
                                 row.args[0] + " " + row.args.back();
        folder_.remove("run");
        ASSERT_TRUE(folder_.write("run/.made", ""));
        folder_.remove("run/.made");
        closed_ = row.closed;
        std::vector<std::string> args = row.args;
        args.push_back(row.folder);
        EXPECT_EQ(run(args), row.code) << name << "\n" << err_;
        if (*row.said) {
            EXPECT_NE(err_.find(row.said), std::string::npos) << name << ": standard error holds\n" << err_;
        } else {
            EXPECT_EQ(err_, "") << name;
        }
        EXPECT_EQ(files("run"), row.files) << name;
        EXPECT_EQ((int)split_pngs(out_).size(), row.pngs) << name;
        for (const std::string &png : split_pngs(out_))
            EXPECT_EQ(decode(png).width, 640) << name;
    }
}

/* A video driver named for other programs: the tool shows no window, so it draws headless whatever it names. */
TEST_F(RenderTool, DrawsWithoutADisplayWhateverDriverIsNamed)
{
    write_shader(test_shader("gradient.fx"));
    for (const char *driver : {"x11", "wayland", "offscreen", "nonesuch"}) {
        env_ = {std::string("SDL_VIDEODRIVER=") + driver};
        EXPECT_EQ(run({"-s", "64x48", "-o", std::string(driver) + ".png", "../shader"}), 0) << driver << "\n" << err_;
        EXPECT_EQ(err_, "") << driver;
        EXPECT_EQ(image(std::string(driver) + ".png").width, 64) << driver;
    }
}

/* --expect: each case's exit code, what it says and what it leaves. The
   references are the tool's own frames of the time shader at 1 s, some
   changed here: pixels off by one level, a few off by more. */
TEST_F(RenderTool, ExpectComparesEachFrameWithItsReference)
{
    struct Row {
        const char *name;
        std::vector<std::string> args;  // the shader folder follows
        int code;
        const char *out;   // part of standard output; empty: nothing
        const char *said;  // part of standard error; empty: nothing
        std::vector<std::string> files;
    };
    const std::vector<std::string> refs = {"broken.png", "few.png", "off.png", "r1.png", "r2.png", "ref.png"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), refs.begin(), refs.end());
        std::sort(more.begin(), more.end());
        return more;
    };
    const Row kRows[] = {
        {"the same frame", {"--expect", "ref.png"}, 0, "frame 0: max 0, 0.00% of pixels over 1: ok\n", "", refs},
        {"every pixel one level off",
         {"--expect", "off.png"},
         0,
         "frame 0: max 1, 0.00% of pixels over 1: ok",
         "",
         refs},
        {"a few pixels off by more, within the share",
         {"--expect", "few.png"},
         0,
         "frame 0: max 40, 0.01% of pixels over 1: ok",
         "",
         refs},
        {"a few pixels off by more, no share allowed",
         {"--expect", "few.png", "--tolerance", "1:0"},
         4,
         "frame 0: max 40, 0.01% of pixels over 1: differs, see frame-diff.png",
         "1 of 1 frame differs from the reference",
         with({"frame-diff.png"})},
        {"a moved frame, written too",
         {"-t", "2", "-o", "moved.png", "--expect", "ref.png"},
         4,
         "of pixels over 1: differs, see moved-diff.png",
         "1 of 1 frame differs",
         with({"moved-diff.png", "moved.png"})},
        {"a moved frame within a tolerance of 64 levels",
         {"-t", "2", "--expect", "ref.png", "--tolerance", "64"},
         0,
         "frame 0: max 64, 0.00% of pixels over 64: ok",
         "",
         refs},
        {"a sequence from frame 1 against a pattern",
         {"-n", "2", "--first", "1", "-r", "1", "-t", "0", "--expect", "r%d.png"},
         4,
         "frame 1: max 0, 0.00% of pixels over 1: ok\nframe 2: max 64,",
         "1 of 2 frames differ",
         with({"frame0002-diff.png"})},
        {"a reference of another size",
         {"-s", "320x240", "--expect", "ref.png"},
         2,
         "",
         "the reference ref.png: it is 640x480, the frame 320x240",
         refs},
        {"a missing reference",
         {"--expect", "none.png"},
         2,
         "",
         "the reference none.png: No such file or directory",
         refs},
        {"a broken reference", {"--expect", "broken.png"}, 2, "", "the reference broken.png: not a PNG", refs},
        {"a tolerance that is no tolerance",
         {"--expect", "ref.png", "--tolerance", "1:2"},
         2,
         "",
         "--tolerance needs LEVELS[:FRACTION]",
         refs},
        {"several frames against one file",
         {"-n", "2", "--expect", "ref.png"},
         2,
         "",
         "with several frames --expect needs one integer field",
         refs},
    };
    write_shader(kTimeShader);
    ASSERT_EQ(run({"-o", "ref.png", "../shader"}), 0) << err_;
    Image ref = image("ref.png");
    ASSERT_EQ(ref.width, 640);
    Image off = ref, few = ref;
    for (unsigned char &channel : off.rgb)
        channel = channel < 255 ? channel + 1 : channel - 1;
    for (int pixel = 0; pixel < 30; pixel++)
        few.rgb[(size_t)pixel * 9001 % few.rgb.size()] ^= 40;
    const std::string run_dir = folder_.path() + "/run/";
    ASSERT_TRUE(stbi_write_png((run_dir + "off.png").c_str(), 640, 480, 3, off.rgb.data(), 640 * 3));
    ASSERT_TRUE(stbi_write_png((run_dir + "few.png").c_str(), 640, 480, 3, few.rgb.data(), 640 * 3));
    ASSERT_TRUE(folder_.write("run/broken.png", "\x89PNG but no more"));
    // Frames 1 and 2 of a sequence at 0 s and one frame a second: 1 is at 1 s, 2 is not.
    for (const char *name : {"r1.png", "r2.png"})
        ASSERT_TRUE(folder_.write("run/" + std::string(name), read_file(run_dir + "ref.png")));

    for (const Row &row : kRows) {
        for (const std::string &name : files("run"))
            if (std::find(refs.begin(), refs.end(), name) == refs.end())
                folder_.remove("run/" + name);
        std::vector<std::string> args = row.args;
        args.push_back("../shader");
        EXPECT_EQ(run(args), row.code) << row.name << "\n" << out_ << err_;
        EXPECT_NE(out_.find(row.out), std::string::npos) << row.name << ": standard output holds\n" << out_;
        if (!*row.out) {
            EXPECT_EQ(out_, "") << row.name;
        }
        if (*row.said) {
            EXPECT_NE(err_.find(row.said), std::string::npos) << row.name << ": standard error holds\n" << err_;
        } else {
            EXPECT_EQ(err_, "") << row.name;
        }
        EXPECT_EQ(files("run"), row.files) << row.name;
    }
    // The difference picture: the frame with the pixels off marked, beside the difference amplified.
    ASSERT_EQ(run({"-t", "2", "-s", "64x48", "--expect", "small.png", "../shader"}), 2);
    ASSERT_EQ(run({"-s", "64x48", "-o", "small.png", "../shader"}), 0);
    ASSERT_EQ(run({"-t", "2", "-s", "64x48", "--expect", "small.png", "../shader"}), 4) << err_;
    Image picture = image("frame-diff.png");
    ASSERT_EQ(picture.width, 128);
    ASSERT_EQ(picture.height, 48);
    EXPECT_EQ(std::vector<int>(picture.at(10, 10), picture.at(10, 10) + 3), (std::vector<int>{255, 0, 255}));
    EXPECT_EQ(std::vector<int>(picture.at(74, 10), picture.at(74, 10) + 3), (std::vector<int>{255, 255, 0}))
        << "64 levels off in red and green, amplified";
}

/* References by other encoders: stb_image_write's with each of the five row
   filters on every row, as RGB and as RGBA, which the tool decodes itself;
   ImageMagick's in palette, 16-bit and interlaced form, which go to
   stb_image. Each holds the frame exactly. A reference of the tool's own kind
   that is corrupt is refused with the reason. The example at 15x11: rows of
   an odd length, pixels that no filter predicts, and few enough colours for
   a palette. */
TEST_F(RenderTool, ExpectReadsReferencesOfEveryKindAndRefusesCorruptOnes)
{
    write_shader(read_file(EXAMPLE_SHADER));
    ASSERT_EQ(run({"-s", "15x11", "-o", "ref.png", "../shader"}), 0) << err_;
    const Image ref = image("ref.png");
    ASSERT_EQ(ref.width, 15);
    const std::string run_dir = folder_.path() + "/run/";
    std::vector<unsigned char> rgba;
    for (size_t pixel = 0; pixel < ref.rgb.size() / 3; pixel++) {
        rgba.insert(rgba.end(), ref.rgb.begin() + pixel * 3, ref.rgb.begin() + pixel * 3 + 3);
        rgba.push_back((unsigned char)(pixel * 23));
    }
    struct Kind {
        std::string name;
        int depth, colour, interlace;  // as its header says
    };
    std::vector<Kind> kinds;
    for (int filter = 0; filter < 5; filter++) {
        stbi_write_force_png_filter = filter;
        const std::string number = std::to_string(filter);
        ASSERT_TRUE(stbi_write_png((run_dir + "rgb" + number + ".png").c_str(), 15, 11, 3, ref.rgb.data(), 15 * 3));
        ASSERT_TRUE(stbi_write_png((run_dir + "rgba" + number + ".png").c_str(), 15, 11, 4, rgba.data(), 15 * 4));
        kinds.push_back({"rgb" + number + ".png", 8, 2, 0});
        kinds.push_back({"rgba" + number + ".png", 8, 6, 0});
    }
    stbi_write_force_png_filter = -1;
    for (const char *made : {"PNG8:palette.png", "PNG48:16-bit.png", "-interlace PNG PNG24:interlaced.png"})
        ASSERT_EQ(system(("cd '" + run_dir + "' && convert ref.png " + made).c_str()), 0) << "ImageMagick: " << made;
    kinds.push_back({"palette.png", 8, 3, 0});
    kinds.push_back({"16-bit.png", 16, 2, 0});
    kinds.push_back({"interlaced.png", 8, 2, 1});
    for (const Kind &kind : kinds) {
        const std::string png = read_file(run_dir + kind.name);
        ASSERT_GT(png.size(), 29u) << kind.name;
        EXPECT_EQ(std::vector<int>({png[24], png[25], png[28]}),
                  std::vector<int>({kind.depth, kind.colour, kind.interlace}))
            << kind.name << ": depth, colour type and interlace";
        EXPECT_EQ(run({"-s", "15x11", "--expect", kind.name, "../shader"}), 0) << kind.name << "\n" << err_;
        EXPECT_EQ(out_, "frame 0: max 0, 0.00% of pixels over 1: ok\n") << kind.name;
    }

    // The tool's own reference with a byte of its image data changed, and cut short in it.
    std::string png = read_file(run_dir + "ref.png");
    const size_t data = png.find("IDAT") + 4;
    ASSERT_NE(data, std::string::npos + 4);
    std::string changed = png, cut = png.substr(0, data + 10);
    changed[data + 5] ^= 1;
    ASSERT_TRUE(folder_.write("run/changed.png", changed) && folder_.write("run/cut.png", cut));
    const std::pair<const char *, const char *> kCorrupt[] = {
        {"changed.png", "the reference changed.png: not a PNG that can be read (the CRC of its IDAT chunk is wrong)"},
        {"cut.png", "the reference cut.png: not a PNG that can be read (its IDAT chunk runs past the end of the file)"},
    };
    for (const auto &corrupt : kCorrupt) {
        EXPECT_EQ(run({"-s", "15x11", "--expect", corrupt.first, "../shader"}), 2) << corrupt.first;
        EXPECT_NE(err_.find(corrupt.second), std::string::npos) << err_;
        EXPECT_EQ(out_, "") << corrupt.first;
    }
}

}  // namespace
