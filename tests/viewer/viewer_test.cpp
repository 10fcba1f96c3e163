// The viewer's functions against the layer: the window procedure, start-up and
// shutdown, loading with injected failures, and the frame's time and reloads.
#include "viewer_fixture.h"

#include <layer_test.h>

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

int count_lines(const std::string &text, const std::string &line)
{
    int count = 0;
    for (const std::string &each : lines_of(text))
        count += each == line;
    return count;
}

// Messages the test window received, in order.
std::vector<UINT> g_received;

LRESULT CALLBACK recording_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_received.push_back(message);
    return window_proc(window, message, wParam, lParam);
}

// The viewer's functions on a device of their own, behind a window that records its messages.
class Viewer : public ViewerFixture {
protected:
    WNDPROC window_procedure() override { return recording_proc; }

    // The slots a load fills, in their order, as a string of 0 and 1.
    static std::string slots()
    {
        const void *held[] = {g_ps_main,    g_ps_main_f,     g_back_buffer,  g_rt_texture,
                              g_rt_surface, g_point_texture, g_point_surface};
        std::string mask;
        for (const void *slot : held)
            mask += slot ? '1' : '0';
        return mask;
    }
};

// Start-up, the loop and shutdown run as main runs them, on a window and device of their own.
class ViewerRun : public ViewerFixture {
protected:
    bool starts_viewer() override { return false; }
};

TEST_F(Viewer, WindowProcedureAnswersAsTheShellNeeds)
{
    drain_messages();
    struct Row {
        const char *name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool quits;
        bool refused;          // answered 0 without default processing
        LPARAM passed_lParam;  // what reaches DefWindowProcA when not refused
    };
    static const Row rows[] = {
        {"close", WM_CLOSE, 0, 0, true, true, 0},
        {"destroy", WM_DESTROY, 0, 0, true, true, 0},
        {"escape", WM_KEYDOWN, VK_ESCAPE, 0x10001, true, false, 0x10001},
        {"other key", WM_KEYDOWN, 'A', 0x1E0001, false, false, 0x1E0001},
        {"f5 key", WM_KEYDOWN, VK_F5, 0x3F0001, false, false, 0x3F0001},
        {"screen saver", WM_SYSCOMMAND, SC_SCREENSAVE, 0, false, true, 0},
        {"monitor power", WM_SYSCOMMAND, SC_MONITORPOWER, 2, false, true, 0},
        {"screen saver, low bits set", WM_SYSCOMMAND, SC_SCREENSAVE | 0x3, 0, false, true, 0},
        {"monitor power, low bits set", WM_SYSCOMMAND, SC_MONITORPOWER | 0x2, 2, false, true, 0},
        {"input method, all its windows asked", WM_IME_SETCONTEXT, 1, (LPARAM)0xFFFFFFFF, false, false, 0x3FFFFFF0},
        {"input method, no windows asked", WM_IME_SETCONTEXT, 1, 0x12345670, false, false, 0x12345670},
    };
    for (const Row &row : rows) {
        g_received.clear();
        int defaults_before = layer_call_count(LayerCall::DefWindowProcA);
        LRESULT result = window_proc(g_window, row.message, row.wParam, row.lParam);
        EXPECT_EQ(result, 0) << row.name;
        EXPECT_EQ(drain_messages(), row.quits) << row.name;
        EXPECT_EQ(layer_call_count(LayerCall::DefWindowProcA) - defaults_before, row.refused ? 0 : 1) << row.name;
        if (!row.refused) {
            MSG passed;
            layer_last_default_message(&passed);
            EXPECT_EQ(passed.message, row.message) << row.name;
            EXPECT_EQ(passed.wParam, row.wParam) << row.name;
            EXPECT_EQ(passed.lParam, row.passed_lParam) << row.name;
        }
        // Closing asks the loop to stop; the window itself is never destroyed by the viewer.
        for (UINT message : g_received)
            EXPECT_NE(message, (UINT)WM_DESTROY) << row.name;
    }
}

TEST_F(ViewerRun, StartUpFailuresEndWithALineAndReleaseEverything)
{
    struct Row {
        const char *name;
        LayerCall fault;
        const char *debug_output;  // the whole of standard error: the layer's reason, then the viewer's line
    };
    static const Row rows[] = {
        {"RegisterClassExA", LayerCall::RegisterClassExA, ""},
        {"CreateWindowExA", LayerCall::CreateWindowExA,
         "win32: CreateWindowExA: a failure injected by a test\nERROR : Can't Create Window\n"},
        {"Direct3DCreate9", LayerCall::Direct3DCreate9, "ERROR : Direct3DCreate9\n"},
        {"CreateDevice", LayerCall::CreateDevice,
         "d3d9: CreateDevice: a failure injected by a test\nERROR : CreateDevice\n"},
    };
    for (const Row &row : rows) {
        layer_reset();
        layer_fail_next(row.fault);
        testing::internal::CaptureStderr();
        // main answers a refused start-up with shut_down and exit code 1.
        std::string out = printed([&] {
            EXPECT_FALSE(start_viewer()) << row.name;
            shut_down();
        });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.debug_output) << row.name;
        EXPECT_EQ(out, "") << row.name << ": no frame, no load";
        EXPECT_EQ(g_device, nullptr) << row.name;
        EXPECT_EQ(g_d3d, nullptr) << row.name;
        EXPECT_EQ(layer_live_objects(), live_at_start_) << row.name;
        g_window = NULL;
    }
}

