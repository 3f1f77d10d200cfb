/*
 * Answers GetVersionExA from one process-wide record that tests can replace, or turn into a
 * failure with a null record. The caller's size field is checked before the copy and written back
 * after it, so a substituted record's own size field never reaches the caller.
 */
#include "platform/win32/version.h"

namespace {

// The stand-in's own record: the NT family, version 5.1.
constexpr OSVERSIONINFOA kStandInVersion = {sizeof(OSVERSIONINFOA), 5, 1, 2600, VER_PLATFORM_WIN32_NT,
                                            "Service Pack 3"};

// The default member values are the answer after ZolkPlatformRestoreVersion.
struct VersionAnswer {
    bool fails = false;
    OSVERSIONINFOA record = kStandInVersion;
};

// Process-wide and unsynchronised: only tests change it.
VersionAnswer g_answer;

}  // namespace

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation)
{
    if (lpVersionInformation == nullptr || lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return FALSE;
    if (g_answer.fails)
        return FALSE;
    *lpVersionInformation = g_answer.record;
    lpVersionInformation->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    return TRUE;
}

void ZolkPlatformSubstituteVersion(const OSVERSIONINFOA* record)
{
    // Resetting first means a non-null record given after a null one clears the failure again.
    g_answer = {};
    if (record == nullptr)
        g_answer.fails = true;
    else
        g_answer.record = *record;
}

void ZolkPlatformRestoreVersion() { g_answer = {}; }
