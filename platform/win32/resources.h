// Module resources. A module handle stands for a table of resources that a program or test
// registers; a null module handle means the program's own module. Types and names are integer
// identifiers (MAKEINTRESOURCE) or texts compared without regard to case. All functions are
// thread-safe.
#pragma once

#include "platform/win32/types.h"

#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_BITMAPW MAKEINTRESOURCEW(2)
#define RT_RCDATAW MAKEINTRESOURCEW(10)

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
// The resource's first byte; it stays valid until the resource is unregistered or its module destroyed.
LPVOID WINAPI LockResource(HGLOBAL hResData);

// --- Program and test API ------------------------------------------------------------------
// Adds a copy of `size` bytes to a module's table under `type` and `name` (8-bit texts in the
// ANSI code page, or MAKEINTRESOURCEA identifiers). FALSE with ERROR_ALREADY_EXISTS when the
// module already holds that resource, ERROR_INVALID_HANDLE for an unknown module.
BOOL ZolkPlatformRegisterResource(HMODULE hModule, LPCSTR type, LPCSTR name, LPCVOID data, DWORD size);
// Removes a resource; its pointers become invalid. FALSE when there is none.
BOOL ZolkPlatformUnregisterResource(HMODULE hModule, LPCSTR type, LPCSTR name);
