// The window system's process-wide state, shared by the files that implement its calls.
// The lock guards every field; window procedures and listeners are always called without it.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/display.h"
#include "platform/window/display_control.h"
#include "platform/window/winuser.h"

namespace zolk::platform {

struct WindowClass {
    std::string name;
    WNDCLASSEXA description;
    ATOM atom;
};

struct Window {
    HWND handle;
    WNDPROC procedure;
    std::string title;
    DWORD style;
    int width;
    int height;
    bool visible = false;
    bool destroying = false;
    bool needsPaint = false;
    NativeWindow* native = nullptr;
};

// Things the user did that reach windows as sent messages, delivered on the GUI thread.
struct UserEvent {
    enum class Kind { Activation, Close };
    Kind kind;
    HWND window;
    bool active;
};

struct WindowSystem {
    std::mutex lock;
    std::condition_variable wake;

    std::vector<WindowClass> classes;
    ATOM nextAtom = 0xC000;

    std::map<HWND, std::unique_ptr<Window>> windows;
    ULONG_PTR nextHandle = 0x10010;

    std::deque<MSG> posted;
    std::deque<UserEvent> userEvents;
    bool quitPosted = false;
    int quitCode = 0;

    bool applicationActive = false;
    HWND focus = nullptr;
    std::vector<std::pair<ActivationListener, void*>> listeners;
};

WindowSystem& State();

// Null when `window` is not a live window. Call with the lock held.
Window* FindWindowLocked(WindowSystem& state, HWND window);

// Calls the window's procedure; 0 for windows that do not exist.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Gives the application the user's focus or takes it away, with listeners and messages.
void SetApplicationActive(bool active);

// Keyboard input goes to the focus window; `fallback` receives it when there is none.
void PostKeyPress(HWND fallback, UINT virtualKey);

// The screen side of a window, or null (headless, or not a window).
NativeWindow* NativeWindowOf(HWND window);

// Presenter state, reset with the window system.
void ForgetPresentedFrames();

}  // namespace zolk::platform
