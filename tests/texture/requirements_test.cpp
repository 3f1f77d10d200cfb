// Requirement checks and creation: sizes, levels and formats corrected to each profile.
#include "texture_test_support.h"

#include <algorithm>

#include "zolk/core/api.h"
#include "zolk/format/format_info.h"
#include "zolk/texture/texture_requirements.h"

namespace zolk::test {
namespace {

using RequirementsTest = DeviceFixture;

// One row per request: the device profile, the requested sizes, levels, format and pool, and the
// values both the check and the created texture must end up with.
struct SizeCase {
    const char* name;
    DeviceProfile profile;
    // For width and height, ZOLK_DEFAULT means the argument is passed as nullptr. Levels is always
    // passed by pointer, so for levels ZOLK_DEFAULT is the value handed in.
    UINT width, height, levels;  // ZOLK_DEFAULT for absent
    D3DFORMAT format;
    D3DPOOL pool;
    UINT expectedWidth, expectedHeight, expectedLevels;
};

TEST_F(RequirementsTest, CorrectsPlainTextureRequestsToTheProfile)
{
    // Shorthand so the table rows stay on one line.
    const UINT D = ZOLK_DEFAULT;
    // Worked rows: Legacy widens 300 to the next power of two, 512, and the absent height follows
    // it, which gives 10 levels (512 down to 1). For "aspect 8", 1024x16 is cut to 128 wide, a
    // ratio of 128/16 = 8, with 8 levels from 128 to 1. For DXT1, 2x2 grows to one whole 4x4 block
    // with 3 levels. For "zero levels", 64x16 gets the full chain of 7, counted from the larger
    // side. For the scratch pool on Minimal, 100x30 is kept with 7 levels (100, 50, 25, 12, 6, 3,
    // 1).
    const SizeCase cases[] = {
        {"nothing given", DeviceProfile::Full, D, D, D, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 256, 256, 9},
        {"width only, powers of two", DeviceProfile::Legacy, 300, D, D, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 512, 512, 10},
        {"non-power-of-two kept", DeviceProfile::Full, 300, 100, D, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 300, 100, 9},
        {"square only", DeviceProfile::Minimal, 100, 30, D, D3DFMT_R5G6B5, D3DPOOL_MANAGED, 32, 32, 1},
        {"aspect 8", DeviceProfile::Legacy, 1024, 16, D, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 128, 16, 8},
        {"clamped to the limit", DeviceProfile::Legacy, 5000, 5000, D, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 2048, 2048,
         12},
        {"minimal limit", DeviceProfile::Minimal, 1000, 1000, D, D3DFMT_R5G6B5, D3DPOOL_MANAGED, 256, 256, 1},
        {"zero sizes", DeviceProfile::Full, 0, 0, D, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 1, 1, 1},
        {"DXT1 whole blocks", DeviceProfile::Full, 2, 2, D, D3DFMT_DXT1, D3DPOOL_MANAGED, 4, 4, 3},
        {"too many levels", DeviceProfile::Full, 64, 64, 20, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 64, 64, 7},
        {"fewer levels kept", DeviceProfile::Full, 64, 64, 3, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 64, 64, 3},
        {"zero levels: all", DeviceProfile::Full, 64, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 64, 16, 7},
        {"no mip maps", DeviceProfile::Minimal, 64, 64, 7, D3DFMT_R5G6B5, D3DPOOL_MANAGED, 64, 64, 1},
        {"scratch pool", DeviceProfile::Minimal, 100, 30, D, D3DFMT_UNKNOWN, D3DPOOL_SCRATCH, 100, 30, 7},
    };
    // Each case gets a fresh device for its profile, so limits from an earlier row cannot carry
    // over.
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CreateFor(c.profile);
        // These are in/out copies; the check overwrites them with the corrected values.
        UINT width = c.width, height = c.height, levels = c.levels;
        D3DFORMAT format = c.format;
        // Usage is 0 throughout. An absent size goes in as nullptr, so only the pointers that are
        // given can be written back.
        ASSERT_EQ(ZolkCheckTextureRequirements(device.Get(), c.width == D ? nullptr : &width,
                                               c.height == D ? nullptr : &height, &levels, 0, &format, c.pool),
                  S_OK);
        // Width and height are compared only when a pointer was passed, because there is nothing
        // written back otherwise.
        if (c.width != D) {
            EXPECT_EQ(width, c.expectedWidth);
        }
        if (c.height != D) {
            EXPECT_EQ(height, c.expectedHeight);
        }
        EXPECT_EQ(levels, c.expectedLevels);
        // The only scratch row asks for D3DFMT_UNKNOWN, and the check must settle on A8R8G8B8 for
        // it.
        if (c.pool == D3DPOOL_SCRATCH) {
            EXPECT_EQ(format, D3DFMT_A8R8G8B8);
        }
        // What the check settles on, the device creates.
        ComPtr<IDirect3DTexture8> texture;
        // Creation gets the original request, ZOLK_DEFAULT values included, and must arrive at the
        // same corrected sizes and level count as the check. For "nothing given", that means a
        // 256x256 top level.
        ASSERT_EQ(ZolkCreateTexture(device.Get(), c.width, c.height, c.levels, 0, c.format, c.pool,
                                    texture.ReleaseAndGetAddressOf()),
                  S_OK);
        D3DSURFACE_DESC desc{};
        // Level 0 holds the full-size surface, so its description carries the corrected width and
        // height.
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, c.expectedWidth);
        EXPECT_EQ(desc.Height, c.expectedHeight);
        EXPECT_EQ(texture->GetLevelCount(), c.expectedLevels);
    }
}