TEST_F(ViewerRun, PassThatMeetsQuitDrawsOneFrameAndShutsDown)
{
    // No main.fx: every frame prints one "Error : Pshader", which counts the frames.
    PostQuitMessage(0);
    std::string out = printed([] {
        ASSERT_TRUE(start_viewer());
        load_shaders();
        run_loop();
        shut_down();
    });
    EXPECT_EQ(count_lines(out, "Error : Pshader"), 1) << out;
    EXPECT_EQ(g_device, nullptr);
    EXPECT_EQ(g_d3d, nullptr);
    EXPECT_EQ(layer_live_objects(), live_at_start_);
    g_window = NULL;
}

TEST_F(Viewer, LoadFillsTheSlotsItReachesAndPrintsWhatHappened)
{
    struct Row {
        const char *name;
        const char *file;  // a shader of tests/viewer/shaders, or NULL for no main.fx
        LayerCall faults[2];
        int fault_count;
        const char *slots;    // ps_main, ps_main_f, back buffer, rt texture, rt surface, point texture, point surface
        const char *printed;  // a regular expression for the whole output; the compiler's
                              // message ends in a line break of its own, hence "\n+"
    };
    static const Row rows[] = {
        {"good file", "gradient.fx", {}, 0, "1111111", "Load Shader\\.\n"},
        {"missing file", NULL, {}, 0, "0000000", "Error : [^\n]*main\\.fx[^\n]*\n+"},
        {"syntax error in ps_main", "broken.fx", {}, 0, "0000000", "Error : [^\n]*main\\.fx\\(5[^\n]*\n+"},
        {"no ps_main_f", "no_second_entry.fx", {}, 0, "1000000", "Error : [^\n]*ps_main_f[^\n]*\n+"},
        {"compile fails", "gradient.fx", {LayerCall::D3DXCompileShaderFromFileA}, 1, "0000000", "Error : [^\n]+\n+"},
        {"first shader refused", "gradient.fx", {LayerCall::CreatePixelShader}, 1, "0000000", "Error : [^\n]*\n+"},
        {"shader refused, no message buffer",
         "gradient.fx",
         {LayerCall::CreatePixelShader, LayerCall::CompileWithoutMessages},
         2,
         "0000000",
         "Error : CreatePixelShader failed for ps_main in main\\.fx, with no compiler message\n"},
        {"no back buffer", "gradient.fx", {LayerCall::GetBackBuffer}, 1, "1101111", "Load Shader\\.\n"},
        {"no render target", "gradient.fx", {LayerCall::CreateTexture}, 1, "1110011", "Load Shader\\.\n"},
        {"no surface level", "gradient.fx", {LayerCall::GetSurfaceLevel}, 1, "1111011", "Load Shader\\.\n"},
    };
    for (const Row &row : rows) {
        // Twice over: a compiler buffer or object left behind by a load shows as growth.
        int live_after_first = 0;
        for (int run = 0; run < 2; run++) {
            if (row.file)
                write_main_fx(test_shader(row.file));
            else
                remove_main_fx();
            for (int i = 0; i < row.fault_count; i++)
                layer_fail_next(row.faults[i]);
            std::string out = printed([] { load_shaders(); });
            EXPECT_TRUE(std::regex_match(out, std::regex(row.printed))) << row.name << " printed: " << out;
            EXPECT_EQ(slots(), row.slots) << row.name;
            printed([] { render_frame(); });  // a frame copes with whatever the load left
            if (run == 0)
                live_after_first = layer_live_objects();
            else
                EXPECT_EQ(layer_live_objects(), live_after_first) << row.name << ": a buffer or object leaked";
        }
    }
}

TEST_F(Viewer, TwoLoadsInARowLeaveOneSetOfObjects)
{
    write_main_fx(test_shader("gradient.fx"));
    std::string out = printed([] { load_shaders(); });
    int live_after_one = layer_live_objects();
    out += printed([] { load_shaders(); });
    EXPECT_EQ(layer_live_objects(), live_after_one);
    EXPECT_EQ(count_lines(out, "Load Shader."), 2);
    EXPECT_EQ(slots(), "1111111");
}

