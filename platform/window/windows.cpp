// Windows: creation with WM_NCCREATE and WM_CREATE, showing, painting, destruction with WM_DESTROY
// and WM_NCDESTROY, and the default window procedure.
#include <new>

#include "platform/window/text_1252.h"
#include "platform/window/window_state.h"

namespace zolk::platform {

// Defined with the class registry in window_classes.cpp; call it with the lock held.
const WindowClass* FindClassLocked(WindowSystem& state, LPCSTR name);

WindowSystem& State()
{
    // A function-local static, built on first use; C++ makes that first construction thread-safe.
    static WindowSystem state;
    return state;
}

// Call with the lock held. The pointer is valid until the window is erased from the map.
Window* FindWindowLocked(WindowSystem& state, HWND window)
{
    const auto found = state.windows.find(window);
    return found == state.windows.end() ? nullptr : found->second.get();
}

// The procedure is copied under the lock and called without it. std::mutex is not recursive, so a
// procedure that calls any API taking the lock would otherwise deadlock.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    {
        WindowSystem& state = State();
        std::lock_guard guard(state.lock);
        if (const Window* found = FindWindowLocked(state, window))
            procedure = found->procedure;
    }
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

NativeWindow* NativeWindowOf(HWND window)
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    const Window* found = FindWindowLocked(state, window);
    return found ? found->native : nullptr;
}

