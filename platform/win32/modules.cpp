/*
 * Answers module and export queries from the shared ModuleTable. Each entry point checks its
 * arguments and reads the debug-runtime registry flag where needed, then runs its body under the
 * table's mutex through Locked. A handle is a Module's address. Built-in runtimes count as loaded
 * through LoadLibraryA counts or a pin. Exports added by ZolkPlatformRegisterExport are read back
 * by GetProcAddress.
 */
#include "platform/win32/modules.h"

#include <cstring>

#include "platform/d3d8/debug_runtime.h"
#include "platform/win32/errors.h"
#include "platform/win32/guarded_call.h"
#include "platform/win32/module_table.h"

using zolk::platform::GuardedCall;
using zolk::platform::Module;
using zolk::platform::ModuleTable;

namespace {

// Runs `body` on the locked singleton table inside GuardedCall; the mutex is not recursive, so a
// body must not call another Locked function.
template <class Result, class Body>
Result Locked(Result failure, Body&& body)
{
    return GuardedCall<Result>(failure, [&] {
        ModuleTable& table = ModuleTable::Instance();
        std::lock_guard lock(table.mutex);
        return body(table);
    });
}

// The built-in module that may be loaded under `name` now, or null with the reason set.
// The debug runtime exists only while the registry asks for it; the registry is read before
// the module table is locked, so the two locks are never held together.
Module* FindLoadable(ModuleTable& table, const char* name, bool debugRuntimeRequested)
{
    Module* module = table.FindBuiltIn(name);
    // Hides the debug runtime only while it is unloaded: with the registry value off, "D3D8D"
    // folds to "d3d8d.dll" and fails with ERROR_MOD_NOT_FOUND, but a runtime already pinned or
    // loaded stays reachable.
    if (module && module == table.FindBuiltIn("d3d8d.dll") && !debugRuntimeRequested && !module->IsLoaded())
        module = nullptr;
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

}  // namespace

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    return Locked<HMODULE>(nullptr, [&](ModuleTable& table) -> HMODULE {
        // The program is never a built-in and always counts as loaded, so no count changes.
        if (!lpModuleName)
            return ModuleTable::HandleOf(table.Program());
        Module* module = table.FindBuiltIn(lpModuleName);
        if (!module || !module->IsLoaded()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return ModuleTable::HandleOf(*module);
    });
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName)
{
    if (!lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool debugRuntimeRequested = zolk::platform::DebugRuntimeRequested();
    return Locked<HMODULE>(nullptr, [&](ModuleTable& table) -> HMODULE {
        Module* module = FindLoadable(table, lpLibFileName, debugRuntimeRequested);
        if (!module)
            return nullptr;
        ++module->loadCount;
        return ModuleTable::HandleOf(*module);
    });
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
    return Locked<BOOL>(FALSE, [&](ModuleTable& table) -> BOOL {
        // FromHandle would map a null handle to the program, so it is refused first.
        Module* module = hLibModule ? table.FromHandle(hLibModule) : nullptr;
        if (!module || !module->IsLoaded()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Only built-in counts move, never below zero: after two LoadLibraryA calls, two
        // FreeLibrary calls reach 0 and a third fails unless the module is pinned.
        if (module->kind == Module::Kind::BuiltIn && module->loadCount > 0)
            --module->loadCount;
        return TRUE;
    });
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    return Locked<FARPROC>(nullptr, [&](ModuleTable& table) -> FARPROC {
        Module* module = hModule ? table.FromHandle(hModule) : nullptr;
        if (!module || !module->IsLoaded()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // Ordinals are refused before the map lookup would read them as text.
        if (IS_INTRESOURCE(lpProcName)) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        const auto found = module->exports.find(lpProcName);
        if (found == module->exports.end()) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        return found->second;
    });
}

BOOL ZolkPlatformRegisterExport(LPCSTR moduleName, LPCSTR symbol, FARPROC function)
{
    if (!moduleName || !symbol || IS_INTRESOURCE(symbol) || !function) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Locked<BOOL>(FALSE, [&](ModuleTable& table) -> BOOL {
        // Neither the registry flag nor loading is checked, so exports can be published before the
        // module is loadable.
        Module* module = table.FindBuiltIn(moduleName);
        if (!module) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        module->exports[symbol] = function;
        return TRUE;
    });
}

BOOL ZolkPlatformMarkModuleLoaded(LPCSTR moduleName)
{
    if (!moduleName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool debugRuntimeRequested = zolk::platform::DebugRuntimeRequested();
    return Locked<BOOL>(FALSE, [&](ModuleTable& table) -> BOOL {
        Module* module = FindLoadable(table, moduleName, debugRuntimeRequested);
        if (!module)
            return FALSE;
        // Nothing here clears a pin, so FreeLibrary cannot unload the module.
        module->pinned = true;
        return TRUE;
    });
}

HMODULE ZolkPlatformCreateModule()
{
    return Locked<HMODULE>(nullptr,
                           [&](ModuleTable& table) -> HMODULE { return ModuleTable::HandleOf(*table.Create()); });
}

BOOL ZolkPlatformDestroyModule(HMODULE hModule)
{
    return Locked<BOOL>(FALSE, [&](ModuleTable& table) -> BOOL {
        // Null, program, built-in and unknown handles all fail here.
        if (!table.Destroy(hModule)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        return TRUE;
    });
}
