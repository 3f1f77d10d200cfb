/*
 * Passes the Direct3D device's full-screen requests for a known window to the current Display,
 * which headless succeeds without doing anything.
 */
#include "platform/window/display_control.h"
#include "platform/window/window_state.h"

namespace zolk::platform {

bool DisplayHasScreen() { return CurrentDisplay().HasScreen(); }

HRESULT EnterFullScreen(HWND window, UINT width, UINT height)
{
    // A zero width or height is refused like an unknown window.
    if (!IsWindow(window) || width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    return CurrentDisplay().SetFullScreen(NativeWindowOf(window), width, height, true);
}

void LeaveFullScreen(HWND window)
{
    // Unknown windows are ignored and the display's result is discarded.
    if (IsWindow(window))
        CurrentDisplay().SetFullScreen(NativeWindowOf(window), 0, 0, false);
}

}  // namespace zolk::platform
