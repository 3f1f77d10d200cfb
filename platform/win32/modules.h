// Modules and exported symbols. The stand-in answers for its built-in modules: the program
// itself (GetModuleHandleA(nullptr)), "d3d8.dll" (the release runtime) and "d3d8d.dll" (the
// debug runtime, which exists only when the registry value LoadDebugRuntime under
// HKEY_LOCAL_MACHINE\Software\Microsoft\Direct3D is a nonzero REG_DWORD). Module names are
// case-insensitive and ".dll" is implied when a name has no extension. A built-in runtime counts
// as loaded after LoadLibraryA (until the matching FreeLibrary) or after the runtime marks it
// loaded. All functions are thread-safe.
#pragma once

#include "platform/win32/types.h"

// Null when the module is not loaded.
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
// Null (ERROR_MOD_NOT_FOUND) for names that are not built-in modules.
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
// Symbols are looked up by name, case-sensitively; ordinals are not exported.
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// --- Program and test API ------------------------------------------------------------------
// Publishes `function` under `symbol` in a built-in module ("d3d8.dll" or "d3d8d.dll"),
// replacing an earlier one of that name. FALSE (ERROR_MOD_NOT_FOUND) for other modules.
BOOL ZolkPlatformRegisterExport(LPCSTR moduleName, LPCSTR symbol, FARPROC function);
// Marks a built-in runtime loaded for the rest of the process, as an import of the program
// would. The runtime calls this when a program first uses it. FALSE when the module does not
// exist (ERROR_MOD_NOT_FOUND: unknown, or the debug runtime when the registry does not ask for it).
BOOL ZolkPlatformMarkModuleLoaded(LPCSTR moduleName);
// A new module of the program's making, with an empty resource table (see resources.h).
// Null on allocation failure.
HMODULE ZolkPlatformCreateModule();
// Destroys a module made by ZolkPlatformCreateModule with its resources; resource pointers
// handed out for it become invalid. FALSE (ERROR_INVALID_HANDLE) for any other handle.
BOOL ZolkPlatformDestroyModule(HMODULE hModule);
