#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/d3d8/debug_runtime.h"
#include "platform/registry/registry.h"
#include "platform/win32/modules.h"
#include "zolk/core/debug_mute.h"

// Which runtimes are loaded, and the mute functions once found, stay for the life of a process,
// so each case runs in a child process of its own and reports its first failed check.
namespace {

#define CHILD_CHECK(condition)                                                                                         \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "check failed: %s\n", #condition);                                                    \
            std::exit(1);                                                                                              \
        }                                                                                                              \
    } while (0)

void RequestDebugRuntime()
{
    const DWORD one = 1;
    CHILD_CHECK(ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D", "LoadDebugRuntime",
                                             REG_DWORD, &one, sizeof one) == ERROR_SUCCESS);
}

using zolk::platform::DebugRuntimeMuted;

TEST(DebugMuteDeathTest, ReachesTheReleaseRuntimeOnceLoaded)
{
    EXPECT_EXIT(
        {
            CHILD_CHECK(ZolkDebugMute(TRUE) == 0);
            CHILD_CHECK(!DebugRuntimeMuted());
            // The lookup is repeated while nothing was found, so a runtime loaded later is reached.
            CHILD_CHECK(LoadLibraryA("d3d8.dll") != nullptr);
            CHILD_CHECK(ZolkDebugMute(TRUE) == FALSE);  // the previous state, as DebugSetMute returns it
            CHILD_CHECK(DebugRuntimeMuted());
            CHILD_CHECK(ZolkDebugMute(FALSE) == TRUE);
            CHILD_CHECK(!DebugRuntimeMuted());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DebugMuteDeathTest, RuntimeMarkedLoadedByTheDeviceIsReached)
{
    EXPECT_EXIT(
        {
            CHILD_CHECK(ZolkPlatformMarkModuleLoaded("d3d8.dll"));
            {
                zolk::ScopedDebugMute mute;
                CHILD_CHECK(DebugRuntimeMuted());
            }
            CHILD_CHECK(!DebugRuntimeMuted());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DebugMuteDeathTest, CallsBothRuntimesAndReturnsTheLastResult)
{
    EXPECT_EXIT(
        {
            RequestDebugRuntime();
            CHILD_CHECK(LoadLibraryA("d3d8.dll") != nullptr);
            CHILD_CHECK(LoadLibraryA("d3d8d.dll") != nullptr);
            // Both exports switch the same stand-in runtime: the release call mutes and returns
            // FALSE, then the debug call finds it muted and returns TRUE, which is what comes back.
            CHILD_CHECK(ZolkDebugMute(TRUE) == TRUE);
            CHILD_CHECK(DebugRuntimeMuted());
            CHILD_CHECK(ZolkDebugMute(FALSE) == FALSE);
            CHILD_CHECK(!DebugRuntimeMuted());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DebugMuteDeathTest, DebugRuntimeAloneIsReached)
{
    EXPECT_EXIT(
        {
            RequestDebugRuntime();
            CHILD_CHECK(LoadLibraryA("d3d8d.dll") != nullptr);
            CHILD_CHECK(GetModuleHandleA("d3d8.dll") == nullptr);
            CHILD_CHECK(ZolkDebugMute(TRUE) == FALSE);
            CHILD_CHECK(DebugRuntimeMuted());
            CHILD_CHECK(ZolkDebugMute(FALSE) == TRUE);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
