// SurfaceLock and VolumeLock: direct or scratch, discard or not, widened partial locks, bad regions.
#include "texture_test_support.h"

#include "zolk/core/result.h"

namespace zolk::test {
namespace {

using LockTest = DeviceFixture;

// One row of the discard table: `levels` is the texture's level count, `flags` goes to Lock,
// `partial` locks only the top-left 8 x 8 quarter instead of the whole level, and `discards` is
// whether D3DLOCK_DISCARD must reach the platform flags.
struct DiscardCase {
    const char* name;
    UINT levels;
    DWORD flags;
    bool partial;
    bool discards;
};

// Dynamic default-pool textures lock in place, and discard is chosen only for a whole-level write.
// One level always discards, several levels only with LOCK_ALLOW_DISCARD, and a read-only or
// partial lock never does, even when allowed. Every case also expects D3DLOCK_NOSYSLOCK and a
// READONLY bit that follows LOCK_READ_ONLY.
TEST_F(LockTest, DiscardsOnlyWholeWritesOfSingleLevelDynamicTexturesOrWhenAllowed)
{
    const DiscardCase cases[] = {
        {"whole write, one level", 1, 0, false, true},
        {"whole write, several levels", 3, 0, false, false},
        {"whole write, several levels, allowed", 3, LOCK_ALLOW_DISCARD, false, true},
        {"read-only, one level", 1, LOCK_READ_ONLY, false, false},
        {"partial, one level", 1, 0, true, false},
        {"partial, allowed", 3, LOCK_ALLOW_DISCARD, true, false},
    };
    for (const DiscardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh texture per case, since the level count is part of the case; level 0 is the one
        // locked.
        auto texture = Texture(16, 16, c.levels, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
        auto surface = Level(texture.Get(), 0);
        const RECT part{0, 0, 8, 8};
        SurfaceLock lock;
        BlitEndpoint endpoint;
        // After the surface come the palette, the rectangle (null for the whole level), the colour
        // key and the flags, as FillsTheEndpointFromTheSurface shows for the colour key.
        ASSERT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, c.partial ? &part : nullptr, 0, c.flags), S_OK);
        EXPECT_FALSE(lock.UsesScratch());
        EXPECT_EQ((lock.PlatformFlags() & D3DLOCK_DISCARD) != 0, c.discards);
        EXPECT_TRUE(lock.PlatformFlags() & D3DLOCK_NOSYSLOCK);
        EXPECT_EQ((lock.PlatformFlags() & D3DLOCK_READONLY) != 0, (c.flags & LOCK_READ_ONLY) != 0);
    }
}

// A 16 x 8 R5G6B5 level locked at (3, 2)-(9, 7). The endpoint takes the format, palette and colour
// key as passed, the whole level as its extent, and a region 6 x 5 texels big (9 - 3, 7 - 2).
TEST_F(LockTest, FillsTheEndpointFromTheSurface)
{
    auto texture = Texture(16, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    PALETTEENTRY palette[256] = {};
    const RECT rect{3, 2, 9, 7};
    SurfaceLock lock;
    BlitEndpoint endpoint;
    ASSERT_EQ(lock.Lock(endpoint, surface.Get(), palette, &rect, 0x123456, 0), S_OK);
    EXPECT_EQ(endpoint.format, D3DFMT_R5G6B5);
    // A surface is a single slice, so no slice pitch is reported.
    EXPECT_EQ(endpoint.slicePitch, 0);
    // At least 16 texels of 2 bytes; the platform may pad rows.
    EXPECT_GE(endpoint.rowPitch, 32);
    EXPECT_EQ(endpoint.extent.right, 16u);
    EXPECT_EQ(endpoint.extent.bottom, 8u);
    EXPECT_EQ(endpoint.extent.back, 1u);
    // Ordinary formats lock exactly the rectangle, so the region starts at the locked memory.
    EXPECT_EQ(endpoint.region.left, 0u);
    EXPECT_EQ(endpoint.region.top, 0u);
    EXPECT_EQ(endpoint.region.right, 6u);
    EXPECT_EQ(endpoint.region.bottom, 5u);
    // With no flags the endpoint asks for dithering.
    EXPECT_EQ(endpoint.dither, 1u);
    EXPECT_EQ(endpoint.colorKey, 0x123456u);
    EXPECT_EQ(endpoint.palette, palette);
}

// Where a whole lock of the surface puts its first byte, and its pitch.
struct WholeLock {
    BYTE* bits;
    INT pitch;
};
// Takes a read-only lock of the whole level only to learn its base address and pitch, and unlocks
// at once. The widening test compares a later partial lock's address against this base, so it
// relies on the level keeping the same memory between locks.
WholeLock LockWhole(IDirect3DSurface8* surface)
{
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    surface->UnlockRect();
    return {static_cast<BYTE*>(locked.pBits), locked.Pitch};
}

// Each case gives the rectangle asked for and the texel corner the lock must widen it to: whole 4
// x 4 blocks for DXT, whole two-texel pairs for YUY2. It also gives the bytes and texels of one
// block or pair, and the region expected relative to that corner. DXT1 (5, 6)-(7, 7) widens to
// corner (4, 4), leaving the region (1, 2)-(3, 3).
struct WideningCase {
    const char* name;
    D3DFORMAT format;
    UINT width, height, level;
    RECT rect;
    UINT lockedLeft, lockedTop;  // texel origin of the locked rectangle
    UINT bytesPerUnit, unitWidth, unitHeight;
    // Left, top, right, bottom, front, back.
    TexelBox region;
};

TEST_F(LockTest, WidensPartialLocksToWholeBlocksAndPairs)
{
    // In "YUY2 odd edge" the rectangle (7, 1)-(8, 3) starts on the second texel of a pair, so the
    // lock begins at x = 6 and the region spans columns 1 to 2. Rows need no widening, so the
    // locked top stays 1 and the region's rows are 0 to 2.
    const WideningCase cases[] = {
        {"DXT1 inside", D3DFMT_DXT1, 16, 16, 0, {5, 6, 7, 7}, 4, 4, 8, 4, 4, {1, 2, 3, 3, 0, 1}},
        {"DXT1 small level, whole", D3DFMT_DXT1, 8, 8, 2, {1, 1, 2, 2}, 0, 0, 8, 4, 4, {1, 1, 2, 2, 0, 1}},
        {"DXT5 edge", D3DFMT_DXT5, 16, 16, 0, {12, 0, 16, 3}, 12, 0, 16, 4, 4, {0, 0, 4, 3, 0, 1}},
        {"YUY2 pair", D3DFMT_YUY2, 8, 2, 0, {3, 0, 5, 2}, 2, 0, 4, 2, 1, {1, 0, 3, 2, 0, 1}},
        {"YUY2 odd edge", D3DFMT_YUY2, 8, 4, 0, {7, 1, 8, 3}, 6, 1, 4, 2, 1, {1, 0, 2, 2, 0, 1}},
    };
    for (const WideningCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Enough levels to reach `c.level`. Level 2 of the 8 x 8 DXT1 texture is 2 x 2, smaller
        // than one block, and still locks directly.
        auto texture = Texture(c.width, c.height, c.level + 1, 0, c.format, D3DPOOL_MANAGED);
        auto surface = Level(texture.Get(), c.level);
        const WholeLock whole = LockWhole(surface.Get());
        SurfaceLock lock;
        BlitEndpoint endpoint;
        ASSERT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, &c.rect, 0, 0), S_OK);
        EXPECT_FALSE(lock.UsesScratch());
        // Whole rows of units down, where the pitch counts block rows for DXT, plus whole units
        // across. For "DXT5 edge" that is 0 rows and 12 / 4 = 3 blocks of 16 bytes, 48 bytes in.
        const BYTE* expected = whole.bits + std::ptrdiff_t(whole.pitch) * (c.lockedTop / c.unitHeight) +
            (c.lockedLeft / c.unitWidth) * c.bytesPerUnit;
        EXPECT_EQ(endpoint.pixels, expected);
        EXPECT_EQ(endpoint.region.left, c.region.left);
        EXPECT_EQ(endpoint.region.top, c.region.top);
        EXPECT_EQ(endpoint.region.right, c.region.right);
        EXPECT_EQ(endpoint.region.bottom, c.region.bottom);
    }
}

