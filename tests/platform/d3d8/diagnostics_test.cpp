/*
 * Checks the debug runtime's reporting. DebugSetMute returns the mute state it replaces. When the
 * LoadDebugRuntime registry value is set, each failing call writes one line to stderr naming the
 * interface method and the reason. Muting silences that line, and without the registry value
 * nothing is written even when unmuted.
 */
#include "platform/d3d8/debug_runtime.h"
#include "platform/registry/registry.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace zolk::platform::testing {
namespace {

class DiagnosticsTest : public DeviceTest { };

// Expects mute to be off at the start, and switches it back off at the end.
TEST_F(DiagnosticsTest, MutingReturnsThePreviousState)
{
    EXPECT_EQ(DebugSetMute(TRUE), FALSE);
    EXPECT_TRUE(DebugRuntimeMuted());
    EXPECT_EQ(DebugSetMute(FALSE), TRUE);
    EXPECT_FALSE(DebugRuntimeMuted());
}

TEST_F(DiagnosticsTest, DebugRuntimeNamesEachFailingCallUnlessMuted)
{
    const DWORD on = 1;
    // Sets LoadDebugRuntime to the DWORD 1 through the platform's registry layer before the
    // failing call.
    ASSERT_EQ(ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D", "LoadDebugRuntime",
                                           REG_DWORD, &on, sizeof on),
              ERROR_SUCCESS);
    ComPtr<IDirect3DTexture8> texture;
    ::testing::internal::CaptureStderr();
    // A width of 0 is an invalid size, which produces the report checked next.
    EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf()),
              D3DERR_INVALIDCALL);
    const std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported, "Direct3D8: IDirect3DDevice8::CreateTexture: sizes must not be 0\n");

    // Keeps the previous state and restores it afterwards, so the mute does not carry into later
    // tests.
    const BOOL previous = DebugSetMute(TRUE);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    DebugSetMute(previous);
    // With the value removed, the third failing call shows that nothing is reported even though
    // mute is off.
    ZolkPlatformRemoveRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D", "LoadDebugRuntime");

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace zolk::platform::testing
