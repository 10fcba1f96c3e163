/* pixelview-render as a user runs it, with no display at all (DISPLAY and
   SDL_VIDEODRIVER unset): the pixels of its PNG files against what the
   shaders compute, the frame times of a sequence and its numbered files, and
   each error exit with its code, its message and no file left behind. */
#include "point_figure.h"
#include "scratch_folder.h"
#include "viewer_fixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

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

    /* Runs the tool in run/ with `args`; its exit code. */
    int run(std::vector<std::string> args)
    {
        std::vector<char *> argv = {(char *)RENDER_TOOL};
        for (std::string &arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(NULL);
        std::vector<char *> env;
        for (char **entry = environ; *entry; entry++)
            if (strncmp(*entry, "DISPLAY=", 8) != 0 && strncmp(*entry, "SDL_VIDEODRIVER=", 16) != 0 &&
                strncmp(*entry, "WAYLAND_DISPLAY=", 16) != 0)
                env.push_back(*entry);
        env.push_back(NULL);
        const std::string run_dir = folder_.path() + "/run", out = folder_.path() + "/logs/out",
                          err = folder_.path() + "/logs/err";
        pid_t child = fork();
        if (child == 0) {
            int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 || chdir(run_dir.c_str()) != 0)
                _exit(127);
            execve(RENDER_TOOL, argv.data(), env.data());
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

    Image image(const std::string &name)
    {
        Image decoded;
        std::string path = folder_.path() + "/run/" + name;
        unsigned char *pixels = stbi_load(path.c_str(), &decoded.width, &decoded.height, &decoded.channels, 3);
        if (pixels) {
            decoded.rgb.assign(pixels, pixels + (size_t)decoded.width * decoded.height * 3);
            stbi_image_free(pixels);
        }
        return decoded;
    }

    ScratchFolder folder_;
    std::string out_, err_;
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
        {"several frames without a field", {"-n", "2", "-o", "shot.png", "../shader"}, 2, "usage: pixelview-render"},
        {"several frames with a field that is no integer",
         {"-n", "2", "-o", "shot%s.png", "../shader"},
         2,
         "usage: pixelview-render"},
        {"an unknown option", {"--frame-rate", "30", "../shader"}, 2, "usage: pixelview-render"},
        {"an option without its value", {"../shader", "-o"}, 2, "usage: pixelview-render"},
        {"two folders", {"../shader", "../broken"}, 2, "usage: pixelview-render"},
        {"an output folder that does not exist",
         {"-o", "missing/shot.png", "../shader"},
         3,
         "missing/shot.png: No such file or directory"},
        {"a sequence into a folder that does not exist",
         {"-n", "3", "-o", "missing/%d.png", "../shader"},
         3,
         "missing/0.png: No such file or directory"},
        {"an output that is a folder", {"-o", "taken", "../shader"}, 3, "taken"},
    };
    write_shader(test_shader("gradient.fx"));
    ASSERT_TRUE(folder_.write("broken/main.fx", test_shader("broken.fx")));
    ASSERT_TRUE(folder_.write("run/taken/.made", ""));
    folder_.remove("run/taken/.made");
    for (const Row &row : kRows) {
        EXPECT_EQ(run(row.args), row.code) << row.name << "\n" << err_;
        EXPECT_NE(err_.find(row.said), std::string::npos) << row.name << ": standard error holds\n" << err_;
        if (row.code == 2) {
            EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << row.name << ": one line\n" << err_;
        }
        EXPECT_EQ(out_, "") << row.name;
        EXPECT_EQ(files("run"), std::vector<std::string>{"taken"}) << row.name << ": a file left behind";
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

}  // namespace
