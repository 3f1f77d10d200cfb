// Presenting finished frames to a window. The device's Present calls this; the presenter keeps
// the last frame (tests read it), shows it on the screen when there is one, counts frames for
// ZOLK_PLATFORM_FRAMES and saves the last frame to ZOLK_PLATFORM_SCREENSHOT.
#pragma once

#include "platform/d3d8/d3d8types.h"
#include "platform/win32/types.h"

namespace zolk::platform {

// Presents `height` rows of `width` pixels at `pixels`, `pitch` bytes apart (negative for bottom-up).
// Accepts X8R8G8B8, A8R8G8B8, R5G6B5, X1R5G5B5 and A1R5G5B5; other formats or a null pointer give
// D3DERR_INVALIDCALL. `window` may be null for a device without a window.
HRESULT PresentFrame(HWND window, const void* pixels, UINT width, UINT height, INT pitch, D3DFORMAT format);

// Saves the last presented frame to ZOLK_PLATFORM_SCREENSHOT now, if it changed since the last save.
// Runs by itself when the program exits; a device may call it when it is released.
void FlushScreenshot();

}  // namespace zolk::platform
