/*
 * Checks the emulated message queue. It covers posting order and filtering, when WM_QUIT is
 * delivered, and how TranslateMessage posts characters. It also covers simulated activation, which
 * calls the registered listeners first and then queues activation messages, and blocking retrieval
 * woken by another thread. Simulated events are only seen while messages are retrieved, so each
 * test drains them with Pump and checks the Journal of what the window procedure received.
 */
#include <thread>

#include "platform/window/display_control.h"
#include "window_test_support.h"

namespace zolk::platform::testing {
namespace {

TEST_F(WindowTest, PostedMessagesComeInOrderAndQuitComesLast)
{
    HWND window = CreateShown();
    // Quit is requested before anything is posted, yet it arrives only after both posted messages.
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageA(window, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 0, 0));  // a thread message

    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // The filter range picks the later thread message out of order and leaves the window message
    // queued.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));  // filtered past the first
    EXPECT_EQ(msg.message, WM_USER + 2);
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_EQ(msg.hwnd, window);
    // WM_QUIT makes GetMessageA return FALSE and carries the exit code 3 in wParam.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // WM_QUIT is delivered once
}

TEST_F(WindowTest, RetrievalRejectsBadArguments)
{
    MSG msg{};
    HWND stale = CreateShown();
    DestroyWindow(stale);
    // A destroyed window used as a filter, or a null MSG pointer, makes GetMessageA return -1.
    EXPECT_EQ(GetMessageA(&msg, stale, 0, 0), -1);
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
}

TEST_F(WindowTest, TranslateMessagePostsTheCharacterRightAfterItsKey)
{
    HWND window = CreateShown();
    SimulateKeyPress(window, 'A');
    SimulateKeyPress(window, VK_LEFT);
    PostMessageA(window, WM_USER, 0, 0);
    // Each WM_CHAR is posted straight after its WM_KEYDOWN, ahead of the WM_KEYUP. VK_LEFT has no
    // character, so it yields no WM_CHAR.
    EXPECT_EQ(Pump(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP, WM_USER}));
    // The unshifted 'A' key translates to the lowercase 'a'.
    EXPECT_EQ(Journal()[1], (Received{window, WM_CHAR, 'a'}));
    EXPECT_TRUE(IsWindow(window));  // other keys do nothing
}

TEST_F(WindowTest, EscapeThroughTheDemoProcedureEndsTheLoop)
{
    HWND window = CreateShown();
    // Escape reaches the demo procedure, which destroys the window, and the loop ends with
    // WM_QUIT.
    SimulateKeyPress(nullptr, VK_ESCAPE);  // to the focus window
    const std::vector<UINT> seen = Pump();
    EXPECT_EQ(seen.front(), UINT(WM_KEYDOWN));
    EXPECT_EQ(seen.back(), UINT(WM_QUIT));
    EXPECT_FALSE(IsWindow(window));
}

// Holds the active flag from each listener call, and the journal length at the latest call, which
// shows whether any activation message had been delivered by then.
struct ListenerLog {
    std::vector<bool> calls;
    size_t journalSizeAtCall = 0;
};

void RecordActivation(bool active, void* context)
{
    auto* log = static_cast<ListenerLog*>(context);
    log->calls.push_back(active);
    log->journalSizeAtCall = Journal().size();
}

TEST_F(WindowTest, FocusChangesCallListenersThenSendActivationMessages)
{
    HWND window = CreateShown();
    ListenerLog log;
    ASSERT_TRUE(AddActivationListener(RecordActivation, &log));
    ASSERT_TRUE(AddActivationListener(RecordActivation, &log));  // registered once

    SimulateActivation(false);
    // A second deactivation while already inactive produces no listener call and no messages.
    SimulateActivation(false);  // no change, no news
    EXPECT_EQ(Journal().size(), 0u);  // delivered only inside message retrieval
    Pump();
    EXPECT_FALSE(ApplicationActive());
    EXPECT_EQ(log.calls, std::vector<bool>{false});
    // Zero means the listener ran before WM_ACTIVATEAPP reached the procedure.
    EXPECT_EQ(log.journalSizeAtCall, 0u);
    const std::vector<Received> deactivation = {
        {window, WM_ACTIVATEAPP, FALSE}, {window, WM_ACTIVATE, WA_INACTIVE}, {window, WM_KILLFOCUS, 0}};
    EXPECT_EQ(Journal(), deactivation);

    SimulateActivation(true);
    Pump();
    EXPECT_EQ(log.calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(ApplicationActive());

    RemoveActivationListener(RecordActivation, &log);
    SimulateActivation(false);
    Pump();
    // After removal the third change no longer reaches the listener, so the count stays at 2.
    EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(WindowTest, CloseRequestGoesThroughWmClose)
{
    HWND window = CreateShown();
    SimulateCloseRequest(window);
    // The close request reaches the procedure as WM_CLOSE, whose handling destroys the window and
    // ends the loop with WM_QUIT.
    EXPECT_EQ(Pump(), std::vector<UINT>{WM_QUIT});
    EXPECT_EQ(Journal().front(), (Received{window, WM_CLOSE, 0}));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTest, GetMessageWaitsForAnotherThread)
{
    HWND window = CreateShown();
    std::thread poster([window] {
        // The delay lets the main thread block in GetMessageA first, so the post must wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessageA(window, WM_USER + 9, 0, 0);
    });
    MSG msg{};
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER + 9);
    poster.join();
}

TEST_F(WindowTest, InactiveLoopWakesForReactivation)
{
    HWND window = CreateShown();
    // Deactivating and draining first leaves the loop inactive with an empty queue.
    SimulateActivation(false);
    Pump();
    std::thread user([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SimulateActivation(true);
    });
    // Nothing else is posted: the repaint of the returning window is what GetMessageA returns.
    MSG msg{};
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_PAINT));
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_TRUE(ApplicationActive());
    user.join();
}

}  // namespace
}  // namespace zolk::platform::testing
