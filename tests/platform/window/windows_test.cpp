/*
 * Tests of the window layer, driven through the fixture's recording procedure: class registration
 * and lookup, the order of messages from creation, showing, painting, refused creation and
 * destruction, what the default procedure does, and stock brush handles. Most tests compare the
 * journal with an exact expected sequence and then query window state. Each fixture test begins
 * with a reset window system, the class "Recorder" registered and an empty journal.
 */
#include "platform/window/display_control.h"
#include "platform/window/stock_objects.h"
#include "window_test_support.h"

namespace zolk::platform::testing {
namespace {

using WindowClassTest = WindowTest;

TEST_F(WindowClassTest, RegistrationChecksTheRecord)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(WNDCLASSEXA);
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "recorder";  // names compare without case
    // "recorder" matches the "Recorder" class registered in SetUp, so this registration fails.
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    wc.lpszClassName = "Second";
    // A size of 12 matches neither accepted size.
    wc.cbSize = 12;
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    wc.cbSize = sizeof(WNDCLASSEXA);
    // A class with no procedure is refused.
    wc.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    wc.lpfnWndProc = RecordingProc;
    const ATOM atom = RegisterClassExA(&wc);
    EXPECT_NE(atom, 0);

    // A window can name its class by atom, and an unregistered class makes no window.
    HWND byAtom = CreateWindowA(MAKEINTRESOURCEA(atom), "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(IsWindow(byAtom));
    // Unregistering by an upper-case name finds "Second".
    EXPECT_TRUE(UnregisterClassA("SECOND", nullptr));
    EXPECT_EQ(CreateWindowA("Second", "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A null class name makes no window either.
    EXPECT_EQ(CreateWindowA(nullptr, "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr), nullptr);

    // WNDCLASSA carries no size field, so this record has nothing to fail on but its procedure and
    // name.
    WNDCLASSA plain{};
    plain.lpfnWndProc = RecordingProc;
    plain.lpszClassName = "Plain";
    EXPECT_NE(RegisterClassA(&plain), 0);
}

TEST_F(WindowTest, CreationShowingAndPaintingSendMessagesInOrder)
{
    HWND window = CreateWindowExA(0, "Recorder", "Solvarv1", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1024,
                                  768, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The application becomes active only when a window is first shown.
    EXPECT_FALSE(ApplicationActive());
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));  // it was hidden
    UpdateWindow(window);
    UpdateWindow(window);  // nothing left to paint
    // CreateWindowExA sends the creation pair, ShowWindow sends the show, activation and focus
    // messages, and only the first UpdateWindow sends WM_PAINT.
    const std::vector<Received> expected = {
        {window, WM_NCCREATE, 0},       {window, WM_CREATE, 0},           {window, WM_SHOWWINDOW, TRUE},
        {window, WM_ACTIVATEAPP, TRUE}, {window, WM_ACTIVATE, WA_ACTIVE}, {window, WM_SETFOCUS, 0},
        {window, WM_PAINT, 0},
    };
    EXPECT_EQ(Journal(), expected);
    EXPECT_TRUE(ApplicationActive());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetActiveWindow(), window);

    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    // The client area reports the full 1024 by 768 that was passed as the window size.
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
}

LRESULT CALLBACK RefusingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Journal().push_back({window, message, wParam});
    // Returning -1 from WM_CREATE refuses creation.
    return message == WM_CREATE ? -1 : DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(WindowTest, RefusedCreationDestroysTheWindow)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = RefusingProc;
    wc.lpszClassName = "Refusing";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(CreateWindowA("Refusing", "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr), nullptr);
    // Four entries: WM_NCCREATE, WM_CREATE, then the WM_DESTROY and WM_NCDESTROY of the teardown.
    ASSERT_EQ(Journal().size(), 4u);
    EXPECT_EQ(Journal()[2].message, UINT(WM_DESTROY));
    EXPECT_EQ(Journal()[3].message, UINT(WM_NCDESTROY));
    // The handle the procedure saw is no longer a window.
    EXPECT_FALSE(IsWindow(Journal()[0].window));
}

TEST_F(WindowTest, DestroyingSendsDestroyThenNcDestroyAndDropsQueuedMessages)
{
    HWND window = CreateShown();
    ASSERT_TRUE(PostMessageA(window, WM_USER, 1, 0));
    EXPECT_TRUE(DestroyWindow(window));
    const std::vector<Received> expected = {{window, WM_DESTROY, 0}, {window, WM_NCDESTROY, 0}};
    EXPECT_EQ(Journal(), expected);
    EXPECT_FALSE(IsWindow(window));
    // A second destroy fails, and so does posting to the dead handle.
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_USER, 2, 0));
    // WM_QUIT comes from RecordingProc's PostQuitMessage on WM_DESTROY.
    EXPECT_EQ(Pump(), std::vector<UINT>{WM_QUIT});  // the WM_USER died with the window
}

TEST_F(WindowTest, DefaultProcedureClosesByDestroying)
{
    HWND window = CreateShown();
    // DefWindowProcA answers WM_CLOSE by destroying the window, which in turn reaches
    // RecordingProc's WM_DESTROY.
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(Pump(), std::vector<UINT>{WM_QUIT});
    // The default procedure needs no window for these: WM_NCCREATE returns TRUE, an unhandled key
    // returns 0.
    EXPECT_EQ(DefWindowProcA(nullptr, WM_NCCREATE, 0, 0), TRUE);
    EXPECT_EQ(DefWindowProcA(nullptr, WM_KEYDOWN, 'A', 0), 0);
}

TEST(StockObjects, BrushesAreDistinctAndOutOfRangeIsNull)
{
    EXPECT_NE(GetStockObject(DKGRAY_BRUSH), nullptr);
    EXPECT_NE(GetStockObject(DKGRAY_BRUSH), GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(GetStockObject(DKGRAY_BRUSH), GetStockObject(DKGRAY_BRUSH));
    // Indices on both sides of the valid range give null.
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(1000), nullptr);
}

}  // namespace
}  // namespace zolk::platform::testing
