/*
 * ReportFailure hands the caller's HRESULT back unchanged. It prints a failing call's name and
 * reason to standard error only while output is not muted and the registry value LoadDebugRuntime
 * is a nonzero DWORD. The value is queried afresh each time. The mute flag is one process-wide
 * boolean that DebugSetMute swaps.
 */
#include "platform/d3d8/debug_runtime.h"

#include <cstdio>

#include "platform/registry/registry.h"

namespace zolk::platform {

namespace {
bool g_muted = false;
}  // namespace

extern "C" BOOL DebugSetMute(BOOL mute)
{
    const BOOL previous = g_muted ? TRUE : FALSE;
    g_muted = mute != FALSE;
    return previous;
}

bool DebugRuntimeMuted() { return g_muted; }

bool DebugRuntimeRequested()
{
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D", &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG status =
        RegQueryValueExA(key, "LoadDebugRuntime", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_DWORD && value != 0;
}

HRESULT ReportFailure(const char* call, const char* reason, HRESULT hr)
{
    if (!g_muted && DebugRuntimeRequested())
        std::fprintf(stderr, "Direct3D8: %s: %s\n", call, reason);
    return hr;
}

}  // namespace zolk::platform
