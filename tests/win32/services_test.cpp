// The window-class table, the keyboard state, the tick counter, debugger
// output and the stock handles, headless.
#include <layer_test.h>
#include <mmsystem.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace {

// The first condition skips the check where pointers are not 8 bytes. With 8-byte pointers the
// fields add up to 80: two 4-byte fields, the procedure pointer, two more 4-byte fields and seven
// pointers.
static_assert(sizeof(void *) != 8 || sizeof(WNDCLASSEXA) == 80, "WNDCLASSEXA has the platform's layout");
static_assert(sizeof(void *) != 8 || sizeof(MSG) == 48, "MSG has the platform's layout");
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(SHORT) == 2, "sizes as on the platform");
// ISC_SHOWUIALL is 0xC000000F, so its complement is 0x3FFFFFF0, and the mask 0x7FFFFFFF takes
// nothing more away from that.
static_assert((0x7FFFFFFF & ~ISC_SHOWUIALL) == 0x3FFFFFF0, "the viewer's mask of WM_IME_SETCONTEXT");

LRESULT CALLBACK some_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// A row edits a class that is otherwise valid. The lambdas capture nothing, so they convert to
// plain function pointers.
struct ClassCase {
    const char *name;
    void (*change)(WNDCLASSEXA *wc);
    bool accepted;
};

// Registers no class of its own, unlike RecordingWindow, so a test here starts with an empty class
// table and can register "test" itself.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { layer_reset(); }
    void TearDown() override { layer_reset(); }
};

TEST_F(ServicesTest, RegisterClassExRefusesWhatThePlatformRefuses)
{
    // The rows share one class table and depend on their order. "test" is refused the second time
    // because the first row registered it, and "third" succeeds in the last row only if the
    // injected failure left no entry behind.
    static const ClassCase rows[] = {
        {"a valid class", [](WNDCLASSEXA *) {}, true},
        {"the 32-bit cbSize", [](WNDCLASSEXA *wc) { wc->cbSize = 48; }, false},
        {"cbSize zero", [](WNDCLASSEXA *wc) { wc->cbSize = 0; }, false},
        {"no window procedure", [](WNDCLASSEXA *wc) { wc->lpfnWndProc = nullptr; }, false},
        {"no class name", [](WNDCLASSEXA *wc) { wc->lpszClassName = nullptr; }, false},
        {"a second class of the same name", [](WNDCLASSEXA *) {}, false},
        {"the same name in other case", [](WNDCLASSEXA *wc) { wc->lpszClassName = "TEST"; }, false},
        {"another name", [](WNDCLASSEXA *wc) { wc->lpszClassName = "other"; }, true},
        {"an injected failure",
         [](WNDCLASSEXA *wc) {
             wc->lpszClassName = "third";
             // The failure is armed just before the call it is meant for, because the loop
             // registers the class right after change() returns.
             layer_fail_next(LayerCall::RegisterClassExA);
         },
         false},
        {"the same after the injected failure", [](WNDCLASSEXA *wc) { wc->lpszClassName = "third"; }, true},
    };
    // Keeps the atom of the first accepted class, for comparison with later atoms and for creating
    // a window by atom at the end.
    ATOM first = 0;
    int calls = 0;
    for (const ClassCase &row : rows) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_CLASSDC;
        wc.lpfnWndProc = some_proc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "test";
        row.change(&wc);
        ATOM atom = RegisterClassExA(&wc);
        calls++;
        EXPECT_EQ(atom != 0, row.accepted) << row.name;
        if (atom && first) {
            EXPECT_NE(atom, first) << row.name << ": each class its own atom";
        } else if (atom) {
            first = atom;
        }
    }
    EXPECT_EQ(RegisterClassExA(nullptr), 0);
    // Refused calls count as well: ten rows and the null call make eleven.
    EXPECT_EQ(layer_call_count(LayerCall::RegisterClassExA), calls + 1);
    // A class is found by its atom as well as by its name.
    EXPECT_NE(CreateWindowExA(0, MAKEINTATOM(first), "test", WS_POPUP, 0, 0, 64, 64, NULL, NULL, NULL, NULL), nullptr);
}

TEST_F(ServicesTest, RegisterClassExNeedsNoDisplay)
{
    // Registration is bookkeeping only: it works before anything opened video.
    WNDCLASSEXA wc = {sizeof wc, 0, some_proc, 0, 0, NULL, NULL, NULL, NULL, NULL, "early", NULL};
    EXPECT_NE(RegisterClassExA(&wc), 0);
}

enum KeyOp { PRESS, RELEASE, QUERY };

// PRESS and RELEASE feed the keyboard state through layer_key_event, and QUERY compares what
// GetAsyncKeyState returns.
struct KeyStep {
    KeyOp op;
    int vk;
    SHORT expected;  // QUERY only
};

struct KeyCase {
    const char *name;
    std::vector<KeyStep> steps;
};