// An empty rectangle is accepted. D3DERR_INVALIDCALL comes for any edge outside the 16 x 8 level,
// a negative coordinate, a right or bottom edge before the left or top one, and a null surface.
TEST_F(LockTest, ChecksRectanglesAgainstTheSurface)
{
    auto texture = Texture(16, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    const struct {
        RECT rect;
        HRESULT expected;
    } cases[] = {
        {{2, 2, 2, 2}, S_OK},  // empty
        {{0, 0, 16, 8}, S_OK},
        {{0, 0, 17, 8}, D3DERR_INVALIDCALL},
        {{0, 0, 16, 9}, D3DERR_INVALIDCALL},
        {{-1, 0, 4, 4}, D3DERR_INVALIDCALL},
        {{0, -1, 4, 4}, D3DERR_INVALIDCALL},
        {{0, 0, -4, 4}, D3DERR_INVALIDCALL},
        {{5, 0, 4, 4}, D3DERR_INVALIDCALL},
        {{0, 5, 4, 4}, D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases) {
        SurfaceLock lock;
        BlitEndpoint endpoint;
        EXPECT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, &c.rect, 0, 0), c.expected)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
    SurfaceLock lock;
    BlitEndpoint endpoint;
    EXPECT_EQ(lock.Lock(endpoint, nullptr, nullptr, nullptr, 0, 0), D3DERR_INVALIDCALL);
}

// The second Lock reuses the same SurfaceLock, so relocking an already locked object is exercised
// too.
TEST_F(LockTest, ManagedAndSystemMemorySurfacesLockDirectlyUnlessAScratchIsAsked)
{
    for (const D3DPOOL pool : {D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM}) {
        auto texture = Texture(8, 8, 1, 0, D3DFMT_A8R8G8B8, pool);
        auto surface = Level(texture.Get(), 0);
        SurfaceLock lock;
        BlitEndpoint endpoint;
        ASSERT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, nullptr, 0, 0), S_OK);
        EXPECT_FALSE(lock.UsesScratch());
        ASSERT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, nullptr, 0, LOCK_USE_SCRATCH), S_OK);
        EXPECT_TRUE(lock.UsesScratch());
    }
}

