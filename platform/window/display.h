// The screen behind the window system: SDL2 when there is a display, nothing when headless.
// The window system calls it on the GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8types.h"

namespace zolk::platform {

struct NativeWindow;  // defined by each display; null for windows that have no pixels anywhere

struct DisplayEvent {
    enum class Kind { KeyDown, KeyUp, Activation, Close };
    Kind kind;
    NativeWindow* window;
    UINT virtualKey;  // KeyDown and KeyUp
    bool active;  // Activation
};

class Display {
public:
    virtual ~Display() = default;
    virtual bool HasScreen() const = 0;
    // On success `window` may stay null (headless).
    virtual HRESULT OpenWindow(const std::string& titleUtf8, int width, int height, NativeWindow*& window) = 0;
    virtual void CloseWindow(NativeWindow* window) = 0;
    virtual void ShowWindow(NativeWindow* window, bool visible) = 0;
    virtual void PresentFrame(NativeWindow* window, const void* pixels, UINT width, UINT height, INT pitch,
                              D3DFORMAT format) = 0;
    virtual HRESULT SetFullScreen(NativeWindow* window, UINT width, UINT height, bool fullScreen) = 0;
    // Appends what the user did since the last call; waits up to `timeoutMs` for something when there is nothing.
    virtual void PollEvents(std::vector<DisplayEvent>& events, int timeoutMs) = 0;
    // Returns the pressed button's IDxxx value, or 0 when no dialog could be shown.
    virtual int ShowMessageBox(NativeWindow* owner, const std::string& captionUtf8, const std::string& textUtf8,
                               UINT type) = 0;
};

// Chosen at first use: ZOLK_PLATFORM_DISPLAY=headless or =window forces a choice; otherwise SDL
// when $DISPLAY or $WAYLAND_DISPLAY is set and SDL can start, headless when not.
Display& CurrentDisplay();
// Forgets the choice (tests); the next CurrentDisplay() decides again.
void ForgetDisplayChoice();

Display* CreateHeadlessDisplay();
// Null when SDL's video cannot start and `forced` is false; when forced, a display whose windows fail to open.
Display* CreateSdlDisplay(bool forced);

}  // namespace zolk::platform
