/*
 * Checks that the capabilities a device reports are set by the device profile it was created for.
 * Each parameterized instance creates a device for one row of kProfiles, then compares the
 * reported texture limits and capability bits with that row. It also checks that the Direct3D
 * object reports byte-identical caps for the default adapter. A separate test covers how the
 * current profile is chosen: an explicit choice wins over an environment variable, and anything
 * unrecognised falls back to Full.
 */
#include <cstring>

#include "tests/platform/d3d8/device_fixture.h"

namespace zolk::platform::testing {
namespace {

// One profile's expected caps: the three DWORDs are compared as numbers, and each bool says
// whether the matching capability bit must be set.
struct ProfileCaps {
    DeviceProfile profile;
    DWORD maxTextureSize;
    DWORD maxVolumeExtent;
    DWORD maxAspectRatio;
    bool pow2;
    bool squareOnly;
    bool mipmaps;
    bool cubeMaps;
    bool volumeMaps;
    bool volumeMipmaps;
    bool dynamicTextures;
    bool alphaBlending;
    bool clipsPretransformed;
};

// Minimal is the only row that allows square textures only, has a volume extent of 0 and has an
// aspect ratio limit of 1; Full is the only row that drops the power-of-two rule.
const ProfileCaps kProfiles[] = {
    //  profile                 size  vol  aspect pow2   square mip    cube   volume volmip dynamic blend  cliptl
    // clang-format off
    {DeviceProfile::Full,    4096, 512, 4096, false, false, true,  true,  true,  true,  true,  true,  true},
    {DeviceProfile::Legacy,  2048, 256, 8,    true,  false, true,  true,  true,  false, false, true,  false},
    {DeviceProfile::Minimal, 256,  0,   1,    true,  true,  false, false, false, false, false, false, false},
    // clang-format on
};

// SetUp runs before each test body, so every instance works on a device made for its own row.
class CapsTest : public DeviceTest, public ::testing::WithParamInterface<ProfileCaps> {
protected:
    void SetUp() override { CreateFor(GetParam().profile); }
};

TEST_P(CapsTest, ProfileDecidesTheFieldsTheLibraryReads)
{
    const ProfileCaps& expected = GetParam();
    D3DCAPS8 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(caps.AdapterOrdinal, 0u);
    EXPECT_EQ(caps.MaxTextureWidth, expected.maxTextureSize);
    EXPECT_EQ(caps.MaxTextureHeight, expected.maxTextureSize);
    EXPECT_EQ(caps.MaxVolumeExtent, expected.maxVolumeExtent);
    EXPECT_EQ(caps.MaxTextureAspectRatio, expected.maxAspectRatio);
    // True when any bit of bit is set in field.
    const auto has = [&](DWORD field, DWORD bit) { return (field & bit) != 0; };
    EXPECT_EQ(has(caps.TextureCaps, D3DPTEXTURECAPS_POW2), expected.pow2);
    // The power-of-two flags for cube and volume maps are expected only when the profile has both
    // pow2 and that kind of texture: Legacy must report both, Minimal neither, because it has no
    // cube or volume maps, and Full neither, because pow2 is false.
    EXPECT_EQ(has(caps.TextureCaps, D3DPTEXTURECAPS_CUBEMAP_POW2), expected.pow2 && expected.cubeMaps);
    EXPECT_EQ(has(caps.TextureCaps, D3DPTEXTURECAPS_VOLUMEMAP_POW2), expected.pow2 && expected.volumeMaps);
    // The conditional non-power-of-two bit must be clear in every profile, including Full, which
    // has no power-of-two restriction at all.
    EXPECT_FALSE(has(caps.TextureCaps, D3DPTEXTURECAPS_NONPOW2CONDITIONAL));
    EXPECT_EQ(has(caps.TextureCaps, D3DPTEXTURECAPS_SQUAREONLY), expected.squareOnly);
    EXPECT_EQ(has(caps.TextureCaps, D3DPTEXTURECAPS_MIPMAP), expected.mipmaps);
    EXPECT_EQ(has(caps.TextureCaps, D3DPTEXTURECAPS_CUBEMAP), expected.cubeMaps);
    EXPECT_EQ(has(caps.TextureCaps, D3DPTEXTURECAPS_MIPCUBEMAP), expected.cubeMaps && expected.mipmaps);
    EXPECT_EQ(has(caps.TextureCaps, D3DPTEXTURECAPS_VOLUMEMAP), expected.volumeMaps);
    EXPECT_EQ(has(caps.TextureCaps, D3DPTEXTURECAPS_MIPVOLUMEMAP), expected.volumeMipmaps);
    EXPECT_EQ(has(caps.Caps2, D3DCAPS2_DYNAMICTEXTURES), expected.dynamicTextures);
    // Blending counts only when source SRCALPHA and destination INVSRCALPHA are both offered; one
    // without the other fails the row's expectation.
    EXPECT_EQ(has(caps.SrcBlendCaps, D3DPBLENDCAPS_SRCALPHA) && has(caps.DestBlendCaps, D3DPBLENDCAPS_INVSRCALPHA),
              expected.alphaBlending);
    EXPECT_EQ(has(caps.PrimitiveMiscCaps, D3DPMISCCAPS_CLIPTLVERTS), expected.clipsPretransformed);
    // Sprites without blending fall back to the alpha test, which every profile offers.
    EXPECT_TRUE(has(caps.AlphaCmpCaps, D3DPCMPCAPS_GREATEREQUAL));
}

TEST_P(CapsTest, DirectObjectAnswersLikeTheDevice)
{
    D3DCAPS8 fromDevice{}, fromDirect3D{};
    ASSERT_EQ(device->GetDeviceCaps(&fromDevice), D3D_OK);
    ASSERT_EQ(direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &fromDirect3D), D3D_OK);
    // Compares every byte of the two structures, so a difference in any field, including ones not
    // checked above, fails the test.
    EXPECT_EQ(std::memcmp(&fromDevice, &fromDirect3D, sizeof fromDevice), 0);
    EXPECT_EQ(device->GetDeviceCaps(nullptr), D3DERR_INVALIDCALL);
    // Adapter 1 is refused even with a valid output pointer.
    EXPECT_EQ(direct3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &fromDirect3D), D3DERR_INVALIDCALL);
}

