// Hooks that let tests play the user and look at the screen. Safe to call from any thread except
// ResetWindowSystem, which belongs to the GUI thread.
#pragma once

#include <vector>

#include "platform/win32/types.h"

namespace zolk::platform {

// A key pressed and released: WM_KEYDOWN and WM_KEYUP posted to `window`, or to the focus window when null.
void SimulateKeyPress(HWND window, UINT virtualKey);
// The user switching to (true) or away from (false) the application; delivered inside the next
// PeekMessageA or GetMessageA like a real focus change.
void SimulateActivation(bool active);
// The user closing `window` (its title-bar button): WM_CLOSE is sent inside the next message retrieval.
void SimulateCloseRequest(HWND window);

// The last presented frame as 0xAARRGGBB pixels (alpha forced to 0xFF), top row first.
struct PresentedFrame {
    UINT width = 0;
    UINT height = 0;
    std::vector<DWORD> pixels;
    DWORD At(UINT x, UINT y) const { return pixels[size_t(y) * width + x]; }
};
bool GetLastPresentedFrame(PresentedFrame& frame);
UINT PresentedFrameCount();

// Back to a fresh process: windows and classes dropped without messages, queue emptied, frames
// forgotten, application inactive, display choice read again from the environment.
void ResetWindowSystem();

}  // namespace zolk::platform