// Only the format pointer is given, so each case exercises format substitution alone: Full keeps
// R8G8B8, Legacy replaces it with X8R8G8B8, and D3DFMT_UNKNOWN resolves to A8R8G8B8.
TEST_F(RequirementsTest, ChoosesTheNearestFormatTheProfileHas)
{
    const struct {
        DeviceProfile profile;
        D3DFORMAT wanted, expected;
    } cases[] = {
        {DeviceProfile::Full, D3DFMT_R8G8B8, D3DFMT_R8G8B8},
        {DeviceProfile::Legacy, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8},
        {DeviceProfile::Legacy, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8},
        {DeviceProfile::Minimal, D3DFMT_R5G6B5, D3DFMT_R5G6B5},
    };
    for (const auto& c : cases) {
        // The profile name labels any failure with the case it came from.
        SCOPED_TRACE(ProfileName(c.profile));
        CreateFor(c.profile);
        D3DFORMAT format = c.wanted;
        // Null sizes and levels leave the size correction out entirely; the call still succeeds.
        ASSERT_EQ(ZolkCheckTextureRequirements(device.Get(), nullptr, nullptr, nullptr, 0, &format, D3DPOOL_MANAGED),
                  S_OK);
        EXPECT_EQ(format, c.expected);
    }
    // The minimal profile has only 16-bit formats; a request with alpha keeps some alpha.
    CreateFor(DeviceProfile::Minimal);
    // The exact substitute is not asserted, only that it is a 16-bit format that still has alpha
    // bits.
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    ASSERT_EQ(ZolkCheckTextureRequirements(device.Get(), nullptr, nullptr, nullptr, 0, &format, D3DPOOL_MANAGED), S_OK);
    EXPECT_EQ(LookupFormatInfo(format).bitsPerPixel, 16u);
    EXPECT_GT(LookupFormatInfo(format).alphaBits(), 0u);
}

