// What the Direct3D device needs of the window system besides presenting: to be told when the
// application is deactivated (a full-screen device is then lost) and to take the display full-screen.
#pragma once

#include "platform/win32/types.h"

namespace zolk::platform {

// Called on the GUI thread, inside PeekMessageA or GetMessageA, before the windows receive
// WM_ACTIVATEAPP, whenever the application gains or loses the user's focus.
using ActivationListener = void (*)(bool active, void* context);

// Adding the same pair twice registers it once. Listeners may remove themselves while called.
bool AddActivationListener(ActivationListener listener, void* context);
void RemoveActivationListener(ActivationListener listener, void* context);

// Whether the application has the user's focus (true from the first shown window on, headless included).
bool ApplicationActive();

// Whether windows are real windows on a screen (SDL) rather than headless.
bool DisplayHasScreen();

// Takes the display full-screen at width x height with `window` covering it; headless this only
// records the request. A null or unknown window gives D3DERR_INVALIDCALL.
HRESULT EnterFullScreen(HWND window, UINT width, UINT height);
void LeaveFullScreen(HWND window);

}  // namespace zolk::platform