// Texel i is seed XOR i * 0x01030507; with seed 0x11223344 texel 1 is 0x10213643. Multiplying by
// an odd constant gives every index a distinct term.
std::vector<DWORD> Pattern(UINT count, DWORD seed)
{
    std::vector<DWORD> texels(count);
    for (UINT i = 0; i < count; ++i)
        texels[i] = seed ^ (i * 0x01030507u);
    return texels;
}

// The default-pool level is filled through a system-memory texture and UpdateTexture. Every
// SurfaceLock on it then goes through a scratch copy, read in and, unless read-only, written back
// when the lock ends.
TEST_F(LockTest, DefaultPoolLevelsAreReadAndWrittenThroughAScratchCopy)
{
    auto target = Texture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    auto staging = Texture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    const std::vector<DWORD> before = Pattern(64, 0x11223344);
    WriteTexels32(Level(staging.Get(), 0).Get(), before, 8);
    ASSERT_EQ(device->UpdateTexture(staging.Get(), target.Get()), D3D_OK);
    auto surface = Level(target.Get(), 0);

    {
        // A read-only lock sees the contents and writes nothing back.
        SurfaceLock lock;
        BlitEndpoint endpoint;
        ASSERT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, nullptr, 0, LOCK_READ_ONLY), S_OK);
        EXPECT_TRUE(lock.UsesScratch());
        // The scratch starts with the level's contents; the write that follows lands only in the
        // scratch and must be dropped when the read-only lock leaves scope.
        EXPECT_EQ(*static_cast<DWORD*>(endpoint.pixels), before[0]);
        *static_cast<DWORD*>(endpoint.pixels) = 0xDEADBEEF;
    }
    EXPECT_EQ(ReadTexels32(surface.Get()), before);

    // A whole write skips the copy in and writes the whole scratch back.
    const std::vector<DWORD> after = Pattern(64, 0xA5A5A5A5);
    WriteTexels32(surface.Get(), after, 8);
    EXPECT_EQ(ReadTexels32(surface.Get()), after);

    // A partial write keeps the rest of the level.
    {
        // Texel (1, 1) of an 8-wide level is index 1 * 8 + 1 = 9, the one entry changed in
        // `expected` below.
        const RECT rect{1, 1, 2, 2};
        SurfaceLock lock;
        BlitEndpoint endpoint;
        ASSERT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, &rect, 0, 0), S_OK);
        EXPECT_TRUE(lock.UsesScratch());
        *static_cast<DWORD*>(endpoint.pixels) = 0x01020304;
    }
    std::vector<DWORD> expected = after;
    expected[9] = 0x01020304;
    EXPECT_EQ(ReadTexels32(surface.Get()), expected);
}

