/*
 * Exercises the emulated module table. It covers load counting and case-insensitive names with an
 * implied ".dll", exact-case export lookup, and exports that other parts register. It also covers
 * the debug runtime, which exists only while a registry value asks for it, modules marked to stay
 * loaded, and modules the program creates and destroys. Each test frees every load it makes, since
 * the next test expects the runtime to start unloaded.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/d3d8/debug_runtime.h"
#include "platform/registry/registry.h"
#include "platform/win32/errors.h"
#include "platform/win32/modules.h"

namespace {

constexpr const char* kDirect3DKey = "Software\\Microsoft\\Direct3D";

using MuteFunction = BOOL (*)(BOOL);

// Casting through a plain function-pointer type keeps both conversions between function pointer
// types, giving DebugSetMute's BOOL(BOOL) signature.
MuteFunction AsMute(FARPROC proc) { return reinterpret_cast<MuteFunction>(reinterpret_cast<void (*)()>(proc)); }

// Sets LoadDebugRuntime to the 4-byte DWORD 1, or removes it, and ignores the removal's result so
// it can be called when the value is absent. An ASSERT here only returns from this helper, not
// from the calling test.
void RequestDebugRuntime(bool on)
{
    if (on) {
        const DWORD one = 1;
        ASSERT_EQ(
            ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, "LoadDebugRuntime", REG_DWORD, &one, 4),
            ERROR_SUCCESS);
    } else {
        ZolkPlatformRemoveRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, "LoadDebugRuntime");
    }
}

TEST(Modules, TheProgramIsAlwaysThere)
{
    HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), program);
    // The program module carries none of the runtime's exports.
    EXPECT_EQ(GetProcAddress(program, "DebugSetMute"), nullptr);
}

TEST(Modules, RuntimeIsLoadedBetweenLoadAndFree)
{
    // Relies on every earlier test having freed each load of the runtime it made.
    EXPECT_EQ(GetModuleHandleA("d3d8.dll"), nullptr);

    HMODULE first = LoadLibraryA("D3D8.DLL");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetModuleHandleA("d3d8.dll"), first);
    EXPECT_EQ(GetModuleHandleA("D3d8"), first) << "\".dll\" is implied";
    HMODULE second = LoadLibraryA("d3d8.dll");
    EXPECT_EQ(second, first);

    // Two loads need two frees: the first free only lowers the count.
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(GetModuleHandleA("d3d8.dll"), first) << "one load is still counted";
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleA("d3d8.dll"), nullptr);
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(first)) << "an unloaded module cannot be freed again";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(Modules, ExportsAreFoundByExactName)
{
    HMODULE runtime = LoadLibraryA("d3d8.dll");
    ASSERT_NE(runtime, nullptr);
    MuteFunction mute = AsMute(GetProcAddress(runtime, "DebugSetMute"));
    ASSERT_NE(mute, nullptr);
    // The export returns the previous mute state, so FALSE then TRUE means it started unmuted, and
    // the second call restores that for later tests.
    EXPECT_EQ(mute(TRUE), FALSE);
    EXPECT_TRUE(zolk::platform::DebugRuntimeMuted()) << "the export is the runtime's own switch";
    EXPECT_EQ(mute(FALSE), TRUE);

    SetLastError(0);
    EXPECT_EQ(GetProcAddress(runtime, "debugsetmute"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(runtime, "NoSuchExport"), nullptr);
    // Ordinal 1 is not an export either.
    EXPECT_EQ(GetProcAddress(runtime, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_TRUE(FreeLibrary(runtime));
    EXPECT_EQ(GetProcAddress(runtime, "DebugSetMute"), nullptr) << "not after it was unloaded";
}

// Returns 7, distinct from both TRUE and FALSE, so a result of 7 proves the registered pointer
// itself was called.
BOOL FakeValidator(BOOL) { return 7; }

TEST(Modules, OtherPartsPublishExports)
{
    const FARPROC validator = reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeValidator));
    // Registration matches the module name regardless of case and works before the module is
    // loaded. An unknown module fails with ERROR_MOD_NOT_FOUND.
    EXPECT_TRUE(ZolkPlatformRegisterExport("D3D8.dll", "ZolkTestExport", validator));
    SetLastError(0);
    EXPECT_FALSE(ZolkPlatformRegisterExport("other.dll", "ZolkTestExport", validator));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

    HMODULE runtime = LoadLibraryA("d3d8.dll");
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(AsMute(GetProcAddress(runtime, "ZolkTestExport"))(FALSE), 7);
    EXPECT_TRUE(FreeLibrary(runtime));
}

TEST(Modules, UnknownModulesAreNotFound)
{
    SetLastError(0);
    // Only emulated modules can be loaded, so a system library name is unknown here.
    EXPECT_EQ(LoadLibraryA("kernel32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleA("kernel32.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    int notAModule = 0;
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&notAModule)));
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&notAModule), "DebugSetMute"), nullptr);
}

TEST(Modules, DebugRuntimeExistsOnlyWhenTheRegistryAsksForIt)
{
    // With the value removed the debug runtime does not exist at all, not merely unloaded.
    RequestDebugRuntime(false);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("d3d8d.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

    RequestDebugRuntime(true);
    HMODULE debug = LoadLibraryA("d3d8d.dll");
    ASSERT_NE(debug, nullptr);
    EXPECT_NE(debug, GetModuleHandleA(nullptr));
    EXPECT_NE(GetProcAddress(debug, "DebugSetMute"), nullptr);
    EXPECT_EQ(GetModuleHandleA("d3d8.dll"), nullptr) << "loading the debug runtime loads nothing else";

    RequestDebugRuntime(false);
    // The registry is consulted only at load time.
    EXPECT_EQ(GetModuleHandleA("d3d8d.dll"), debug) << "a loaded module stays until it is freed";
    EXPECT_TRUE(FreeLibrary(debug));
    EXPECT_EQ(GetModuleHandleA("d3d8d.dll"), nullptr);
    // Once freed with the value off, it cannot be loaded again.
    EXPECT_EQ(LoadLibraryA("d3d8d.dll"), nullptr);
}

// Marking is for the rest of the process, so it runs in a child process of its own.
TEST(ModulesDeathTest, MarkedRuntimeStaysLoaded)
{
    // The && chain stops at the first false step, so exit code 0 means every step held. A marked
    // runtime stays loaded after the load/free pair, d3d8d.dll cannot be marked while the registry
    // value is off, and an unknown name is refused.
    EXPECT_EXIT(
        {
            RequestDebugRuntime(false);
            const bool ok = GetModuleHandleA("d3d8.dll") == nullptr && ZolkPlatformMarkModuleLoaded("d3d8.dll") &&
                GetModuleHandleA("d3d8.dll") != nullptr && !ZolkPlatformMarkModuleLoaded("d3d8d.dll") &&
                GetLastError() == DWORD(ERROR_MOD_NOT_FOUND) && FreeLibrary(LoadLibraryA("d3d8.dll")) &&
                GetModuleHandleA("d3d8.dll") != nullptr && !ZolkPlatformMarkModuleLoaded("other.dll");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Modules, CreatedModulesCanBeDestroyedOnce)
{
    // Created modules get fresh handles, distinct from the program and from each other.
    HMODULE module = ZolkPlatformCreateModule();
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module, GetModuleHandleA(nullptr));
    HMODULE other = ZolkPlatformCreateModule();
    EXPECT_NE(other, module);
    EXPECT_TRUE(ZolkPlatformDestroyModule(other));
    EXPECT_TRUE(ZolkPlatformDestroyModule(module));
    // A second destroy of the same handle fails.
    EXPECT_FALSE(ZolkPlatformDestroyModule(module));
    EXPECT_FALSE(ZolkPlatformDestroyModule(GetModuleHandleA(nullptr))) << "the program is not a created module";
    EXPECT_FALSE(ZolkPlatformDestroyModule(nullptr));
}

}  // namespace
