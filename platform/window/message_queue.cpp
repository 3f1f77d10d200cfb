// The message queue: posted messages in order, then WM_QUIT once nothing else is posted. What the
// user does (keys, focus, closing) is collected from the display on every retrieval; focus and
// closing reach the windows as sent messages before any posted message is returned.
#include <algorithm>
#include <chrono>
#include <new>

#include "platform/window/display_control.h"
#include "platform/window/window_state.h"
#include "platform/window/window_testing.h"

namespace zolk::platform {
namespace {

// How long GetMessageA lets the screen wait for input before looking at the queue again.
constexpr int kScreenWaitMs = 10;

// Bits 30 and 31 are clear, marking the key as previously up and now being pressed.
constexpr LPARAM kKeyDownBits = 1;  // repeat count 1
constexpr LPARAM kKeyUpBits = LPARAM(0xC0000001u);  // repeat count 1, previously down, releasing
// As a retrieval filter, this value takes only messages posted with a null window; see
// WindowMatches.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// Milliseconds of the steady clock truncated to 32 bits. The value wraps about every 49.7 days, so
// only differences between two times are meaningful.
DWORD MessageTime()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The caller must hold state.lock. When the deque cannot grow, the message is dropped and no
// waiter is woken. The notify wakes a headless GetMessageA sleeping on `wake`. TranslateMessage
// passes atFront so WM_CHAR comes out right after its WM_KEYDOWN.
bool PostLocked(WindowSystem& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool atFront = false)
{
    try {
        const MSG m{window, message, wParam, lParam, MessageTime(), POINT{0, 0}};
        if (atFront)
            state.posted.push_front(m);
        else
            state.posted.push_back(m);
    } catch (const std::bad_alloc&) {
        return false;
    }
    state.wake.notify_all();
    return true;
}

// Takes the lock itself, so callers must not hold it. The event waits here until DeliverUserEvents
// turns it into sent messages on the next retrieval.
void PushUserEvent(const UserEvent& event)
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    try {
        state.userEvents.push_back(event);
    } catch (const std::bad_alloc&) {
        return;  // a lost focus change is all that can happen
    }
    state.wake.notify_all();
}

// A linear search of the live windows by their screen side. A null or unknown native window falls
// back to the focus window, which may itself be null.
HWND WindowOfNative(NativeWindow* native)
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    if (native)
        for (const auto& [handle, window] : state.windows)
            if (window->native == native)
                return handle;
    return state.focus;
}

// PeekMessageA passes 0 and GetMessageA passes kScreenWaitMs as the time PollEvents may wait. If
// memory runs out, the events gathered so far are still handled. The lock is not held across the
// loop, because PostMessageA and PushUserEvent take it themselves.
void CollectDisplayEvents(int timeoutMs)
{
    std::vector<DisplayEvent> events;
    try {
        CurrentDisplay().PollEvents(events, timeoutMs);
    } catch (const std::bad_alloc&) {
    }
    for (const DisplayEvent& e : events) {
        const HWND window = WindowOfNative(e.window);
        switch (e.kind) {
        case DisplayEvent::Kind::KeyDown:
        case DisplayEvent::Kind::KeyUp: {
            const bool down = e.kind == DisplayEvent::Kind::KeyDown;
            // A key with no target window is dropped. Keys are posted rather than sent, so they
            // keep their order among other posted messages.
            if (window)
                PostMessageA(window, down ? WM_KEYDOWN : WM_KEYUP, e.virtualKey, down ? kKeyDownBits : kKeyUpBits);
            break;
        }
        case DisplayEvent::Kind::Activation:
            // Activation is queued even with a null window, because it concerns the whole
            // application.
            PushUserEvent({UserEvent::Kind::Activation, window, e.active});
            break;
        case DisplayEvent::Kind::Close:
            if (window)
                PushUserEvent({UserEvent::Kind::Close, window, false});
            break;
        }
    }
}

// The windows the user returns to are repainted. The posted WM_PAINT is also what wakes a program
// that waits in GetMessageA while inactive.
void RepaintWindows()
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    for (const auto& [handle, window] : state.windows)
        PostLocked(state, handle, WM_PAINT, 0, 0);
}

