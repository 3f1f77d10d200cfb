// Operating-system version record. The stand-in reports the NT family unless a test substitutes another record.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

// Fails (FALSE) for a null record or one whose size field is not sizeof(OSVERSIONINFOA).
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);

// --- Test API -------------------------------------------------------------------------------
// Makes GetVersionExA answer with this record (its size field is ignored); null makes it fail.
void ZolkPlatformSubstituteVersion(const OSVERSIONINFOA* record);
// Back to the stand-in's own record.
void ZolkPlatformRestoreVersion();
