/*
 * Checks which locks each kind of resource allows by pool, usage and flags. A surface takes one
 * lock at a time while buffer locks nest. Also checks which texture, cube and volume creations
 * each device profile accepts. CreationLimitsTest is parameterised by case so that its SetUp
 * builds the device for the row's profile before the body runs. CreationKindsTest sets each
 * profile itself and clears it at the end.
 */
#include "tests/platform/d3d8/device_fixture.h"

namespace zolk::platform::testing {
namespace {

class LockTest : public DeviceTest { };

// Each case uses one 8×8 single-level A8R8G8B8 texture, locked once through the texture and once
// through its level's surface. The result is expected from both.
struct TextureLockCase {
    const char* name;
    DWORD usage;
    D3DPOOL pool;
    const RECT* rect;
    DWORD flags;
    HRESULT result;
};

// The top-left quarter of the 8×8 level, used to show that DISCARD needs a whole-level lock.
const RECT kPart{0, 0, 4, 4};

TEST_F(LockTest, TextureLevelsFollowTheirPool)
{
    // In the default pool only dynamic textures lock, even read-only. DISCARD works only on a
    // dynamic texture's whole level, and NOSYSLOCK is accepted on system memory.
    const TextureLockCase cases[] = {
        {"managed", 0, D3DPOOL_MANAGED, nullptr, 0, D3D_OK},
        {"system memory", 0, D3DPOOL_SYSTEMMEM, nullptr, 0, D3D_OK},
        {"scratch", 0, D3DPOOL_SCRATCH, nullptr, 0, D3D_OK},
        {"default", 0, D3DPOOL_DEFAULT, nullptr, 0, D3DERR_INVALIDCALL},
        {"default read-only", 0, D3DPOOL_DEFAULT, nullptr, D3DLOCK_READONLY, D3DERR_INVALIDCALL},
        {"render target", D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, nullptr, 0, D3DERR_INVALIDCALL},
        {"dynamic", D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, nullptr, 0, D3D_OK},
        {"dynamic discard", D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, nullptr, D3DLOCK_DISCARD, D3D_OK},
        {"dynamic partial", D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, &kPart, 0, D3D_OK},
        {"dynamic partial discard", D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, &kPart, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},
        {"managed discard", 0, D3DPOOL_MANAGED, nullptr, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},
        {"system memory no-sys-lock", 0, D3DPOOL_SYSTEMMEM, nullptr, D3DLOCK_NOSYSLOCK, D3D_OK},
    };
    for (const TextureLockCase& c : cases) {
        ComPtr<IDirect3DTexture8> texture = MakeTexture(8, 8, 1, c.usage, D3DFMT_A8R8G8B8, c.pool);
        ASSERT_TRUE(texture) << c.name;
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, c.rect, c.flags), c.result) << c.name;
        // Unlocked only when the lock took. It is released before the level's own lock because
        // OneLockAtATime shows that a second lock is refused.
        if (SUCCEEDED(c.result)) {
            EXPECT_NE(locked.pBits, nullptr);
            EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        }
        // The surface interface of the level answers alike.
        ComPtr<IDirect3DSurface8> level = Level(texture.Get(), 0);
        EXPECT_EQ(level->LockRect(&locked, c.rect, c.flags), c.result) << c.name;
        if (SUCCEEDED(c.result)) {
            EXPECT_EQ(level->UnlockRect(), D3D_OK);
        }
    }
}

TEST_F(LockTest, StandAloneSurfacesAreLockableOnlyWhenMadeSo)
{
    ComPtr<IDirect3DSurface8> surface;
    D3DLOCKED_RECT locked{};
    // TRUE makes this render target lockable, and the FALSE one below is not. Likewise
    // D16_LOCKABLE depth locks and plain D16 doesn't.
    ASSERT_EQ(
        device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, surface.ReleaseAndGetAddressOf()),
        D3D_OK);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    ASSERT_EQ(
        device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, surface.ReleaseAndGetAddressOf()),
        D3D_OK);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE,
                                                surface.ReleaseAndGetAddressOf()),
              D3D_OK);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    ASSERT_EQ(
        device->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, surface.ReleaseAndGetAddressOf()),
        D3D_OK);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);

    // The back buffer is lockable only when the presentation parameters ask for it.
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, surface.ReleaseAndGetAddressOf()), D3D_OK);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    // Drops the old back buffer before CreateFor rebuilds the device with a lockable back buffer
    // under the Full profile.
    surface.Reset();
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    CreateFor(DeviceProfile::Full, parameters);
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, surface.ReleaseAndGetAddressOf()), D3D_OK);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
}

