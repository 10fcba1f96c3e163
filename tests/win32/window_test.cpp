// Windows headless on SDL's offscreen driver: creation messages, injected
// failures, the SDL window the Direct3D 9 half draws into, DefWindowProcA's
// defaults and the screen-saver question.
#include "recording_window.h"

#include <win32_window.h>

#include <SDL.h>

namespace {

using WindowTest = RecordingWindow;

// Reduces a log to its message numbers, so that a whole sequence can be compared at once and a
// missing, extra or misplaced message fails the test.
std::vector<UINT> messages_of(const std::vector<Recorded> &log)
{
    std::vector<UINT> out;
    for (const Recorded &r : log)
        out.push_back(r.message);
    return out;
}

TEST_F(WindowTest, CreationAndShowSendThePlatformsMessagesInOrder)
{
    // Calls CreateWindowExA directly because create() would show the window and then clear the log
    // this test is about.
    HWND window = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, "test", "test", WS_OVERLAPPEDWINDOW, 0, 0, 640,
                                  480, NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(messages_of(log()), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    // Entry 2 is WM_SIZE, as the comparison above has just established; its lParam holds the width
    // in the low word and the height in the high word.
    EXPECT_EQ(log()[2].lParam, MAKELPARAM(640, 480)) << "no window manager: the client area is the whole size";

    SDL_Window *sdl = win32_sdl_window(window);
    ASSERT_NE(sdl, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN) << "hidden until ShowWindow";
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "test");

    log().clear();
    // ShowWindow returns the earlier visibility and not success, so FALSE is the right result for
    // a window shown for the first time.
    EXPECT_EQ(ShowWindow(window, SW_SHOW), FALSE) << "was hidden";
    EXPECT_EQ(messages_of(log()), (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(LOWORD(log()[1].wParam), WA_ACTIVE);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
    EXPECT_EQ(UpdateWindow(window), TRUE);
    EXPECT_EQ(win32_display_lost(), false);
}

TEST_F(WindowTest, CreateStructCarriesTheArguments)
{
    // The callback cannot reach the test's ordinary locals, so the copy goes into a static. The
    // local struct is there because a function cannot be defined inside another, while a static
    // member function can serve as the callback.
    static CREATESTRUCTA seen;
    struct Capture {
        static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        {
            // The structure is copied, not just pointed to, because the pointer in lParam is good
            // only while WM_CREATE is being handled.
            if (message == WM_CREATE)
                seen = *(const CREATESTRUCTA *)lParam;
            return DefWindowProcA(window, message, wParam, lParam);
        }
    };
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Capture::proc;
    wc.lpszClassName = "capture";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    int param = 0;
    ASSERT_NE(CreateWindowExA(WS_EX_APPWINDOW, "capture", "title", WS_POPUP, 3, 4, 320, 200, NULL, NULL,
                              GetModuleHandleA(NULL), &param),
              nullptr);
    // The address of a local serves as a unique value, which shows that the last argument arrives
    // untouched.
    EXPECT_EQ(seen.lpCreateParams, &param);
    EXPECT_EQ(seen.x, 3);
    EXPECT_EQ(seen.y, 4);
    EXPECT_EQ(seen.cx, 320);
    EXPECT_EQ(seen.cy, 200);
    // style is a signed LONG and WS_POPUP is 0x80000000, so the cast makes both sides the same
    // negative number.
    EXPECT_EQ(seen.style, (LONG)WS_POPUP);
    EXPECT_EQ(seen.dwExStyle, (DWORD)WS_EX_APPWINDOW);
}

// Describes one way for creation to fail: an armed failure, an unknown class name, or an answer
// from the procedure that refuses the window.
struct CreateFailure {
    const char *name;
    const char *class_name;
    UINT answered;  // message the procedure answers with `answer`, or 0
    LRESULT answer;
    bool inject;
    std::vector<UINT> expected;  // messages the procedure gets
};

TEST_F(WindowTest, CreationFailuresReturnNoWindow)
{
    // How far creation got decides the clean-up messages. Refusing WM_NCCREATE brings only
    // WM_NCDESTROY, while -1 from WM_CREATE brings WM_DESTROY first. The first two rows never
    // reach the procedure.
    static const CreateFailure rows[] = {
        {"injected failure", "test", 0, 0, true, {}},
        {"unknown class", "nosuchclass", 0, 0, false, {}},
        {"WM_NCCREATE refused", "test", WM_NCCREATE, FALSE, false, {WM_NCCREATE, WM_NCDESTROY}},
        {"WM_CREATE returns -1", "test", WM_CREATE, -1, false, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const CreateFailure &row : rows) {
        log().clear();
        answers().clear();
        if (row.answered)
            answers().push_back({row.answered, row.answer});
        if (row.inject)
            layer_fail_next(LayerCall::CreateWindowExA);
        // Read just before the call, so the check below is about this one call and shows that a
        // failed creation is counted too.
        int calls = layer_call_count(LayerCall::CreateWindowExA);
        HWND window =
            CreateWindowExA(0, row.class_name, "test", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, NULL, NULL, NULL, NULL);
        EXPECT_EQ(window, nullptr) << row.name;
        EXPECT_EQ(messages_of(log()), row.expected) << row.name;
        EXPECT_EQ(layer_call_count(LayerCall::CreateWindowExA), calls + 1) << row.name;
    }
    // The refusing answer of the last row would make this creation fail as well.
    answers().clear();
    EXPECT_NE(create(), nullptr) << "an injected failure is used up by one call";
}

// The expected effects of one direct call to DefWindowProcA: whether the window goes away, whether
// the screen saver becomes allowed, and what the procedure is sent as a result.
struct DefaultCase {
    const char *name;
    UINT message;
    WPARAM wParam;
    bool destroys;
    bool allows_screensaver;
    std::vector<UINT> follow_up;  // messages sent on to the procedure
};

TEST_F(WindowTest, DefWindowProcDefaults)
{
    // SC_CLOSE goes through WM_CLOSE, so its row has one message more than the WM_CLOSE row. In
    // the row with low bits set, 0xF142 masked with 0xFFF0 is 0xF140 again, which is
    // SC_SCREENSAVE.
    static const DefaultCase rows[] = {
        {"WM_CLOSE destroys", WM_CLOSE, 0, true, false, {WM_DESTROY, WM_NCDESTROY}},
        {"SC_CLOSE closes", WM_SYSCOMMAND, SC_CLOSE, true, false, {WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
        {"SC_SCREENSAVE allows", WM_SYSCOMMAND, SC_SCREENSAVE, false, true, {}},
        {"SC_MONITORPOWER allows", WM_SYSCOMMAND, SC_MONITORPOWER, false, true, {}},
        {"SC_SCREENSAVE, low bits set", WM_SYSCOMMAND, SC_SCREENSAVE | 2, false, true, {}},
        {"SC_MOVE leaves the screen saver", WM_SYSCOMMAND, SC_MOVE, false, false, {}},
        {"WM_KEYDOWN does nothing", WM_KEYDOWN, VK_ESCAPE, false, false, {}},
        {"WM_IME_SETCONTEXT does nothing", WM_IME_SETCONTEXT, TRUE, false, false, {}},
    };
    for (const DefaultCase &row : rows) {
        // Some rows destroy their window and some allow the screen saver, so each one starts from
        // a fresh layer, with the class registered again.
        layer_reset();
        log().clear();
        WNDCLASSEXA wc = {sizeof wc, 0, proc, 0, 0, NULL, NULL, NULL, NULL, NULL, "test", NULL};
        ASSERT_NE(RegisterClassExA(&wc), 0);
        HWND window = create();
        ASSERT_NE(window, nullptr) << row.name;
        ASSERT_FALSE(SDL_IsScreenSaverEnabled()) << row.name << ": inhibited from the start";
        // The call bypasses the procedure, so the row's own message is not in the log, only what
        // DefWindowProcA sends on. The lParam is meant for the WM_IME_SETCONTEXT row.
        EXPECT_EQ(DefWindowProcA(window, row.message, row.wParam, (LPARAM)ISC_SHOWUIALL), 0) << row.name;
        EXPECT_EQ(messages_of(log()), row.follow_up) << row.name;
        // A destroyed window no longer has an SDL window, and the UpdateWindow call below must
        // fail for it too.
        EXPECT_EQ(win32_sdl_window(window) == nullptr, row.destroys) << row.name;
        EXPECT_EQ(UpdateWindow(window), row.destroys ? FALSE : TRUE) << row.name;
        EXPECT_EQ((bool)SDL_IsScreenSaverEnabled(), row.allows_screensaver) << row.name;
    }
}

// With no X server the idle timeout is the platform's ten minutes on the tick
// clock; the test moves the clock instead of waiting.
TEST_F(WindowTest, IdleTimeoutAsksTheWindowProcedureAboutTheScreenSaver)
{
    const DWORD eleven_minutes = 11 * 60 * 1000;
    // Runs the same idle period twice, first with both commands refused and then with both passed
    // to DefWindowProcA, which allows the screen saver.
    for (bool refuse : {true, false}) {
        layer_reset();
        WNDCLASSEXA wc = {sizeof wc, 0, proc, 0, 0, NULL, NULL, NULL, NULL, NULL, "test", NULL};
        ASSERT_NE(RegisterClassExA(&wc), 0);
        // This list belongs to the fixture and not to the layer, so layer_reset() does not empty
        // it.
        refused().clear();
        if (refuse)
            refused() = {SC_SCREENSAVE, SC_MONITORPOWER};
        ASSERT_NE(create(), nullptr);
        drain();
        EXPECT_TRUE(log().empty()) << "nothing asked before the timeout";

        // Moves the clock to 660000 ms past its normal reading, beyond the timeout of 600000 ms.
        // The question is put while drain() peeks at the queue.
        layer_set_tick_offset(eleven_minutes);
        drain();
        // The size is asserted because the lines below index the first two entries.
        ASSERT_EQ(log().size(), 2u) << (refuse ? "refused" : "passed on");
        EXPECT_EQ(log()[0].message, (UINT)WM_SYSCOMMAND);
        EXPECT_EQ(log()[0].wParam, (WPARAM)SC_SCREENSAVE);
        EXPECT_EQ(log()[1].wParam, (WPARAM)SC_MONITORPOWER);
        EXPECT_EQ((bool)SDL_IsScreenSaverEnabled(), !refuse);

        log().clear();
        // The idle period has grown by another half second with no input, so the timeout is still
        // exceeded but must not ask again.
        layer_set_tick_offset(eleven_minutes + 500);
        drain();
        EXPECT_TRUE(log().empty()) << "asked once per idle period";

        // Input ends the idle period: inhibited again until the next timeout asks.
        layer_key_event('A', true);
        layer_key_event('A', false);
        // The keys arrived at eleven minutes and 500 ms, so only half a second of the new idle
        // period has passed. The check matters most in the second pass, where the screen saver had
        // been allowed.
        layer_set_tick_offset(eleven_minutes + 1000);
        drain();
        EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    }
}

// Pairs the key code SDL reports with the virtual key the procedure should get.
struct SdlKey {
    const char *name;
    SDL_Keycode key;
    int vk;
};

// The translation of what the window system reports; xdotool covers the X
// keysym side under Xvfb.
TEST_F(WindowTest, KeysReachTheProcedureWithVirtualKeyCodes)
{
    // Letters change value on the way: SDLK_a is the lower-case 'a', 97, but the virtual key is
    // the capital 'A', 65. Digits keep theirs.
    static const SdlKey rows[] = {
        {"Escape", SDLK_ESCAPE, VK_ESCAPE},
        {"F1", SDLK_F1, VK_F1},
        {"F5", SDLK_F5, VK_F5},
        {"F12", SDLK_F12, VK_F12},
        {"a", SDLK_a, 'A'},
        {"z", SDLK_z, 'Z'},
        {"0", SDLK_0, '0'},
        {"9", SDLK_9, '9'},
        {"Left", SDLK_LEFT, VK_LEFT},
        {"Up", SDLK_UP, VK_UP},
        {"Right", SDLK_RIGHT, VK_RIGHT},
        {"Down", SDLK_DOWN, VK_DOWN},
        {"Return", SDLK_RETURN, VK_RETURN},
        {"Space", SDLK_SPACE, VK_SPACE},
    };
    HWND window = create();
    ASSERT_NE(window, nullptr);
    // Each event carries this ID, which ties it to the test's window.
    Uint32 id = SDL_GetWindowID(win32_sdl_window(window));
    for (const SdlKey &row : rows) {
        log().clear();
        // Both events are queued before drain() runs, so one drain covers the whole press and
        // release.
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event = {};
            event.type = type;
            event.key.type = type;
            event.key.windowID = id;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = row.key;
            SDL_PushEvent(&event);
        }
        drain();
        // At least two, because a key with a character also gets a WM_CHAR between its down and up
        // messages: F5 gives two entries and A gives three. Hence the checks use the front and the
        // back of the log.
        ASSERT_GE(log().size(), 2u) << row.name;
        EXPECT_EQ(log().front().message, (UINT)WM_KEYDOWN) << row.name;
        EXPECT_EQ(log().front().wParam, (WPARAM)row.vk) << row.name;
        EXPECT_EQ(log().back().message, (UINT)WM_KEYUP) << row.name;
        EXPECT_EQ(log().back().wParam, (WPARAM)row.vk) << row.name;
        // Bits 30 and 31 are the previous key state and the transition state, both set on a key
        // up. The cast comes before the shift because 3 << 30 does not fit an int.
        EXPECT_EQ(log().back().lParam & ((LPARAM)3 << 30), (LPARAM)3 << 30) << row.name << ": key-up bits";
    }
}

TEST_F(WindowTest, ClosingFromTheWindowSystemSendsWmClose)
{
    HWND window = create();
    ASSERT_NE(window, nullptr);
    // The procedure answers WM_CLOSE itself, so it never reaches DefWindowProcA, which would
    // destroy the window.
    answers().push_back({WM_CLOSE, 0});  // refused, as the viewer does
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(win32_sdl_window(window));
    SDL_PushEvent(&event);
    drain();
    EXPECT_TRUE(logged(WM_CLOSE, 0));
    EXPECT_NE(win32_sdl_window(window), nullptr) << "a refused WM_CLOSE leaves the window";
}

// The cursor is visible while the counter is at least zero. Two hides take it from 0 to -2, so the
// first show only brings it to -1 and the cursor stays hidden until the second.
TEST_F(WindowTest, ShowCursorKeepsADisplayCounter)
{
    ASSERT_NE(create(), nullptr);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

}  // namespace