// Names each instance after its profile, so a failure reports which profile it came from.
INSTANTIATE_TEST_SUITE_P(Profiles, CapsTest, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return ProfileName(info.param.profile); });

TEST(DeviceProfileTest, EnvironmentChoosesUnlessATestHasChosen)
{
    // Clears any profile an earlier test set, since an explicit choice would hide the environment
    // variable being checked here.
    ClearDeviceProfile();
    setenv("ZOLK_PLATFORM_DEVICE", "legacy", 1);
    EXPECT_EQ(CurrentDeviceProfile(), DeviceProfile::Legacy);
    setenv("ZOLK_PLATFORM_DEVICE", "minimal", 1);
    EXPECT_EQ(CurrentDeviceProfile(), DeviceProfile::Minimal);
    // An unrecognised value and an unset variable both give Full.
    setenv("ZOLK_PLATFORM_DEVICE", "something", 1);
    EXPECT_EQ(CurrentDeviceProfile(), DeviceProfile::Full);
    unsetenv("ZOLK_PLATFORM_DEVICE");
    EXPECT_EQ(CurrentDeviceProfile(), DeviceProfile::Full);
    setenv("ZOLK_PLATFORM_DEVICE", "minimal", 1);
    // Set after the variable already says minimal, to show the explicit choice wins over it.
    SetDeviceProfile(DeviceProfile::Legacy);
    EXPECT_EQ(CurrentDeviceProfile(), DeviceProfile::Legacy);
    // Clears both the explicit choice and the variable, so later tests are not affected.
    ClearDeviceProfile();
    unsetenv("ZOLK_PLATFORM_DEVICE");
}

}  // namespace
}  // namespace zolk::platform::testing