TEST_F(LockTest, OneLockAtATime)
{
    ComPtr<IDirect3DSurface8> surface = ImageSurface(4, 4, D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT locked{};
    // An unlock with no lock, a second lock, a second unlock and a null output are all refused.
    EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
    EXPECT_EQ(surface->LockRect(nullptr, nullptr, 0), D3DERR_INVALIDCALL);
}

TEST_F(LockTest, VolumesInTheDefaultPoolNeedToBeDynamic)
{
    struct Case {
        DWORD usage;
        D3DPOOL pool;
        HRESULT result;
    };
    // A default-pool volume locks only when dynamic, while the managed and system-memory ones lock
    // without that usage.
    for (const Case& c : {Case{0, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL}, Case{D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, D3D_OK},
                          Case{0, D3DPOOL_MANAGED, D3D_OK}, Case{0, D3DPOOL_SYSTEMMEM, D3D_OK}}) {
        ComPtr<IDirect3DVolumeTexture8> texture;
        ASSERT_EQ(
            device->CreateVolumeTexture(4, 4, 4, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, texture.ReleaseAndGetAddressOf()),
            D3D_OK);
        ComPtr<IDirect3DVolume8> volume;
        ASSERT_EQ(texture->GetVolumeLevel(0, volume.ReleaseAndGetAddressOf()), D3D_OK);
        D3DLOCKED_BOX locked{};
        EXPECT_EQ(volume->LockBox(&locked, nullptr, 0), c.result);
        if (SUCCEEDED(c.result)) {
            EXPECT_EQ(volume->UnlockBox(), D3D_OK);
        }
    }
}

TEST_F(LockTest, BuffersLockRangesInside)
{
    ComPtr<IDirect3DVertexBuffer8> vertices;
    // 64 bytes, write-only, in the default pool and not dynamic.
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT,
                                         vertices.ReleaseAndGetAddressOf()),
              D3D_OK);
    BYTE* data = nullptr;
    BYTE* whole = nullptr;
    // Offset 0 and size 0 lock the whole buffer.
    ASSERT_EQ(vertices->Lock(0, 0, &whole, 0), D3D_OK);
    ASSERT_EQ(vertices->Lock(16, 48, &data, 0), D3D_OK);  // locks nest
    // The nested lock points into the same memory as the whole lock.
    EXPECT_EQ(data, whole + 16);
    EXPECT_EQ(vertices->Unlock(), D3D_OK);
    // Each lock needs its own unlock, so the third unlock has nothing left.
    EXPECT_EQ(vertices->Unlock(), D3D_OK);
    EXPECT_EQ(vertices->Unlock(), D3DERR_INVALIDCALL);
    // 16 + 49 = 65 bytes passes the 64-byte end, and offset 65 starts past it. DISCARD needs a
    // dynamic buffer.
    EXPECT_EQ(vertices->Lock(16, 49, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertices->Lock(65, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);  // not dynamic
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(vertices->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 64u);
    EXPECT_EQ(desc.FVF, D3DFVF_XYZ);
    EXPECT_EQ(desc.Format, D3DFMT_VERTEXDATA);
    EXPECT_EQ(desc.Type, D3DRTYPE_VERTEXBUFFER);

    ComPtr<IDirect3DIndexBuffer8> indices;
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                        indices.ReleaseAndGetAddressOf()),
              D3D_OK);
    // The dynamic index buffer accepts DISCARD.
    ASSERT_EQ(indices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(indices->Unlock(), D3D_OK);
    D3DINDEXBUFFER_DESC indexDesc{};
    ASSERT_EQ(indices->GetDesc(&indexDesc), D3D_OK);
    EXPECT_EQ(indexDesc.Format, D3DFMT_INDEX16);
    // An index buffer takes only index formats, and a zero-byte vertex buffer is refused.
    EXPECT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, indices.ReleaseAndGetAddressOf()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0, D3DPOOL_DEFAULT, vertices.ReleaseAndGetAddressOf()),
              D3DERR_INVALIDCALL);
}

struct CreationCase {
    const char* name;
    DeviceProfile profile;
    // Levels 0 asks for the full chain.
    UINT width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    HRESULT result;
    // Compared with GetLevelCount only when result succeeds.
    UINT levelsMade;
};

class CreationLimitsTest : public DeviceTest, public ::testing::WithParamInterface<CreationCase> {
protected:
    // The device is built for the case's profile before each body.
    void SetUp() override { CreateFor(GetParam().profile); }
};

TEST_P(CreationLimitsTest, TexturesWithinTheProfile)
{
    const CreationCase& c = GetParam();
    ComPtr<IDirect3DTexture8> texture;
    EXPECT_EQ(
        device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, texture.ReleaseAndGetAddressOf()),
        c.result);
    if (SUCCEEDED(c.result)) {
        // Legacy 256×32 with levels 0 makes 9 levels, 256 down to 1. Minimal makes 1 level because
        // it allows no mip maps.
        EXPECT_EQ(texture->GetLevelCount(), c.levelsMade);
    } else {
        // A refused creation leaves the output empty.
        EXPECT_FALSE(texture);
    }
}

