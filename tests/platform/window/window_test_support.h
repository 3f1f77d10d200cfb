// A window class whose procedure records every message it receives, for checking message order.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/window/window_testing.h"
#include "platform/window/winuser.h"

namespace zolk::platform::testing {

// One journal entry; lParam is not recorded, so entries compare equal on window, message and
// wParam alone.
struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    bool operator==(const Received&) const = default;
};

// A function-local static shared by every recording procedure; SetUp and CreateShown clear it so
// each check starts from a known point.
inline std::vector<Received>& Journal()
{
    static std::vector<Received> journal;
    return journal;
}

// Records, then behaves like the demo's procedure: WM_DESTROY quits, Escape destroys.
inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Journal().push_back({window, message, wParam});
    if (message == WM_DESTROY) {
        // The quit code lets Pump end on WM_QUIT once a window has been destroyed.
        PostQuitMessage(7);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ZOLK_PLATFORM_DISPLAY", "headless", 1);
        ResetWindowSystem();
        Journal().clear();
        WNDCLASSEXA wc{};
        // Registration accepts this size as well as sizeof(WNDCLASSEXA).
        wc.cbSize = WNDCLASSEXA_SIZE_32BIT;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "Recorder";
        ASSERT_NE(RegisterClassExA(&wc), 0);
    }
    void TearDown() override { ResetWindowSystem(); }

    HWND CreateShown()
    {
        HWND window = CreateWindowExA(0, "Recorder", "Test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 64, 32,
                                      nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        // Clearing here drops the creation, show and paint messages, so a test's journal starts
        // with what it did itself.
        Journal().clear();
        return window;
    }

    // Runs the demo's kind of loop until WM_QUIT or `limit` messages; returns the messages retrieved.
    std::vector<UINT> Pump(int limit = 100)
    {
        std::vector<UINT> seen;
        MSG msg{};
        // limit is tested first, so PeekMessageA is never called once the limit runs out; WM_QUIT
        // is recorded but never dispatched.
        while (limit-- > 0 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            seen.push_back(msg.message);
            if (msg.message == WM_QUIT)
                break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return seen;
    }
};

}  // namespace zolk::platform::testing