TEST_F(RequirementsTest, CubeAndVolumeRequests)
{
    // These first cube requests run on the fixture's device as set up before any CreateFor in this
    // test. The 64 edge is kept and ZOLK_DEFAULT levels gives the full chain of 7.
    UINT size = 64, levels = ZOLK_DEFAULT;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    ASSERT_EQ(ZolkCheckCubeTextureRequirements(device.Get(), &size, &levels, 0, &format, D3DPOOL_MANAGED), S_OK);
    EXPECT_EQ(size, 64u);
    EXPECT_EQ(levels, 7u);

    UINT width = 512, height = 512, depth = 512;
    levels = ZOLK_DEFAULT;
    CreateFor(DeviceProfile::Legacy);  // volume extent 256, no volume mip maps
    ASSERT_EQ(
        ZolkCheckVolumeTextureRequirements(device.Get(), &width, &height, &depth, &levels, 0, &format, D3DPOOL_MANAGED),
        S_OK);
    // Every axis is clamped independently to the 256 volume extent, and the single level reflects
    // the missing volume mip maps.
    EXPECT_EQ(width, 256u);
    EXPECT_EQ(height, 256u);
    EXPECT_EQ(depth, 256u);
    EXPECT_EQ(levels, 1u);

    // A depth of 0 is raised to 1. Levels of 0 asks for the full chain, which runs from the 16
    // side down: 16, 8, 4, 2, 1 is 5 levels.
    width = 16, height = 8, depth = 0, levels = 0;
    CreateFor(DeviceProfile::Full);
    ASSERT_EQ(
        ZolkCheckVolumeTextureRequirements(device.Get(), &width, &height, &depth, &levels, 0, &format, D3DPOOL_MANAGED),
        S_OK);
    EXPECT_EQ(depth, 1u);
    EXPECT_EQ(levels, 5u);

    ComPtr<IDirect3DCubeTexture8> cube;
    ASSERT_EQ(
        ZolkCreateCubeTexture(device.Get(), 20, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()),
        S_OK);
    // An explicit level count that fits the 20 edge is kept as given.
    EXPECT_EQ(cube->GetLevelCount(), 2u);
    ComPtr<IDirect3DVolumeTexture8> volume;
    // ZOLK_DEFAULT levels on 8x4x2 gives 4 levels (8, 4, 2, 1). ZOLK_DEFAULT usage and
    // D3DFMT_UNKNOWN must also be accepted.
    ASSERT_EQ(ZolkCreateVolumeTexture(device.Get(), 8, 4, 2, ZOLK_DEFAULT, ZOLK_DEFAULT, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, volume.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(volume->GetLevelCount(), 4u);
}

TEST_F(RequirementsTest, RefusesBadArgumentsAndWritesNothingBack)
{
    UINT width = 100, height = 30, levels = 5;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    // A null device is refused before any output is touched.
    EXPECT_EQ(ZolkCheckTextureRequirements(nullptr, &width, &height, &levels, 0, &format, D3DPOOL_MANAGED),
              D3DERR_INVALIDCALL);
    // A pool value outside the enumerated pools is refused.
    EXPECT_EQ(ZolkCheckTextureRequirements(device.Get(), &width, &height, &levels, 0, &format, D3DPOOL(4)),
              D3DERR_INVALIDCALL);
    // A usage flag the check does not accept is refused.
    EXPECT_EQ(ZolkCheckTextureRequirements(device.Get(), &width, &height, &levels, 0x10, &format, D3DPOOL_MANAGED),
              D3DERR_INVALIDCALL);
    // All three refusals must leave the in/out arguments as they were.
    EXPECT_EQ(width, 100u);
    EXPECT_EQ(levels, 5u);
    EXPECT_EQ(format, D3DFMT_A8R8G8B8);

    CreateFor(DeviceProfile::Minimal);  // no cube or volume textures at all
    UINT size = 16;
    EXPECT_EQ(ZolkCheckCubeTextureRequirements(device.Get(), &size, &levels, 0, &format, D3DPOOL_MANAGED),
              D3DERR_NOTAVAILABLE);
    // NOTAVAILABLE also leaves the size and format untouched.
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(format, D3DFMT_A8R8G8B8);

    ComPtr<IDirect3DTexture8> texture;
    // A null output pointer is refused even though the device and request are valid.
    EXPECT_EQ(ZolkCreateTexture(device.Get(), 8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkCreateTexture(nullptr, 8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf()),
              D3DERR_INVALIDCALL);
    ComPtr<IDirect3DVolumeTexture8> volume;
    // Creation reports the same NOTAVAILABLE as the check for a profile without volume textures.
    EXPECT_EQ(ZolkCreateVolumeTexture(device.Get(), 8, 8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED,
                                      volume.ReleaseAndGetAddressOf()),
              D3DERR_NOTAVAILABLE);
}

TEST_F(RequirementsTest, RefusesBlockSizesWhoseRoundUpOverflows)
{
    // Rounding these up to whole 4x4 blocks passes the 32-bit limit: no size can be answered.
    struct Case {
        const char* name;
        UINT width, height;
        D3DPOOL pool;
    };
    // For example, 0xFFFFFFFE rounded up to a multiple of 4 would be 0x100000000, which no UINT
    // holds. 0xFFFFFFFD overflows the same way, on the height axis.
    const Case refused[] = {
        {"width wraps, scratch", 0xFFFFFFFEu, 4, D3DPOOL_SCRATCH},
        {"height wraps, scratch", 4, 0xFFFFFFFDu, D3DPOOL_SCRATCH},
        {"largest width, scratch", 0xFFFFFFFEu, 0xFFFFFFFEu, D3DPOOL_SCRATCH},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        UINT width = c.width, height = c.height, levels = 1;
        D3DFORMAT format = D3DFMT_DXT1;
        EXPECT_EQ(ZolkCheckTextureRequirements(device.Get(), &width, &height, &levels, 0, &format, c.pool),
                  D3DERR_INVALIDCALL);
        // The refused request must come back unchanged on both axes.
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // The cube check gets the larger side, so the overflowing one is always the one tested.
        UINT size = std::max(c.width, c.height);
        EXPECT_EQ(ZolkCheckCubeTextureRequirements(device.Get(), &size, &levels, 0, &format, c.pool),
                  D3DERR_INVALIDCALL);
        // The volume check must refuse on width or height alone; the small depth it was given
        // stays unwritten.
        UINT depth = 2;
        EXPECT_EQ(
            ZolkCheckVolumeTextureRequirements(device.Get(), &width, &height, &depth, &levels, 0, &format, c.pool),
            D3DERR_INVALIDCALL);
        EXPECT_EQ(depth, 2u);
    }

    // The last sizes that still round up to whole blocks are answered.
    UINT width = 0xFFFFFFFCu, height = 0xFFFFFFF9u, levels = 1;
    D3DFORMAT format = D3DFMT_DXT1;
    // With the scratch pool these sizes are not cut to a profile limit. 0xFFFFFFFC is already a
    // whole number of blocks, and 0xFFFFFFF9 rounds up to that same 0xFFFFFFFC without passing 32
    // bits.
    ASSERT_EQ(ZolkCheckTextureRequirements(device.Get(), &width, &height, &levels, 0, &format, D3DPOOL_SCRATCH), S_OK);
    EXPECT_EQ(width, 0xFFFFFFFCu);
    EXPECT_EQ(height, 0xFFFFFFFCu);
}

}  // namespace
}  // namespace zolk::test
