// Registry reading. HKEY_LOCAL_MACHINE values come from the text file named by
// ZOLK_PLATFORM_REGISTRY (format in README.md, "Registry file"), read at first use; tests can
// also set and remove values in-process. Key and value names are case-insensitive.
// All functions are thread-safe.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));
using PHKEY = HKEY*;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Opens an existing key (a key exists when it or a key below it holds values or is named in
// the file). A null or empty subkey opens `hKey` itself. Only HKEY_LOCAL_MACHINE holds keys.
LONG WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
// A null name reads the key's default value. With lpData null only the type and size are
// reported; a buffer smaller than the value gives ERROR_MORE_DATA and the size needed.
LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData);
LONG WINAPI RegCloseKey(HKEY hKey);

// --- Program and test API ------------------------------------------------------------------
// Sets a value under HKEY_LOCAL_MACHINE (or a key opened from it), creating the key. The bytes
// are copied; a REG_SZ value should include its terminating zero, as the platform stores it.
LONG ZolkPlatformSetRegistryValue(HKEY hKey, LPCSTR lpSubKey, LPCSTR lpValueName, DWORD dwType, LPCVOID lpData,
                                  DWORD cbData);
// Removes one value; ERROR_FILE_NOT_FOUND when there is none. The key stays.
LONG ZolkPlatformRemoveRegistryValue(HKEY hKey, LPCSTR lpSubKey, LPCSTR lpValueName);
// Forgets every value and reads the file named by ZOLK_PLATFORM_REGISTRY again (none when the
// variable is unset or empty). Returns ERROR_FILE_NOT_FOUND when the file cannot be read and
// ERROR_INVALID_DATA when some of its lines could not be read (the others are kept; each bad
// line is reported on standard error).
LONG ZolkPlatformResetRegistry();
