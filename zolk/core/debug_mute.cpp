#include "zolk/core/debug_mute.h"

#include "platform/win32/modules.h"

namespace {

using MuteFunction = BOOL (*)(BOOL);

// Found on first use and then kept; the lookup is idempotent, so racing first calls only repeat it.
MuteFunction g_releaseMute = nullptr;
MuteFunction g_debugMute = nullptr;

// Only a module that is already loaded is asked; this never loads a runtime by itself.
MuteFunction FindMuteFunction(const char* moduleName)
{
    if (!GetModuleHandleA(moduleName))
        return nullptr;
    HMODULE module = LoadLibraryA(moduleName);
    if (!module)
        return nullptr;
    // Exports travel as FARPROC; the neutral function type void() keeps the cast back warning-free.
    return reinterpret_cast<MuteFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DebugSetMute")));
}

}  // namespace

BOOL WINAPI ZolkDebugMute(BOOL mute)
{
    if (!g_releaseMute && !g_debugMute) {
        g_releaseMute = FindMuteFunction("d3d8.dll");
        g_debugMute = FindMuteFunction("d3d8d.dll");
    }
    BOOL result = 0;
    if (g_releaseMute)
        result = g_releaseMute(mute);
    if (g_debugMute)
        result = g_debugMute(mute);
    return result;
}