// Each event is taken under the lock and handled without it. SetApplicationActive and SendToWindow
// run window procedures, and those may queue further events. Such events are handled by this same
// loop before it returns on an empty queue.
void DeliverUserEvents()
{
    for (;;) {
        UserEvent event;
        {
            WindowSystem& state = State();
            std::lock_guard guard(state.lock);
            if (state.userEvents.empty())
                return;
            event = state.userEvents.front();
            state.userEvents.pop_front();
        }
        if (event.kind == UserEvent::Kind::Activation) {
            // A repaint happens only on a change from inactive to active. A repeated activation,
            // or a deactivation, posts no WM_PAINT.
            const bool returning = event.active && !ApplicationActive();
            SetApplicationActive(event.active);
            if (returning)
                RepaintWindows();
        } else
            SendToWindow(event.window, WM_CLOSE, 0, 0);
    }
}

bool InRange(UINT message, UINT first, UINT last)
{
    // As in Win32, a 0,0 range means no filter; otherwise both ends are inclusive. For example,
    // 0x100 to 0x109 admits WM_CHAR (0x102) but not WM_PAINT (0x0F).
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool WindowMatches(HWND filter, HWND target)
{
    // A null filter takes messages for any window as well as thread messages.
    if (!filter)
        return true;
    if (filter == kThreadMessagesOnly)
        return target == nullptr;
    return filter == target;
}

// The first matching posted message wins, in FIFO order; when remove is false, it stays queued.
// WM_QUIT is a flag, not a queue entry. It comes out only when no matching posted message remains,
// is stamped with the time of retrieval, and carries the latest PostQuitMessage code.
bool TakeMessage(MSG& out, HWND window, UINT first, UINT last, bool remove)
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    const auto found = std::find_if(state.posted.begin(), state.posted.end(), [&](const MSG& m) {
        return WindowMatches(window, m.hwnd) && InRange(m.message, first, last);
    });
    if (found != state.posted.end()) {
        out = *found;
        if (remove)
            state.posted.erase(found);
        return true;
    }
    if (state.quitPosted && InRange(WM_QUIT, first, last)) {
        out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0, MessageTime(), POINT{0, 0}};
        if (remove)
            state.quitPosted = false;
        return true;
    }
    return false;
}

// Null and the thread-only value are always valid filters; any other handle must be a live window.
// IsWindow takes the lock, so call this without it.
bool FilterIsValid(HWND window) { return !window || window == kThreadMessagesOnly || IsWindow(window); }

// The character a key types, as TranslateMessage produces it (no shift state is tracked).
WPARAM CharacterOfKey(WPARAM key)
{
    if (key >= 'A' && key <= 'Z')
        return key - 'A' + 'a';
    if ((key >= '0' && key <= '9') || key == VK_SPACE || key == VK_ESCAPE || key == VK_RETURN || key == VK_BACK ||
        key == VK_TAB)
        return key;
    // Other keys, such as arrows and function keys, produce no WM_CHAR.
    return 0;
}

}  // namespace