TEST_F(Viewer, ShadersSeeTheElapsedTimeOfEarlierFrames)
{
    write_main_fx(test_shader("time.fx"));
    printed([] { load_shaders(); });
    float seen_by_frame = 0.0f;
    for (int frame = 0; frame < 4; frame++) {
        seen_by_frame = g_ps_constants[0];
        layer_hold_tick(250 * (frame + 1));
        render_frame();
    }
    // Pass 1 wrote c0 as it stood at the start of the last frame.
    LayerImage image;
    ASSERT_TRUE(layer_read_surface(g_rt_surface, &image));
    ASSERT_EQ(image.width, k_width);
    EXPECT_EQ(image.rgba[0], seen_by_frame);
    EXPECT_EQ(seen_by_frame, 0.5f);
    EXPECT_EQ(g_ps_constants[0], 0.75f) << "three steps of 250 ms after the first frame";
    for (int i = 1; i < 4 * k_constant_vectors; i++)
        ASSERT_EQ(g_ps_constants[i], 0.0f) << "constant " << i;
}

TEST_F(Viewer, TickWrapGivesTheShortDifference)
{
    write_main_fx(test_shader("gradient.fx"));
    printed([] { load_shaders(); });
    // 10 ms before the wrap, then 30 ms later: past it.
    layer_hold_tick(0xFFFFFFF6u);
    render_frame();
    layer_hold_tick(0xFFFFFFF6u + 30);
    render_frame();
    EXPECT_EQ(g_ps_constants[0], 0.030f);
}

TEST_F(Viewer, FailedBeginSceneLosesTheFrameButPresents)
{
    write_main_fx(test_shader("gradient.fx"));
    printed([] { load_shaders(); });
    layer_hold_tick(1000);
    render_frame();
    int presents = layer_call_count(LayerCall::Present);
    layer_hold_tick(1500);
    layer_fail_next(LayerCall::BeginScene);
    render_frame();
    EXPECT_EQ(g_ps_constants[0], 0.0f) << "the failed frame's time is lost";
    EXPECT_EQ(layer_call_count(LayerCall::Present) - presents, 1);
    layer_hold_tick(1600);
    render_frame();
    EXPECT_EQ(g_ps_constants[0], 0.1f) << "the next frame counts again";
}

TEST_F(Viewer, ClockResetSetsTheTimeOfTheNextFrame)
{
    write_main_fx(test_shader("time.fx"));
    printed([] { load_shaders(); });
    layer_hold_tick(100);
    render_frame();
    layer_hold_tick(5000);
    reset_frame_clock(2.5f);
    render_frame();
    LayerImage image;
    ASSERT_TRUE(layer_read_surface(g_rt_surface, &image));
    EXPECT_EQ(image.rgba[0], 2.5f) << "the frame draws at the time it was given";
    EXPECT_EQ(g_ps_constants[0], 2.5f) << "and measures nothing before its own tick";
    layer_hold_tick(5020);
    render_frame();
    EXPECT_EQ(g_ps_constants[0], 2.5f + 0.020f);
}

TEST_F(Viewer, MissingFirstShaderPrintsPshaderEveryFrameOnly)
{
    struct Row {
        const char *name;
        const char *file;
        int pshader_lines;  // over three frames
    };
    static const Row rows[] = {
        {"missing file", NULL, 3},
        {"broken ps_main", "broken.fx", 3},
        {"only ps_main_f missing", "no_second_entry.fx", 0},
        {"good file", "gradient.fx", 0},
    };
    for (const Row &row : rows) {
        if (row.file)
            write_main_fx(test_shader(row.file));
        else
            remove_main_fx();
        printed([] { load_shaders(); });
        int uploads = layer_call_count(LayerCall::SetPixelShaderConstantF);
        std::string out = printed([] {
            for (int frame = 0; frame < 3; frame++)
                render_frame();
        });
        EXPECT_EQ(count_lines(out, "Error : Pshader"), row.pshader_lines) << row.name;
        EXPECT_EQ((int)lines_of(out).size(), row.pshader_lines) << row.name << ": " << out;
        // Without "ps_main" the constants are not uploaded.
        EXPECT_EQ(layer_call_count(LayerCall::SetPixelShaderConstantF) - uploads, row.pshader_lines ? 0 : 3)
            << row.name;
    }
}