TEST_F(LockTest, StandaloneSurfacesUseAScratchOnlyWhenThePlatformWillNotLockThem)
{
    // A render target created without lockability makes SurfaceLock fall back to a scratch that it
    // writes back; a lockable one is locked in place.
    for (const BOOL lockable : {TRUE, FALSE}) {
        SCOPED_TRACE(lockable ? "lockable" : "not lockable");
        ComPtr<IDirect3DSurface8> target;
        ASSERT_EQ(device->CreateRenderTarget(8, 4, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, lockable,
                                             target.ReleaseAndGetAddressOf()),
                  D3D_OK);
        const std::vector<DWORD> texels = Pattern(32, 0xFF000000);
        {
            SurfaceLock lock;
            BlitEndpoint endpoint;
            ASSERT_EQ(lock.Lock(endpoint, target.Get(), nullptr, nullptr, 0, 0), S_OK);
            EXPECT_EQ(lock.UsesScratch(), !lockable);
            // Rows go through the endpoint's pitch, which may differ from the 32 bytes (8 texels
            // of 4 bytes) each row holds.
            for (UINT y = 0; y < 4; ++y)
                std::memcpy(static_cast<BYTE*>(endpoint.pixels) + endpoint.rowPitch * y, &texels[y * 8], 32);
        }
        EXPECT_EQ(ReadTexels32(target.Get()), texels);
    }
}

// Level 2 of an 8 x 8 DXT1 texture is 2 x 2, smaller than one 4 x 4 block, and in the default pool
// it goes through a scratch. The region keeps its texel coordinates because the block corner is
// (0, 0).
TEST_F(LockTest, ScratchOfASmallBlockLevelHasWholeBlocks)
{
    auto target = Texture(8, 8, 3, 0, D3DFMT_DXT1, D3DPOOL_DEFAULT);
    auto surface = Level(target.Get(), 2);  // 2 x 2
    const RECT rect{1, 1, 2, 2};
    SurfaceLock lock;
    BlitEndpoint endpoint;
    ASSERT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, &rect, 0, 0), S_OK);
    EXPECT_TRUE(lock.UsesScratch());
    EXPECT_EQ(endpoint.region.left, 1u);
    EXPECT_EQ(endpoint.region.bottom, 2u);
    EXPECT_EQ(endpoint.extent.right, 2u);  // the level's size, not the scratch's
}