// Nothing is sent when the state does not change. Listeners and window handles are copied under
// the lock and called without it, so they may call back into the window system. Listeners run
// first, then every window gets WM_ACTIVATEAPP, and last the focus window gets WM_ACTIVATE and
// WM_SETFOCUS or WM_KILLFOCUS.
void SetApplicationActive(bool active)
{
    std::vector<std::pair<ActivationListener, void*>> listeners;
    std::vector<HWND> windows;
    HWND focus;
    {
        WindowSystem& state = State();
        std::lock_guard guard(state.lock);
        if (state.applicationActive == active)
            return;
        state.applicationActive = active;
        try {
            listeners = state.listeners;
            for (const auto& [handle, window] : state.windows)
                windows.push_back(handle);
        } catch (const std::bad_alloc&) {
        }
        focus = state.focus;
    }
    for (const auto& [listener, context] : listeners)
        listener(active, context);
    // A window that an earlier callback destroyed gets nothing, because SendToWindow returns 0 for
    // handles it cannot find.
    for (HWND window : windows)
        SendToWindow(window, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    if (focus) {
        SendToWindow(focus, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
        SendToWindow(focus, active ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
    }
}

// Takes the lock itself. The focus window wins over `fallback`; when neither is a live window,
// nothing is posted. Holding the lock across both posts keeps the down and up messages adjacent in
// the queue.
void PostKeyPress(HWND fallback, UINT virtualKey)
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    const HWND target = state.focus ? state.focus : fallback;
    if (!FindWindowLocked(state, target))
        return;
    PostLocked(state, target, WM_KEYDOWN, virtualKey, kKeyDownBits);
    PostLocked(state, target, WM_KEYUP, virtualKey, kKeyUpBits);
}

void SimulateKeyPress(HWND window, UINT virtualKey)
{
    // An explicit window goes through PostMessageA, which does nothing if the handle is not a live
    // window. A null window means the focus window, with no fallback.
    if (window) {
        PostMessageA(window, WM_KEYDOWN, virtualKey, kKeyDownBits);
        PostMessageA(window, WM_KEYUP, virtualKey, kKeyUpBits);
    } else {
        PostKeyPress(nullptr, virtualKey);
    }
}

void SimulateActivation(bool active) { PushUserEvent({UserEvent::Kind::Activation, nullptr, active}); }

void SimulateCloseRequest(HWND window) { PushUserEvent({UserEvent::Kind::Close, window, false}); }

// A null listener is refused. A pair already registered counts as success without a second entry,
// so each pair is called once per change.
bool AddActivationListener(ActivationListener listener, void* context)
{
    if (!listener)
        return false;
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    const std::pair entry{listener, context};
    if (std::find(state.listeners.begin(), state.listeners.end(), entry) != state.listeners.end())
        return true;
    try {
        state.listeners.push_back(entry);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void RemoveActivationListener(ActivationListener listener, void* context)
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    // Removing a pair that was never added does nothing.
    std::erase(state.listeners, std::pair{listener, context});
}

bool ApplicationActive()
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    return state.applicationActive;
}

}  // namespace zolk::platform

using namespace zolk::platform;

// A null hWnd posts a thread message, which only a null or thread-only filter retrieves. Any other
// handle must be a live window, or FALSE is returned.
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    if (hWnd && !FindWindowLocked(state, hWnd))
        return FALSE;
    return PostLocked(state, hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // The procedure runs at once on the calling thread; the queue is not involved.
    return SendToWindow(hWnd, Msg, wParam, lParam);
}

// Only a flag is set, so a second call replaces the exit code and no second WM_QUIT is produced.
void WINAPI PostQuitMessage(int nExitCode)
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    state.quitPosted = true;
    state.quitCode = nExitCode;
    state.wake.notify_all();
}

// Never waits: the display is polled with a zero timeout. User events are delivered first, so
// WM_ACTIVATE and WM_CLOSE are sent before any posted message is returned. Only the PM_REMOVE bit
// of wRemoveMsg is looked at.
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (!lpMsg || !FilterIsValid(hWnd))
        return FALSE;
    CollectDisplayEvents(0);
    DeliverUserEvents();
    return TakeMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Returns -1 for bad arguments, FALSE once WM_QUIT is removed, and TRUE for any other message.
// With a screen, the loop lets PollEvents wait up to kScreenWaitMs per round. Headless, it sleeps
// on `wake` until a message is posted, a user event is queued or quit is posted.
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (!lpMsg || !FilterIsValid(hWnd))
        return -1;
    const bool screen = CurrentDisplay().HasScreen();
    for (;;) {
        CollectDisplayEvents(0);
        DeliverUserEvents();
        if (TakeMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        if (screen) {
            CollectDisplayEvents(kScreenWaitMs);
            continue;
        }
        WindowSystem& state = State();
        std::unique_lock guard(state.lock);
        // The lock is released while waiting. After the wake, the whole retrieval is tried again
        // from the top.
        state.wake.wait(guard, [&] { return !state.posted.empty() || !state.userEvents.empty() || state.quitPosted; });
    }
}

// Only WM_KEYDOWN of a character key on a live window produces anything. The WM_CHAR is posted at
// the front with the key's lParam, so the next retrieval returns it first. For example, 'Q' gives
// 'q'.
BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
    if (!lpMsg || lpMsg->message != WM_KEYDOWN)
        return FALSE;
    const WPARAM character = CharacterOfKey(lpMsg->wParam);
    if (!character)
        return FALSE;
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    if (!FindWindowLocked(state, lpMsg->hwnd))
        return FALSE;
    return PostLocked(state, lpMsg->hwnd, WM_CHAR, character, lpMsg->lParam, true) ? TRUE : FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg)
{
    // Thread messages (null window) are not dispatched and give 0.
    if (!lpMsg || !lpMsg->hwnd)
        return 0;
    return SendToWindow(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
