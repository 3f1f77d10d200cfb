// Diagnostics of the stand-in runtime. When the debug runtime is present (registry value
// "LoadDebugRuntime" nonzero) each failing device call prints one line to standard error,
// unless muted through the module export "DebugSetMute".
#pragma once

#include "platform/win32/types.h"

namespace zolk::platform {

// The export "DebugSetMute" of "d3d8.dll" and "d3d8d.dll": returns the previous mute state.
extern "C" BOOL DebugSetMute(BOOL mute);

bool DebugRuntimeMuted();

// Prints "call: reason" when diagnostics are on and not muted. Returns `hr` so that a failing
// call can end with `return ReportFailure("IDirect3DDevice8::CreateTexture", "...", D3DERR_INVALIDCALL);`.
HRESULT ReportFailure(const char* call, const char* reason, HRESULT hr);

// Whether "d3d8d.dll" exists, as the registry decides; read once.
bool DebugRuntimeRequested();

}  // namespace zolk::platform
