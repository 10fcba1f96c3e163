// The message queue headless: what PeekMessageA returns, in which order, and
// what TranslateMessage and PostQuitMessage add.
#include "recording_window.h"

namespace {

// KEY_DOWN and KEY_UP inject input, QUIT and TRANSLATE call the function under test, and the rest
// look at the queue. PEEK takes the message out, PEEK_KEEP leaves it in, and NOTHING expects an
// empty queue.
enum Op { KEY_DOWN, KEY_UP, QUIT, PEEK, PEEK_KEEP, TRANSLATE, NOTHING };

struct Step {
    Op op;
    UINT message;   // PEEK / PEEK_KEEP: expected message; KEY_*: virtual key; QUIT: exit code
    WPARAM wParam;  // PEEK / PEEK_KEEP: expected wParam
};

struct OrderCase {
    const char *name;
    std::vector<Step> steps;
};

using MessageOrderTest = RecordingWindow;

TEST_F(MessageOrderTest, Table)
{
    // Together the rows pin down a priority: posted messages first, then input, then WM_QUIT. In
    // the second row the keys A and B are both waiting when A's key down is translated, and the
    // posted WM_CHAR 'a' still comes out ahead of B's key down.
    static const OrderCase rows[] = {
        {"input in arrival order",
         {{KEY_DOWN, 'A', 0}, {KEY_UP, 'A', 0}, {PEEK, WM_KEYDOWN, 'A'}, {PEEK, WM_KEYUP, 'A'}, {NOTHING, 0, 0}}},
        {"posted WM_CHAR before input already waiting",
         {{KEY_DOWN, 'A', 0},
          {KEY_DOWN, 'B', 0},
          {PEEK, WM_KEYDOWN, 'A'},
          {TRANSLATE, 0, 0},
          {PEEK, WM_CHAR, 'a'},
          {PEEK, WM_KEYDOWN, 'B'},
          {NOTHING, 0, 0}}},
        {"Escape translates to the escape character",
         {{KEY_DOWN, VK_ESCAPE, 0}, {PEEK, WM_KEYDOWN, VK_ESCAPE}, {TRANSLATE, 0, 0}, {PEEK, WM_CHAR, 0x1B}}},
        {"F5 has no character", {{KEY_DOWN, VK_F5, 0}, {PEEK, WM_KEYDOWN, VK_F5}, {TRANSLATE, 0, 0}, {NOTHING, 0, 0}}},
        {"WM_QUIT after input",
         {{QUIT, 7, 0}, {KEY_DOWN, VK_F5, 0}, {PEEK, WM_KEYDOWN, VK_F5}, {PEEK, WM_QUIT, 7}, {NOTHING, 0, 0}}},
        {"WM_QUIT after posted messages",
         {{KEY_DOWN, 'Q', 0},
          {PEEK, WM_KEYDOWN, 'Q'},
          {QUIT, 0, 0},
          {TRANSLATE, 0, 0},
          {PEEK, WM_CHAR, 'q'},
          {PEEK, WM_QUIT, 0},
          {NOTHING, 0, 0}}},
        {"two PostQuitMessage give one WM_QUIT, with the last code",
         {{QUIT, 1, 0}, {QUIT, 2, 0}, {PEEK, WM_QUIT, 2}, {NOTHING, 0, 0}}},
        {"PM_NOREMOVE leaves the message",
         {{KEY_DOWN, 'A', 0}, {PEEK_KEEP, WM_KEYDOWN, 'A'}, {PEEK, WM_KEYDOWN, 'A'}, {NOTHING, 0, 0}}},
        {"PM_NOREMOVE leaves WM_QUIT", {{QUIT, 0, 0}, {PEEK_KEEP, WM_QUIT, 0}, {PEEK, WM_QUIT, 0}, {NOTHING, 0, 0}}},
    };
    for (const OrderCase &row : rows) {
        // SetUp has already registered "test", and a second class of that name is refused, so each
        // row resets the layer before it registers again. The reset also keeps a leftover key or
        // quit request out of the next row.
        layer_reset();
        WNDCLASSEXA wc = {sizeof wc, 0, proc, 0, 0, NULL, NULL, NULL, NULL, NULL, "test", NULL};
        ASSERT_NE(RegisterClassExA(&wc), 0);
        HWND window = create();
        ASSERT_NE(window, nullptr) << row.name;
        // Anything still queued by the creation is thrown away, so the first step of a row meets
        // an empty queue.
        drain();
        // TRANSLATE works on the message the latest PEEK or PEEK_KEEP returned, so a row has to
        // peek a key before it translates.
        MSG last = {};
        int index = 0;
        for (const Step &step : row.steps) {
            index++;
            MSG got = {};
            switch (step.op) {
            case KEY_DOWN:
            case KEY_UP: layer_key_event((int)step.message, step.op == KEY_DOWN); break;
            case QUIT: PostQuitMessage((int)step.message); break;
            case TRANSLATE: TranslateMessage(&last); break;
            case PEEK:
            case PEEK_KEEP:
                // A failed ASSERT leaves the whole test, since without a message the comparisons
                // below would only see the zeroed record.
                ASSERT_TRUE(PeekMessageA(&got, NULL, 0, 0, step.op == PEEK ? PM_REMOVE : PM_NOREMOVE))
                    << row.name << ", step " << index;
                EXPECT_EQ(got.message, step.message) << row.name << ", step " << index;
                EXPECT_EQ(got.wParam, step.wParam) << row.name << ", step " << index;
                // WM_QUIT belongs to the thread and not to a window, so its hwnd is null; the
                // other messages in the table carry the row's window.
                EXPECT_EQ(got.hwnd, step.message == WM_QUIT ? nullptr : window) << row.name << ", step " << index;
                last = got;
                break;
            case NOTHING:
                // PM_REMOVE is used here too, so that an unexpected message is filled in and can
                // be named in the failure text.
                EXPECT_FALSE(PeekMessageA(&got, NULL, 0, 0, PM_REMOVE))
                    << row.name << ", step " << index << ": got 0x" << std::hex << got.message;
                break;
            }
        }
    }
}

// Follows the keys one stage further than the table does, through drain() and DispatchMessageA
// into the recording procedure.
TEST_F(MessageOrderTest, DispatchDeliversKeysToTheWindowProcedure)
{
    HWND window = create();
    ASSERT_NE(window, nullptr);
    layer_key_event(VK_ESCAPE, true);
    layer_key_event(VK_ESCAPE, false);
    std::vector<MSG> got = drain();
    // create() empties the log but not the queue, so a count of three also shows that creating and
    // showing the window leave nothing queued.
    ASSERT_EQ(got.size(), 3u);  // key down, its WM_CHAR, key up
    EXPECT_TRUE(logged(WM_KEYDOWN, VK_ESCAPE));
    EXPECT_TRUE(logged(WM_CHAR, 0x1B));
    EXPECT_TRUE(logged(WM_KEYUP, VK_ESCAPE));
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
    // The zeroed record has a null hwnd, so dispatching has no procedure to call and gives 0.
    MSG no_window = {};
    no_window.message = WM_USER;
    EXPECT_EQ(DispatchMessageA(&no_window), 0) << "a message for no window goes nowhere";
}

TEST_F(MessageOrderTest, PeekMessageWithoutARecordRetrievesNothing)
{
    ASSERT_NE(create(), nullptr);
    PostQuitMessage(0);
    // The refused call must not use up the quit request even though it asks for removal; the next
    // peek proves that WM_QUIT is still there.
    EXPECT_FALSE(PeekMessageA(nullptr, NULL, 0, 0, PM_REMOVE));
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, (UINT)WM_QUIT);
}

}  // namespace
