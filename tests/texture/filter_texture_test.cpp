// ZolkFilterTexture: default filters, chaining, source levels, cube faces and volumes.
#include "texture_test_support.h"

#include "zolk/blit/filter.h"
#include "zolk/core/api.h"
#include "zolk/texture/surface_loading.h"
#include "zolk/texture/texture_filtering.h"

namespace zolk::test {
namespace {

using FilterTextureTest = DeviceFixture;

// Gives each texel position a fixed, opaque colour. x and y are multiplied by two constants and
// XORed, the low 24 bits become RGB, and alpha is forced to 0xFF, so the pattern is irregular but
// the same on every call.
DWORD Noise(UINT x, UINT y)
{
    const UINT h = (x * 73856093u) ^ (y * 19349663u);
    return 0xFF000000u | (h & 0xFFFFFF);
}

// Lays Noise out row by row with x fastest, so texel (x, y) sits at index y * width + x, matching
// the tests that pass width as the row length to WriteTexels32.
std::vector<DWORD> NoiseImage(UINT width, UINT height)
{
    std::vector<DWORD> texels;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            texels.push_back(Noise(x, y));
    return texels;
}

// Size of a mip level along one axis, halved once per level and never below 1. For example,
// Half(16, 2) = 4, and Half(16, 5) = 0 is clamped to 1.
UINT Half(UINT size, UINT level) { return std::max(size >> level, 1u); }

// A texture with noise in level 0 and every level below computed by `reference` from level
// 0 alone (`chained` false) or from the level above (`chained` true) with `filter`.
ComPtr<IDirect3DTexture8> Reference(DeviceFixture& fixture, IDirect3DDevice8* device, UINT width, UINT height,
                                    UINT levels, DWORD filter, bool chained)
{
    ComPtr<IDirect3DTexture8> texture;
    // Same format and pool as the textures under test, so the two can be compared texel for texel.
    EXPECT_EQ(device->CreateTexture(width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                    texture.ReleaseAndGetAddressOf()),
              D3D_OK);
    ComPtr<IDirect3DSurface8> top;
    texture->GetSurfaceLevel(0, top.ReleaseAndGetAddressOf());
    WriteTexels32(top.Get(), NoiseImage(width, height), width);
    // Each level from 1 on is produced in turn. With chained true, level n reads level n - 1,
    // which has already been filtered, so results build on each other down the chain; with false,
    // every level reads the untouched noise in level 0.
    for (UINT level = 1; level < levels; ++level) {
        ComPtr<IDirect3DSurface8> source, destination;
        texture->GetSurfaceLevel(chained ? level - 1 : 0, source.ReleaseAndGetAddressOf());
        texture->GetSurfaceLevel(level, destination.ReleaseAndGetAddressOf());
        EXPECT_EQ(
            ZolkLoadSurfaceFromSurface(destination.Get(), nullptr, nullptr, source.Get(), nullptr, nullptr, filter, 0),
            S_OK);
    }
    (void)fixture;
    return texture;
}

// Compares every level from `first` up to a's level count, so b must have at least as many levels.
// The message names the level that differs.
void ExpectSameLevels(IDirect3DTexture8* a, IDirect3DTexture8* b, UINT first = 0)
{
    for (UINT level = first; level < a->GetLevelCount(); ++level) {
        ComPtr<IDirect3DSurface8> sa, sb;
        a->GetSurfaceLevel(level, sa.ReleaseAndGetAddressOf());
        b->GetSurfaceLevel(level, sb.ReleaseAndGetAddressOf());
        EXPECT_EQ(ReadTexels32(sa.Get()), ReadTexels32(sb.Get())) << "level " << level;
    }
}

// A 256 x 256 texture with 9 levels runs down to 1 x 1. With both source level and filter at
// ZOLK_DEFAULT, every level must equal a box filter applied from the level just above.
TEST_F(FilterTextureTest, DefaultsToChainedBoxFilteringForPowersOfTwo)
{
    auto texture = Texture(256, 256, 9, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    WriteTexels32(Level(texture.Get(), 0).Get(), NoiseImage(256, 256), 256);
    ASSERT_EQ(ZolkFilterTexture(texture.Get(), nullptr, ZOLK_DEFAULT, ZOLK_DEFAULT), S_OK);
    auto reference = Reference(*this, device.Get(), 256, 256, 9, ZOLK_FILTER_BOX, true);
    ExpectSameLevels(texture.Get(), reference.Get());
}

// Levels are 100x60, 50x30, 25x15, 12x7, 6x3, 3x1 and 1x1, so the sizes are not powers of two.
// With source level 0 and the filter at ZOLK_DEFAULT, every level must equal triangle plus dither
// applied straight from level 0.
TEST_F(FilterTextureTest, DefaultsToDitheredTriangleFromTheSourceOtherwise)
{
    auto texture = Texture(100, 60, 7, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    WriteTexels32(Level(texture.Get(), 0).Get(), NoiseImage(100, 60), 100);
    ASSERT_EQ(ZolkFilterTexture(texture.Get(), nullptr, 0, ZOLK_DEFAULT), S_OK);
    auto reference = Reference(*this, device.Get(), 100, 60, 7, ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_DITHER, false);
    ExpectSameLevels(texture.Get(), reference.Get());
}

TEST_F(FilterTextureTest, PointChainsAndLinearDoesNot)
{
    // Each filter is paired with the order of work it is expected to use: chained from the level
    // above, or each level from level 0.
    const struct {
        DWORD filter;
        bool chained;
    } cases[] = {{ZOLK_FILTER_POINT, true}, {ZOLK_FILTER_LINEAR, false}, {ZOLK_FILTER_TRIANGLE, false}};
    for (const auto& c : cases) {
        // Labels any failure in this iteration with the filter value.
        SCOPED_TRACE(c.filter);
        // Odd sizes, so that no step is an exact halving and the order of work shows in the texels.
        auto texture = Texture(27, 45, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        // Six levels: 27x45, 13x22, 6x11, 3x5, 1x2 and 1x1.
        WriteTexels32(Level(texture.Get(), 0).Get(), NoiseImage(27, 45), 27);
        ASSERT_EQ(ZolkFilterTexture(texture.Get(), nullptr, 0, c.filter), S_OK);
        auto reference = Reference(*this, device.Get(), 27, 45, 6, c.filter, c.chained);
        ExpectSameLevels(texture.Get(), reference.Get());
        // The other order of work gives other texels, so the comparison above tells them apart.
        auto other = Reference(*this, device.Get(), 27, 45, 6, c.filter, !c.chained);
        // Level 3 (3 x 5) has been through three resampling steps in the chained order but only
        // one in the other order, so the two references are compared there.
        EXPECT_NE(ReadTexels32(Level(other.Get(), 3).Get()), ReadTexels32(Level(reference.Get(), 3).Get()));
    }
}

TEST_F(FilterTextureTest, SourceLevelsBoundTheWork)
{
    // Five square levels of 16, 8, 4, 2 and 1 texels, each filled with one flat grey of level *
    // 0x111111. Level 4 starts as 0xFF444444, and any level rewritten from a flat source takes
    // that source's grey.
    auto texture = Texture(16, 16, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    for (UINT level = 0; level < 5; ++level)
        WriteTexels32(Level(texture.Get(), level).Get(),
                      std::vector<DWORD>(Half(16, level) * Half(16, level), 0xFF000000u | level * 0x111111u),
                      Half(16, level));
    // Source level 5 equals the level count and is refused.
    EXPECT_EQ(ZolkFilterTexture(texture.Get(), nullptr, 5, ZOLK_FILTER_BOX), D3DERR_INVALIDCALL);
    // Source level 4 is the last level, so nothing lies below it to filter and it keeps its own
    // grey.
    EXPECT_EQ(ZolkFilterTexture(texture.Get(), nullptr, 4, ZOLK_FILTER_BOX), S_OK);
    EXPECT_EQ(ReadTexels32(Level(texture.Get(), 4).Get()).at(0), 0xFF444444u);
    // From level 2, levels 3 and 4 are rewritten from the flat 0xFF222222 while levels 0 to 2 stay
    // as written. Level 3 therefore expects min(3, 2) * 0x111111 = 0x222222.
    ASSERT_EQ(ZolkFilterTexture(texture.Get(), nullptr, 2, ZOLK_FILTER_BOX), S_OK);
    // Every level's first texel is checked, covering both the untouched levels and the rewritten
    // ones.
    for (UINT level = 0; level < 5; ++level)
        EXPECT_EQ(ReadTexels32(Level(texture.Get(), level).Get()).at(0), 0xFF000000u | std::min(level, 2u) * 0x111111u)
            << level;
}

TEST_F(FilterTextureTest, RefusesWhatIsNoTexture)
{
    EXPECT_EQ(ZolkFilterTexture(nullptr, nullptr, 0, ZOLK_DEFAULT), D3DERR_INVALIDCALL);
    // A real resource that is not a texture: a 64-byte vertex buffer, cast below to a base texture
    // pointer.
    ComPtr<IDirect3DVertexBuffer8> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, buffer.ReleaseAndGetAddressOf()), D3D_OK);
    // Only GetType, shared by every resource, is called before the type is known.
    EXPECT_EQ(
        ZolkFilterTexture(reinterpret_cast<IDirect3DBaseTexture8*>(static_cast<IDirect3DResource8*>(buffer.Get())),
                          nullptr, 0, ZOLK_DEFAULT),
        D3DERR_INVALIDCALL);
    auto texture = Texture(8, 8, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    EXPECT_EQ(ZolkFilterTexture(texture.Get(), nullptr, 0, 0x99), D3DERR_INVALIDCALL);  // the blit refuses it
}

TEST_F(FilterTextureTest, CubeTexturesFilterEveryFaceWithMirroredEdges)
{
    ComPtr<IDirect3DCubeTexture8> cube;
    // Faces of 16 x 16 with 3 levels: 16, 8 and 4.
    ASSERT_EQ(device->CreateCubeTexture(16, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()),
              D3D_OK);
    const std::vector<DWORD> noise = NoiseImage(16, 16);
    for (UINT face = 0; face < 6; ++face) {
        ComPtr<IDirect3DSurface8> top;
        ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, top.ReleaseAndGetAddressOf()), D3D_OK);
        std::vector<DWORD> texels = noise;
        // Every face gets the same noise except texel 0, which holds the face index, so a level
        // filtered from the wrong face's source fails the comparison.
        texels[0] = 0xFF000000u | face;
        WriteTexels32(top.Get(), texels, 16);
    }
    ASSERT_EQ(ZolkFilterTexture(cube.Get(), nullptr, 0, ZOLK_FILTER_TRIANGLE), S_OK);

    // Each face matches a plain texture filtered with the mirror flags, and faces differ where
    // their sources differ.
    auto mirrored = Texture(16, 16, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    // The one plain texture's level 0 is rewritten for each face, and filtering from source level
    // 0 rewrites levels 1 and 2, so each reference depends only on the current face.
    for (UINT face = 0; face < 6; ++face) {
        std::vector<DWORD> texels = noise;
        texels[0] = 0xFF000000u | face;
        WriteTexels32(Level(mirrored.Get(), 0).Get(), texels, 16);
        ASSERT_EQ(ZolkFilterTexture(mirrored.Get(), nullptr, 0,
                                    ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_MIRROR_U | ZOLK_FILTER_MIRROR_V |
                                        ZOLK_FILTER_MIRROR_W),
                  S_OK);
        // Level 0 is skipped because it was written directly, not filtered.
        for (UINT level = 1; level < 3; ++level) {
            ComPtr<IDirect3DSurface8> surface;
            ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, surface.ReleaseAndGetAddressOf()), D3D_OK);
            EXPECT_EQ(ReadTexels32(surface.Get()), ReadTexels32(Level(mirrored.Get(), level).Get()))
                << "face " << face << " level " << level;
        }
    }
}

TEST_F(FilterTextureTest, VolumeTexturesChainWithTheBoxFilter)
{
    // Four levels: 8x8x4, 4x4x2, 2x2x1 and 1x1x1.
    auto texture = VolumeTexture(8, 8, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    {
        // The enclosing block ends the lock's lifetime before filtering starts.
        auto top = Level(texture.Get(), 0);
        VolumeLock lock;
        BlitEndpoint endpoint;
        ASSERT_EQ(lock.Lock(endpoint, top.Get(), nullptr, nullptr, 0, 0), S_OK);
        // Slices 0 and 1 get blue 0 and slices 2 and 3 get blue 0x40, so only depth varies and the
        // results can be traced by hand.
        for (UINT z = 0; z < 4; ++z)
            for (UINT y = 0; y < 8; ++y)
                for (UINT x = 0; x < 8; ++x)
                    reinterpret_cast<DWORD*>(static_cast<BYTE*>(endpoint.pixels) + endpoint.slicePitch * z +
                                             endpoint.rowPitch * y)[x] = 0xFF000000u | (z / 2) * 0x40;
    }
    // At level 1, slice 0 averages slices 0 and 1 to blue 0, and slice 1 averages slices 2 and 3
    // to 0x40.
    ASSERT_EQ(ZolkFilterTexture(texture.Get(), nullptr, 0, ZOLK_DEFAULT), S_OK);
    D3DLOCKED_BOX locked{};
    ASSERT_EQ(texture->LockBox(1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<const DWORD*>(locked.pBits), 0xFF000000u);
    // The first texel of the second slice of level 1, one SlicePitch past the start.
    EXPECT_EQ(*reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + locked.SlicePitch), 0xFF000040u);
    texture->UnlockBox(1);
    // Level 2 has depth 1, so its single slice averages 0 and 0x40 to 0x20. Level 3, at 1x1x1,
    // keeps 0x20.
    ASSERT_EQ(texture->LockBox(3, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<const DWORD*>(locked.pBits), 0xFF000020u);
    texture->UnlockBox(3);
}

}  // namespace
}  // namespace zolk::test