namespace {

// Used when CreateWindowExA gets CW_USEDEFAULT for the width or the height.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// Removes the window and everything queued for it; the screen side is closed by the caller.
NativeWindow* ForgetWindow(HWND window)
{
    // The window's posted messages are dropped too. A focus held by this window is cleared without
    // WM_KILLFOCUS. The screen side is returned so the caller can close it outside the lock; null
    // means the window was already gone.
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    Window* found = FindWindowLocked(state, window);
    if (!found)
        return nullptr;
    NativeWindow* native = found->native;
    state.windows.erase(window);
    std::erase_if(state.posted, [window](const MSG& m) { return m.hwnd == window; });
    if (state.focus == window)
        state.focus = nullptr;
    return native;
}

// These commands show a window, or hide it, without giving it the focus.
bool ShowActivates(int command)
{
    return command != SW_HIDE && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA && command != SW_MINIMIZE &&
        command != SW_SHOWMINIMIZED;
}

// The newly shown window takes the focus; an inactive application becomes active with it.
void Activate(HWND window)
{
    // If the window already has the focus and the application is active, nothing is sent. If the
    // application was inactive, SetApplicationActive does the notifying, and the previous window
    // gets nothing. Otherwise the previous window loses activation and focus before the new one
    // gains them, each message carrying the other window's handle.
    HWND previous;
    bool wasActive;
    {
        WindowSystem& state = State();
        std::lock_guard guard(state.lock);
        previous = state.focus;
        wasActive = state.applicationActive;
        if (previous == window && wasActive)
            return;
        state.focus = window;
    }
    if (!wasActive) {
        SetApplicationActive(true);  // tells the new focus window, too
        return;
    }
    if (previous) {
        SendToWindow(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
        SendToWindow(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    }
    SendToWindow(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    SendToWindow(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
}

}  // namespace

// Screen windows are collected under the lock and closed after it is released. No window procedure
// is called. Listeners, nextAtom and nextHandle are kept, so handles and atoms from before the
// reset are not handed out again.
void ResetWindowSystem()
{
    std::vector<NativeWindow*> natives;
    {
        WindowSystem& state = State();
        std::lock_guard guard(state.lock);
        for (auto& [handle, window] : state.windows)
            natives.push_back(window->native);
        state.windows.clear();
        state.classes.clear();
        state.posted.clear();
        state.userEvents.clear();
        state.quitPosted = false;
        state.quitCode = 0;
        state.applicationActive = false;
        state.focus = nullptr;
    }
    for (NativeWindow* native : natives)
        CurrentDisplay().CloseWindow(native);
    ForgetPresentedFrames();
    ForgetDisplayChoice();
}

}  // namespace zolk::platform

using namespace zolk::platform;

// The class's procedure is copied under the lock, and the screen window is opened without it. The
// window is then stored under a new handle before WM_NCCREATE and WM_CREATE are sent, so
// procedures can already use the handle. If WM_NCCREATE returns 0, the window gets WM_NCDESTROY
// only and is forgotten. If WM_CREATE returns -1, the full DestroyWindow runs.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    HWND handle = nullptr;
    try {
        const std::string title = lpWindowName ? lpWindowName : "";
        const int width = nWidth == CW_USEDEFAULT ? kDefaultWidth : nWidth;
        const int height = nHeight == CW_USEDEFAULT ? kDefaultHeight : nHeight;
        // Any negative size other than CW_USEDEFAULT is refused; zero is accepted.
        if (width < 0 || height < 0)
            return nullptr;
        WindowSystem& state = State();
        auto window = std::make_unique<Window>();
        {
            std::lock_guard guard(state.lock);
            const WindowClass* windowClass = FindClassLocked(state, lpClassName);
            if (!windowClass)
                return nullptr;
            window->procedure = windowClass->description.lpfnWndProc;
        }
        window->title = title;
        window->style = dwStyle;
        window->width = width;
        window->height = height;
        NativeWindow* native = nullptr;
        if (FAILED(CurrentDisplay().OpenWindow(Utf8FromWindows1252(title), width, height, native)))
            return nullptr;
        window->native = native;
        {
            std::lock_guard guard(state.lock);
            handle = reinterpret_cast<HWND>(state.nextHandle);
            // Handles go up by 4 from 0x10010 (0x10010, 0x10014, ...), so a handle is never null.
            state.nextHandle += 4;
            window->handle = handle;
            try {
                state.windows.emplace(handle, std::move(window));
            } catch (...) {
                // If the map insert throws, the window record is released with the exception, so
                // its screen window is closed here first. The rethrow then reaches the bad_alloc
                // handler, which returns null.
                CurrentDisplay().CloseWindow(native);
                throw;
            }
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    // The record carries the caller's arguments as given, including CW_USEDEFAULT, not the
    // resolved size.
    CREATESTRUCTA create{
        lpParam,      hInstance,   hMenu,    hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
        lpWindowName, lpClassName, dwExStyle};
    const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    if (!SendToWindow(handle, WM_NCCREATE, 0, createParam)) {
        SendToWindow(handle, WM_NCDESTROY, 0, 0);
        CurrentDisplay().CloseWindow(ForgetWindow(handle));
        return nullptr;
    }
    if (SendToWindow(handle, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (dwStyle & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return handle;
}

// The destroying flag makes a nested DestroyWindow, for instance from a WM_DESTROY handler, return
// FALSE, so each message is sent once. The window stays findable while WM_DESTROY and WM_NCDESTROY
// run.
BOOL WINAPI DestroyWindow(HWND hWnd)
{
    {
        WindowSystem& state = State();
        std::lock_guard guard(state.lock);
        Window* window = FindWindowLocked(state, hWnd);
        if (!window || window->destroying)
            return FALSE;
        window->destroying = true;
    }
    SendToWindow(hWnd, WM_DESTROY, 0, 0);
    SendToWindow(hWnd, WM_NCDESTROY, 0, 0);
    CurrentDisplay().CloseWindow(ForgetWindow(hWnd));
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd)
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    return FindWindowLocked(state, hWnd) != nullptr;
}

BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hWnd);
    return window && window->visible;
}

// Returns the visibility before the call. Every command except SW_HIDE counts as showing,
// minimizing included. WM_SHOWWINDOW and the display are told only when visibility changes.
// Becoming visible marks the window for UpdateWindow's paint. An already visible window can still
// be activated again.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    const bool show = nCmdShow != SW_HIDE;
    bool wasVisible;
    NativeWindow* native;
    {
        WindowSystem& state = State();
        std::lock_guard guard(state.lock);
        Window* window = FindWindowLocked(state, hWnd);
        if (!window)
            return FALSE;
        wasVisible = window->visible;
        window->visible = show;
        if (show && !wasVisible)
            window->needsPaint = true;
        native = window->native;
    }
    if (show != wasVisible) {
        SendToWindow(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        CurrentDisplay().ShowWindow(native, show);
    }
    if (show && ShowActivates(nCmdShow))
        Activate(hWnd);
    return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND hWnd)
{
    bool paint;
    {
        WindowSystem& state = State();
        std::lock_guard guard(state.lock);
        Window* window = FindWindowLocked(state, hWnd);
        if (!window)
            return FALSE;
        // The flag is cleared even when the window is hidden, so the paint comes only from an
        // UpdateWindow after a show.
        paint = window->visible && window->needsPaint;
        window->needsPaint = false;
    }
    if (paint)
        SendToWindow(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    if (!lpRect)
        return FALSE;
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hWnd);
    if (!window)
        return FALSE;
    // Windows here have no frame: the size asked for at creation is the client area.
    *lpRect = RECT{0, 0, window->width, window->height};
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD, BOOL)
{
    return lpRect ? TRUE : FALSE;  // no frame, so the window rectangle is the client rectangle
}

HWND WINAPI GetActiveWindow()
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    // Null while the application is inactive, even if a focus window is recorded.
    return state.applicationActive ? state.focus : nullptr;
}

// Focus and active window are the same single window here.
HWND WINAPI GetFocus() { return GetActiveWindow(); }

// WM_NCCREATE returns TRUE so creation goes on. WM_CLOSE destroys the window. Alt+F4 arrives as
// WM_SYSKEYDOWN and goes through SC_CLOSE and WM_CLOSE to DestroyWindow. All other messages give
// 0.
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM)
{
    switch (Msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SYSCOMMAND:
        // As in Win32, the low four bits of the command are masked off before the comparison.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendToWindow(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F1 + 3)  // Alt+F4
            SendToWindow(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    default:
        return 0;
    }
}