// The second Lock on the same object must release the first. The third fails its check, since (9,
// 9) lies outside the 8 x 8 level, without leaving the earlier lock held. The plain LockRect
// afterwards succeeds only if nothing holds the level.
TEST_F(LockTest, LockingAgainUnlocksFirstAndFailuresLeaveNothingLocked)
{
    auto texture = Texture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto surface = Level(texture.Get(), 0);
    SurfaceLock lock;
    BlitEndpoint endpoint;
    ASSERT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, nullptr, 0, 0), S_OK);
    ASSERT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, nullptr, 0, LOCK_READ_ONLY), S_OK);
    const RECT bad{0, 0, 9, 9};
    EXPECT_EQ(lock.Lock(endpoint, surface.Get(), nullptr, &bad, 0, 0), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);  // nothing still holds it
    surface->UnlockRect();
}

// --- Volumes ---------------------------------------------------------------------------------

TEST_F(LockTest, DefaultPoolVolumesThatAreNotDynamicCannotBeLocked)
{
    // A non-dynamic default-pool volume is refused both for a direct lock and for a read-only
    // scratch lock.
    auto texture = VolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    auto volume = Level(texture.Get(), 0);
    VolumeLock lock;
    BlitEndpoint endpoint;
    EXPECT_EQ(lock.Lock(endpoint, volume.Get(), nullptr, nullptr, 0, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(lock.Lock(endpoint, volume.Get(), nullptr, nullptr, 0, LOCK_READ_ONLY | LOCK_USE_SCRATCH),
              D3DERR_INVALIDCALL);
}

// Boxes are checked like rectangles with depth added. An empty box passes; right past 16, bottom
// past 8, back past 4, front after back, or left after right fails.
TEST_F(LockTest, VolumeBoxesAreCheckedWidenedAndMadeRelative)
{
    auto texture = VolumeTexture(16, 8, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED);
    auto volume = Level(texture.Get(), 0);
    const struct {
        D3DBOX box;
        HRESULT expected;
    } checks[] = {
        {{2, 2, 2, 2, 1, 1}, S_OK},
        {{0, 0, 17, 8, 0, 4}, D3DERR_INVALIDCALL},
        {{0, 0, 16, 9, 0, 4}, D3DERR_INVALIDCALL},
        {{0, 0, 16, 8, 0, 5}, D3DERR_INVALIDCALL},
        {{0, 0, 16, 8, 3, 2}, D3DERR_INVALIDCALL},
        {{5, 0, 4, 8, 0, 4}, D3DERR_INVALIDCALL},
    };
    for (const auto& c : checks) {
        VolumeLock lock;
        BlitEndpoint endpoint;
        EXPECT_EQ(lock.Lock(endpoint, volume.Get(), nullptr, &c.box, 0, 0), c.expected);
    }
    D3DLOCKED_BOX whole{};
    ASSERT_EQ(volume->LockBox(&whole, nullptr, D3DLOCK_READONLY), D3D_OK);
    volume->UnlockBox();

    // The box (5, 6, 1)-(7, 7, 3) widens to block corner (4, 4) at slice 1. Its first byte is one
    // slice, one block row and one 8-byte DXT1 block past the base. The region is (1, 2, 0)-(3, 3,
    // 2): depth is made relative but not widened.
    const D3DBOX box{5, 6, 7, 7, 1, 3};
    VolumeLock lock;
    BlitEndpoint endpoint;
    ASSERT_EQ(lock.Lock(endpoint, volume.Get(), nullptr, &box, 0, 0), S_OK);
    EXPECT_EQ(endpoint.pixels, static_cast<BYTE*>(whole.pBits) + whole.SlicePitch + whole.RowPitch + 8);
    EXPECT_EQ(endpoint.region.left, 1u);
    EXPECT_EQ(endpoint.region.top, 2u);
    EXPECT_EQ(endpoint.region.right, 3u);
    EXPECT_EQ(endpoint.region.bottom, 3u);
    EXPECT_EQ(endpoint.region.front, 0u);
    EXPECT_EQ(endpoint.region.back, 2u);
    // The extent keeps the whole volume's depth of 4.
    EXPECT_EQ(endpoint.extent.back, 4u);
    EXPECT_EQ(endpoint.slicePitch, whole.SlicePitch);
}

// Same rule as for surfaces: a whole lock of a single-level dynamic volume discards, and a
// two-level one only with LOCK_ALLOW_DISCARD.
TEST_F(LockTest, DynamicVolumesDiscardLikeSurfaces)
{
    for (const UINT levels : {1u, 2u}) {
        auto texture = VolumeTexture(4, 4, 4, levels, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
        auto volume = Level(texture.Get(), 0);
        VolumeLock lock;
        BlitEndpoint endpoint;
        ASSERT_EQ(lock.Lock(endpoint, volume.Get(), nullptr, nullptr, 0, 0), S_OK);
        EXPECT_EQ((lock.PlatformFlags() & D3DLOCK_DISCARD) != 0, levels == 1);
        ASSERT_EQ(lock.Lock(endpoint, volume.Get(), nullptr, nullptr, 0, LOCK_ALLOW_DISCARD), S_OK);
        EXPECT_TRUE(lock.PlatformFlags() & D3DLOCK_DISCARD);
    }
}

// Fills texel (x, y, z) with z * 100 + y * 10 + x and takes a read-only scratch snapshot of box
// (1, 1, 1)-(3, 2, 3). The volume is then locked again for writing while the snapshot is still
// held.
TEST_F(LockTest, AVolumeSnapshotLeavesTheVolumeFreeToLock)
{
    auto texture = VolumeTexture(4, 2, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    auto volume = Level(texture.Get(), 0);
    {
        VolumeLock writer;
        BlitEndpoint endpoint;
        ASSERT_EQ(writer.Lock(endpoint, volume.Get(), nullptr, nullptr, 0, 0), S_OK);
        for (UINT z = 0; z < 3; ++z)
            for (UINT y = 0; y < 2; ++y)
                for (UINT x = 0; x < 4; ++x)
                    reinterpret_cast<DWORD*>(static_cast<BYTE*>(endpoint.pixels) + endpoint.slicePitch * z +
                                             endpoint.rowPitch * y)[x] = z * 100 + y * 10 + x;
    }
    VolumeLock reader;
    BlitEndpoint snapshot;
    const D3DBOX box{1, 1, 3, 2, 1, 3};
    ASSERT_EQ(reader.Lock(snapshot, volume.Get(), nullptr, &box, 0, LOCK_READ_ONLY | LOCK_USE_SCRATCH), S_OK);
    EXPECT_TRUE(reader.UsesScratch());
    // This writer can lock the volume while the snapshot lives only because the scratch lock holds
    // no platform lock on it.
    VolumeLock writer;
    BlitEndpoint endpoint;
    ASSERT_EQ(writer.Lock(endpoint, volume.Get(), nullptr, nullptr, 0, 0), S_OK);
    *static_cast<DWORD*>(endpoint.pixels) = 0xFFFFFFFF;
    const auto texel = [&](UINT x, UINT y, UINT z) {
        return reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(snapshot.pixels) + snapshot.slicePitch * z +
                                              snapshot.rowPitch * y)[x];
    };
    EXPECT_EQ(texel(0, 0, 0), 0u);  // the snapshot keeps the old contents
    // The snapshot's region is addressed from the volume's origin, not the box's. Its corner (1,
    // 1, 1) reads 111 and (2, 1, 2) reads 212.
    EXPECT_EQ(texel(snapshot.region.left, snapshot.region.top, snapshot.region.front), 111u);
    EXPECT_EQ(texel(snapshot.region.right - 1, snapshot.region.top, snapshot.region.back - 1), 212u);
}

}  // namespace
}  // namespace zolk::test