TEST_F(ServicesTest, AsyncKeyStateBits)
{
    // The top bit says the key is down now, and the lowest bit says it was pressed since the last
    // query. The casts are needed because 0x8000 is 32768 as an int and does not fit a SHORT.
    const SHORT down = (SHORT)0x8000;
    const SHORT down_pressed = (SHORT)0x8001;
    // A query uses up the pressed bit but not the down bit. After a press and a release the first
    // query gives 1, although the key is already up, and the second gives 0.
    static const KeyCase rows[] = {
        {"untouched", {{QUERY, VK_F5, 0}}},
        {"held: pressed reported once", {{PRESS, VK_F5, 0}, {QUERY, VK_F5, down_pressed}, {QUERY, VK_F5, down}}},
        {"press and release between queries",
         {{PRESS, VK_F5, 0}, {RELEASE, VK_F5, 0}, {QUERY, VK_F5, 1}, {QUERY, VK_F5, 0}}},
        {"released after a query",
         {{PRESS, VK_ESCAPE, 0}, {QUERY, VK_ESCAPE, down_pressed}, {RELEASE, VK_ESCAPE, 0}, {QUERY, VK_ESCAPE, 0}}},
        {"keys apart", {{PRESS, VK_ESCAPE, 0}, {QUERY, VK_F5, 0}, {QUERY, VK_ESCAPE, down_pressed}}},
        {"two presses, one report",
         {{PRESS, 'A', 0}, {RELEASE, 'A', 0}, {PRESS, 'A', 0}, {QUERY, 'A', down_pressed}, {QUERY, 'A', down}}},
        {"out of range", {{QUERY, 0, 0}, {QUERY, 256, 0}, {QUERY, -1, 0}}},
    };
    for (const KeyCase &row : rows) {
        // Without the reset a pressed bit that one row never queried would show up in the next.
        layer_reset();
        int index = 0;
        for (const KeyStep &step : row.steps) {
            index++;
            if (step.op == QUERY)
                EXPECT_EQ(GetAsyncKeyState(step.vk), step.expected) << row.name << ", step " << index;
            else
                layer_key_event(step.vk, step.op == PRESS);
        }
    }
    layer_key_event(VK_F5, true);
    layer_reset();
    EXPECT_EQ(GetAsyncKeyState(VK_F5), 0) << "reset forgets the key state";
}

TEST_F(ServicesTest, TickCounterRunsOnAcrossTheWrap)
{
    DWORD raw = timeGetTime();
    // Unsigned arithmetic puts the counter 16 ms before its wrap. With raw at 1000 the offset is
    // 0xFFFFFC08, and the two add up to 0xFFFFFFF0.
    layer_set_tick_offset(0xFFFFFFF0u - raw);
    DWORD before = timeGetTime();
    EXPECT_GE(before, 0xFFFFFFF0u);
    // The pause of 40 ms is longer than the 16 ms left, so the second reading falls behind the
    // wrap.
    timespec pause = {0, 40 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    DWORD after = timeGetTime();
    EXPECT_LT(after, 0x1000u) << "wrapped past zero";
    // Unsigned subtraction undoes the wrap: a reading of 24 minus 0xFFFFFFF0 is 40.
    EXPECT_GE(after - before, 40u) << "the difference stays right across the wrap";
    EXPECT_LT(after - before, 5000u);
    layer_reset();
    // raw was read without an offset, so a small difference now means that the offset is gone.
    EXPECT_LT(timeGetTime() - raw, 5000u) << "reset drops the offset";
}

TEST_F(ServicesTest, DebugOutputIsOneLineOnStandardErrorPerCall)
{
    // Text buffered earlier has to go to the real standard error before descriptor 2 is pointed at
    // the file.
    fflush(stderr);
    FILE *capture = tmpfile();
    ASSERT_NE(capture, nullptr);
    // Keeps a second descriptor for the original standard error, the only way back once dup2 has
    // replaced descriptor 2.
    int saved = dup(2);
    dup2(fileno(capture), 2);
    OutputDebugStringA("ERROR : Can't Create Window");
    OutputDebugStringA("ERROR : Direct3DCreate9");
    // A null string still makes a line, an empty one, which accounts for the second newline at the
    // end of the expected text.
    OutputDebugStringA(nullptr);
    // Flushed while descriptor 2 still leads to the file; text left in the buffer would otherwise
    // come out after the switch back.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    // The duplicated descriptor shares its file position with capture, which therefore stands at
    // the end of what was written.
    rewind(capture);
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = fgetc(capture)) != EOF;)
        text += (char)c;
    fclose(capture);
    EXPECT_EQ(text, "ERROR : Can't Create Window\nERROR : Direct3DCreate9\n\n");
}

TEST_F(ServicesTest, StockHandlesExist)
{
    EXPECT_NE(GetModuleHandleA(NULL), nullptr);
    EXPECT_EQ(GetModuleHandleA("nosuch.dll"), nullptr);
    EXPECT_NE(LoadIconA(NULL, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(NULL, IDC_ARROW), nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    // Distinct objects must have distinct handles, so one dummy value for every stock object would
    // not pass.
    EXPECT_NE(GetStockObject(BLACK_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetStockObject(9), nullptr) << "no stock object 9";
}

}  // namespace