TEST_F(Viewer, F5ReloadsEveryFrameItIsReportedAndKeepsTheTime)
{
    write_main_fx(test_shader("gradient.fx"));
    printed([] { load_shaders(); });
    layer_set_tick_offset(100);
    render_frame();
    layer_set_tick_offset(200);
    render_frame();
    float elapsed = g_ps_constants[0];
    ASSERT_GT(elapsed, 0.0f);

    // Held down: a reload in every frame, the same file each time.
    layer_key_event(VK_F5, true);
    std::string out = printed([] {
        for (int frame = 0; frame < 3; frame++)
            render_frame();
    });
    EXPECT_EQ(count_lines(out, "Load Shader."), 3);
    EXPECT_GE(g_ps_constants[0], elapsed) << "a reload keeps the elapsed time";
    EXPECT_EQ(slots(), "1111111");

    // Released: one frame may still report the press, then no more reloads.
    layer_key_event(VK_F5, false);
    printed([] { render_frame(); });
    out = printed([] {
        for (int frame = 0; frame < 3; frame++)
            render_frame();
    });
    EXPECT_EQ(count_lines(out, "Load Shader."), 0);

    // A press and release between two frames still reloads once.
    layer_key_event(VK_F5, true);
    layer_key_event(VK_F5, false);
    out = printed([] {
        render_frame();
        render_frame();
    });
    EXPECT_EQ(count_lines(out, "Load Shader."), 1);
}

TEST_F(Viewer, BrokenReloadDropsThePreviousShaders)
{
    write_main_fx(test_shader("solid.fx"));
    printed([] { load_shaders(); });
    write_main_fx(test_shader("broken.fx"));
    std::string out = printed([] { load_shaders(); });
    EXPECT_EQ(slots(), "0000000") << "nothing falls back to the old shaders";
    EXPECT_EQ(count_lines(out, "Load Shader."), 0) << out;
    EXPECT_EQ(out.rfind("Error : ", 0), 0u) << out;
    write_main_fx(test_shader("solid.fx"));
    out = printed([] { load_shaders(); });
    EXPECT_EQ(out, "Load Shader.\n");
    render_frame();
    LayerImage image;
    ASSERT_TRUE(layer_read_surface(g_back_buffer, &image));
    EXPECT_NEAR(image.rgba[0] * 255.0f, 51.0f, 0.5f);
    EXPECT_NEAR(image.rgba[1] * 255.0f, 102.0f, 0.5f);
    EXPECT_NEAR(image.rgba[2] * 255.0f, 153.0f, 0.5f);
}

/* The compiler may compile "ps_main_f" while "ps_main" is being created and
   answer from that result: every reload must still show the files as they
   stand, includes too, and print an error in the load that meets it. Each
   row changes what it names, then loads. */
TEST_F(Viewer, ReloadsShowTheFilesAsTheyStandIncludesToo)
{
    const std::string first = "#define COLOUR float4(0.2, 0.4, 0.6, 1.0)\n";
    const std::string second = "#define COLOUR float4(0.6, 0.4, 0.2, 1.0)\n";
    write_main_fx("#include \"parts/colour.h\"\n"
                  "float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0.0, 1.0); }\n"
                  "float4 ps_main_f(float2 uv : TEXCOORD0) : COLOR { return COLOUR; }\n");
    struct Row {
        const char *name;
        const char *colour_h;  // NULL: removed
        const char *printed;   // the start of what the load prints
        const char *colour;    // of the frame after it; NULL when ps_main_f is missing
    } const rows[] = {
        {"first load", first.c_str(), "Load Shader.", "51 102 153"},
        {"the same files again", first.c_str(), "Load Shader.", "51 102 153"},
        {"only the include edited", second.c_str(), "Load Shader.", "153 102 51"},
        {"the earlier include put back", first.c_str(), "Load Shader.", "51 102 153"},
        {"the include breaking ps_main_f", "#define COLOUR no_such_colour\n", "Error : main.fx(3,", NULL},
        {"the include mended", second.c_str(), "Load Shader.", "153 102 51"},
        {"the include broken", "float4 x = no_such_colour;\n", "Error : parts/colour.h(1,", NULL},
        {"the include mended", first.c_str(), "Load Shader.", "51 102 153"},
        {"the include gone", NULL, "Error : main.fx(1,", NULL},
        {"the include back", second.c_str(), "Load Shader.", "153 102 51"},
    };
    for (const Row &row : rows) {
        if (row.colour_h)
            folder_.write("parts/colour.h", row.colour_h);
        else
            folder_.remove("parts/colour.h");
        std::string out = printed([] { load_shaders(); });
        EXPECT_EQ(out.rfind(row.printed, 0), 0u) << row.name << ": " << out;
        EXPECT_EQ(count_lines(out, out.substr(0, out.find('\n'))), 1) << row.name << ": one line: " << out;
        if (row.colour)
            EXPECT_EQ(drawn_colour(), row.colour) << row.name;
        else
            EXPECT_EQ(g_ps_main_f, nullptr) << row.name;
    }
}

}  // namespace
