// A test window whose procedure records every message it gets and passes it
// to DefWindowProcA unless the test says otherwise.
#ifndef RECORDING_WINDOW_H
#define RECORDING_WINDOW_H

#include <layer_test.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

// One call of the procedure, with its arguments as they came; the window handle is not kept.
struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The procedure is a plain callback with no pointer to the running test, so the log and the two
// lists that steer it are static. They outlive a single test, which is why SetUp empties them.
class RecordingWindow : public ::testing::Test {
protected:
    static std::vector<Recorded> &log()
    {
        static std::vector<Recorded> messages;
        return messages;
    }
    // Messages the procedure answers itself with this result.
    static std::vector<std::pair<UINT, LRESULT>> &answers()
    {
        static std::vector<std::pair<UINT, LRESULT>> list;
        return list;
    }
    // System commands (wParam & 0xFFF0) the procedure refuses.
    static std::vector<WPARAM> &refused()
    {
        static std::vector<WPARAM> list;
        return list;
    }

    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Recording comes before any decision, so answered and refused messages are in the log as
        // well.
        log().push_back({message, wParam, lParam});
        // The first matching entry wins, and it is looked up before the refused commands.
        for (auto &answer : answers())
            if (answer.first == message)
                return answer.second;
        // The low four bits of a system command's wParam are reserved for the system, so they are
        // masked off before comparing.
        if (message == WM_SYSCOMMAND)
            for (WPARAM command : refused())
                if ((wParam & 0xFFF0) == command)
                    return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    }

    void SetUp() override
    {
        // The reset comes before the clearing, so a message it might send to the procedure does
        // not stay in the log.
        layer_reset();
        log().clear();
        answers().clear();
        refused().clear();
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = "test";
        ASSERT_NE(RegisterClassExA(&wc), 0);
    }
    void TearDown() override { layer_reset(); }

    HWND create(bool show = true)
    {
        HWND window = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, "test", "test", WS_OVERLAPPEDWINDOW, 0, 0,
                                      640, 480, NULL, NULL, GetModuleHandleA(NULL), NULL);
        if (window && show)
            ShowWindow(window, SW_SHOW);
        // Tests see only what happens after creation and showing. A test of the creation messages
        // themselves has to call CreateWindowExA directly.
        log().clear();
        return window;
    }

    // Drains the queue the way the viewer does; returns the messages retrieved.
    static std::vector<MSG> drain()
    {
        std::vector<MSG> got;
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            got.push_back(message);
            // WM_QUIT ends the loop without being dispatched, but it is already in the returned
            // list.
            if (message.message == WM_QUIT)
                break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return got;
    }

    // Searches the whole log without regard to order, count or lParam.
    static bool logged(UINT message, WPARAM wParam)
    {
        for (const Recorded &r : log())
            if (r.message == message && r.wParam == wParam)
                return true;
        return false;
    }
};

#endif