// Full takes non-power-of-two sizes and widths up to 4096, and 64×64 has 7 levels, so 8 is too
// many. A 2×2 DXT1 texture is refused, though LayoutTest locks a 2×2 DXT1 image surface. Dynamic
// and render-target usages need the default pool. Scratch takes any format and accepts 100×30 even
// under Legacy, so 5×3 D24S8 makes 5×3, 2×1, 1×1. Legacy wants powers of two, and refuses 256×16
// while accepting 256×32. Minimal textures must be square, at most 256, single-level and not
// A8R8G8B8.
const CreationCase kCreationCases[] = {
    {"FullNonPowerOfTwo", DeviceProfile::Full, 100, 30, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 7},
    {"FullLargest", DeviceProfile::Full, 4096, 1, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, D3D_OK, 1},
    {"FullTooWide", DeviceProfile::Full, 4097, 1, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
    {"FullTooManyLevels", DeviceProfile::Full, 64, 64, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
    {"FullZeroWidth", DeviceProfile::Full, 0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
    {"FullDxtNotWholeBlocks", DeviceProfile::Full, 2, 2, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
    {"FullDynamicManaged", DeviceProfile::Full, 8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
     D3DERR_INVALIDCALL, 0},
    {"FullRenderTargetManaged", DeviceProfile::Full, 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
     D3DERR_INVALIDCALL, 0},
    {"FullBadUsage", DeviceProfile::Full, 8, 8, 1, D3DUSAGE_WRITEONLY, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
     D3DERR_INVALIDCALL, 0},
    {"FullBadPool", DeviceProfile::Full, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL(4), D3DERR_INVALIDCALL, 0},
    {"FullScratchAnyFormat", DeviceProfile::Full, 5, 3, 0, 0, D3DFMT_D24S8, D3DPOOL_SCRATCH, D3D_OK, 3},
    {"LegacyPowerOfTwo", DeviceProfile::Legacy, 256, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 9},
    {"LegacyNonPowerOfTwo", DeviceProfile::Legacy, 100, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL,
     0},
    {"LegacyAspectNine", DeviceProfile::Legacy, 256, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
    {"LegacyTooLarge", DeviceProfile::Legacy, 4096, 4096, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL,
     0},
    {"LegacyNoDynamic", DeviceProfile::Legacy, 8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
     D3DERR_INVALIDCALL, 0},
    {"LegacyNoL8", DeviceProfile::Legacy, 8, 8, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
    {"LegacyScratchIgnoresLimits", DeviceProfile::Legacy, 100, 30, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, D3D_OK, 7},
    {"MinimalSquare", DeviceProfile::Minimal, 256, 256, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3D_OK, 1},
    {"MinimalNotSquare", DeviceProfile::Minimal, 64, 32, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
    {"MinimalNoMipmaps", DeviceProfile::Minimal, 64, 64, 2, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
    {"MinimalTooLarge", DeviceProfile::Minimal, 512, 512, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
    {"MinimalNo32Bit", DeviceProfile::Minimal, 64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
};

// Each row becomes a test named by its name field.
INSTANTIATE_TEST_SUITE_P(Profiles, CreationLimitsTest, ::testing::ValuesIn(kCreationCases),
                         [](const auto& info) { return info.param.name; });

TEST(CreationKindsTest, CubeAndVolumeTexturesFollowTheProfile)
{
    struct Case {
        DeviceProfile profile;
        UINT levels;
        HRESULT cube, volume;
        UINT cubeLevels, volumeLevels;
    };
    // Edge 16 gives a 5-level full chain. Legacy makes full cube chains, but a full volume chain
    // there is one level and an explicit 2-level volume is refused. Minimal refuses both kinds.
    const Case cases[] = {
        {DeviceProfile::Full, 0, D3D_OK, D3D_OK, 5, 5},
        {DeviceProfile::Legacy, 0, D3D_OK, D3D_OK, 5, 1},  // no volume mip maps: a full chain is one level
        {DeviceProfile::Legacy, 2, D3D_OK, D3DERR_INVALIDCALL, 2, 0},
        {DeviceProfile::Minimal, 0, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL, 0, 0},
    };
    for (const Case& c : cases) {
        SetDeviceProfile(c.profile);
        // A fresh IDirect3D8 and windowed device are made for each row after the row's profile is
        // set.
        ComPtr<IDirect3D8> direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS parameters = WindowedParameters();
        ComPtr<IDirect3DDevice8> device;
        ASSERT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                         device.ReleaseAndGetAddressOf()),
                  D3D_OK);
        ComPtr<IDirect3DCubeTexture8> cube;
        EXPECT_EQ(
            device->CreateCubeTexture(16, c.levels, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()),
            c.cube)
            << ProfileName(c.profile);
        // Level counts are checked only when creation produced an object.
        if (cube) {
            EXPECT_EQ(cube->GetLevelCount(), c.cubeLevels);
        }
        ComPtr<IDirect3DVolumeTexture8> volume;
        EXPECT_EQ(device->CreateVolumeTexture(16, 16, 16, c.levels, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED,
                                              volume.ReleaseAndGetAddressOf()),
                  c.volume)
            << ProfileName(c.profile);
        if (volume) {
            EXPECT_EQ(volume->GetLevelCount(), c.volumeLevels);
        }
    }
    // Clears the profile set in the loop so that later tests start without one.
    ClearDeviceProfile();
}

}  // namespace
}  // namespace zolk::platform::testing
