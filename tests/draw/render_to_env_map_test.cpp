/*
 * Exercises the environment-map renderer made by ZolkCreateRenderToEnvMap. Each test calls one of
 * the Begin* methods onto a cube or one or two 2D textures, then calls BeginFace once per face and
 * draws with the device's Clear or the fixture's DrawRect, then calls End and reads the
 * destinations back. The order these calls must follow is Begin*, then any number of BeginFace
 * calls, then End. Throughout, the tests check three things: the caller's device state taken by
 * TakeCallerState before Begin* is the same after End, each destination's reference count drops
 * back to 1, and misuse returns the expected error codes.
 */
#include "tests/draw/render_fixture.h"
#include "zolk/core/memory.h"

namespace zolk::testing {
namespace {

// Used both as the size given to the factory and as the size of every fitting destination; the
// misuse test relies on destinations of any other size being rejected.
constexpr UINT kSize = 16;
// Destinations are filled with this before rendering, so counting it afterwards shows which texels
// the map left untouched.
constexpr DWORD kOld = 0x11223344;
// Indexed by D3DCUBEMAP_FACES value (0 +X, 1 −X, 2 +Y, 3 −Y, 4 +Z, 5 −Z); the colours are all
// distinct, so a read-back texel tells which face it came from.
constexpr DWORD kFaceColors[6] = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};

class RenderToEnvMapTest : public RenderTest {
protected:
    // Every test starts with a map that has no depth buffer of its own; OwnDepthBufferDuringFaces
    // calls Create(TRUE) again to replace it.
    void SetUp() override
    {
        RenderTest::SetUp();
        Create(FALSE);
    }
    void TearDown() override
    {
        // The map is released before the base teardown so that its references to the device and
        // textures go first.
        map.Reset();
        RenderTest::TearDown();
    }
    // ReleaseAndGetAddressOf drops any earlier map, so calling this twice replaces the map rather
    // than leaking it.
    void Create(BOOL depthStencil)
    {
        ASSERT_EQ(ZolkCreateRenderToEnvMap(device.Get(), kSize, D3DFMT_A8R8G8B8, depthStencil, D3DFMT_D16,
                                           map.ReleaseAndGetAddressOf()),
                  S_OK);
    }
    // Single-level cube; EXPECT rather than ASSERT because gtest's ASSERT cannot return from a
    // value-returning function, so a failed creation yields a null pointer.
    ComPtr<IDirect3DCubeTexture8> Cube(DWORD usage, D3DPOOL pool, UINT size = kSize, D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        ComPtr<IDirect3DCubeTexture8> cube;
        EXPECT_EQ(device->CreateCubeTexture(size, 1, usage, format, pool, cube.ReleaseAndGetAddressOf()), D3D_OK);
        return cube;
    }
    ComPtr<IDirect3DSurface8> CubeFace(IDirect3DCubeTexture8* cube, UINT face)
    {
        ComPtr<IDirect3DSurface8> surface;
        EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, surface.ReleaseAndGetAddressOf()), D3D_OK);
        return surface;
    }
    // Level 0 is prefilled with fill (kOld by default), and nothing is filled when creation fails
    // and the pointer is null.
    ComPtr<IDirect3DTexture8> Map(DWORD usage, D3DPOOL pool, DWORD fill = kOld)
    {
        ComPtr<IDirect3DTexture8> texture = MakeTexture(kSize, kSize, 1, usage, D3DFMT_A8R8G8B8, pool);
        if (texture)
            Fill(Level(texture.Get(), 0).Get(), fill);
        return texture;
    }
    // Renders every face as a solid colour.
    void RenderFaces(const std::vector<UINT>& faces = {0, 1, 2, 3, 4, 5})
    {
        for (UINT face : faces) {
            ASSERT_EQ(map->BeginFace(D3DCUBEMAP_FACES(face)), S_OK);
            ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kFaceColors[face], 1.f, 0), D3D_OK);
        }
    }
    D3DVIEWPORT8 Viewport()
    {
        D3DVIEWPORT8 viewport{};
        EXPECT_EQ(device->GetViewport(&viewport), D3D_OK);
        return viewport;
    }
    // Used to tell how many texels of a face or map took a given colour.
    static int CountOf(const std::vector<DWORD>& texels, DWORD value)
    {
        return int(std::count(texels.begin(), texels.end(), value));
    }

    ComPtr<IZolkRenderToEnvMap> map;
};

// The render-target cube can take faces directly, while the managed cube must get them through a
// scratch target; both must end up the same.
TEST_F(RenderToEnvMapTest, CubeFacesLandDirectlyOrThroughTheScratch)
{
    struct Case {
        const char* name;
        DWORD usage;
        D3DPOOL pool;
    };
    for (const Case& c :
         {Case{"render target", D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT}, Case{"managed", 0, D3DPOOL_MANAGED}}) {
        SCOPED_TRACE(c.name);
        ComPtr<IDirect3DCubeTexture8> cube = Cube(c.usage, c.pool);
        for (UINT face = 0; face < 6; ++face)
            Fill(CubeFace(cube.Get(), face).Get(), kOld);
        SetCallerState();
        const CallerState before = TakeCallerState(device.Get());
        ASSERT_EQ(map->BeginCube(cube.Get()), S_OK);
        // While the cube map is under way the map holds one extra reference to the cube, giving a
        // count of 2.
        EXPECT_EQ(RefCount(cube.Get()), 2u);
        // Faces in any order; face 3 is never rendered; face 1 only in part.
        RenderFaces({5, 0, 2, 4});
        // During a face the viewport covers the whole 16-texel face with a depth range of 0 to 1.
        const D3DVIEWPORT8 viewport = Viewport();
        EXPECT_EQ(viewport.Width, kSize);
        EXPECT_EQ(viewport.MinZ, 0.f);
        EXPECT_EQ(viewport.MaxZ, 1.f);
        // Face 1 gets only a 4×4 rectangle, that is 16 texels; the other 240 must keep kOld, so
        // the scratch path may not overwrite what the face held outside the drawing.
        ASSERT_EQ(map->BeginFace(D3DCUBEMAP_FACE_NEGATIVE_X), S_OK);
        DrawRect(0, 0, 4, 4, kFaceColors[1]);
        ASSERT_EQ(map->End(), S_OK);
        // End must have restored every piece of caller state, even though four faces were switched
        // in between.
        EXPECT_TRUE(TakeCallerState(device.Get()) == before);
        EXPECT_EQ(RefCount(cube.Get()), 1u);

        // Each face is checked by counting: face 3 was never begun (256 kOld), face 1 has 16 drawn
        // and 240 old texels, and the rest are filled solidly with their colour.
        for (UINT face = 0; face < 6; ++face) {
            const std::vector<DWORD> texels = Read(CubeFace(cube.Get(), face).Get());
            if (face == 3) {
                EXPECT_EQ(CountOf(texels, kOld), int(kSize * kSize)) << face;
            } else if (face == 1) {
                EXPECT_EQ(CountOf(texels, kFaceColors[1]), 16) << face;
                EXPECT_EQ(CountOf(texels, kOld), int(kSize * kSize) - 16) << face;
            } else {
                EXPECT_EQ(CountOf(texels, kFaceColors[face]), int(kSize * kSize)) << face;
            }
        }
    }
}

// Three pools times three map kinds: 0 sphere (one texture), 1 hemisphere pair, 2 parabolic pair.
TEST_F(RenderToEnvMapTest, EveryMapKindRestoresTheCallerAndReleasesItsTextures)
{
    struct Case {
        const char* name;
        DWORD usage;
        D3DPOOL pool;
    };
    for (const Case& c : {Case{"render targets", D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT},
                          Case{"managed", 0, D3DPOOL_MANAGED}, Case{"system memory", 0, D3DPOOL_SYSTEMMEM}}) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind));
            // Both textures start full of kOld; for the sphere the second is passed to nothing and
            // must stay untouched.
            ComPtr<IDirect3DTexture8> first = Map(c.usage, c.pool), second = Map(c.usage, c.pool);
            SetCallerState();
            const CallerState before = TakeCallerState(device.Get());
            if (kind == 0)
                ASSERT_EQ(map->BeginSphere(first.Get()), S_OK);
            else if (kind == 1)
                ASSERT_EQ(map->BeginHemisphere(first.Get(), second.Get()), S_OK);
            else
                ASSERT_EQ(map->BeginParabolic(first.Get(), second.Get()), S_OK);
            RenderFaces();
            ASSERT_EQ(map->End(), S_OK);
            EXPECT_TRUE(TakeCallerState(device.Get()) == before);
            EXPECT_EQ(RefCount(first.Get()), 1u);
            EXPECT_EQ(RefCount(second.Get()), 1u);
            // The maps show the faces' colours and nothing of what they held.
            const std::vector<DWORD> texels = Read(Level(first.Get(), 0).Get());
            // No kOld is left in the first map, so every one of its texels was written from some
            // face.
            EXPECT_EQ(CountOf(texels, kOld), 0);
            EXPECT_GT(CountOf(texels, kFaceColors[5]), 0);
            // For the paired kinds the first map shows −Z (face 5) and the second shows +Z (face
            // 4) but never −Z, so the two halves look in opposite directions.
            if (kind != 0) {
                const std::vector<DWORD> other = Read(Level(second.Get(), 0).Get());
                EXPECT_GT(CountOf(other, kFaceColors[4]), 0);
                EXPECT_EQ(CountOf(other, kFaceColors[5]), 0);
            } else {
                // All 256 texels of the unused second texture still hold kOld.
                EXPECT_EQ(CountOf(Read(Level(second.Get(), 0).Get()), kOld), int(kSize * kSize));
            }
        }
    }
}

TEST_F(RenderToEnvMapTest, EndRightAfterBeginRestoresAndCopiesNothing)
{
    // An earlier map leaves the scratch target of a managed first destination behind.
    ComPtr<IDirect3DTexture8> earlier = Map(0, D3DPOOL_MANAGED);
    // A null second texture is accepted for the parabolic kind.
    ASSERT_EQ(map->BeginParabolic(earlier.Get(), nullptr), S_OK);
    RenderFaces();
    ASSERT_EQ(map->End(), S_OK);

    ComPtr<IDirect3DTexture8> first = Map(0, D3DPOOL_MANAGED), second = Map(D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    ComPtr<IDirect3DCubeTexture8> cube = Cube(D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    SetCallerState();
    const CallerState before = TakeCallerState(device.Get());
    // For each kind, End comes straight after Begin with no face rendered; both textures must
    // still be all kOld, even with a scratch target left over from the earlier map.
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        const HRESULT begun = kind == 0 ? map->BeginCube(cube.Get())
            : kind == 1                 ? map->BeginSphere(first.Get())
            : kind == 2                 ? map->BeginHemisphere(first.Get(), second.Get())
                                        : map->BeginParabolic(first.Get(), second.Get());
        ASSERT_EQ(begun, S_OK);
        ASSERT_EQ(map->End(), S_OK);
        EXPECT_TRUE(TakeCallerState(device.Get()) == before);
        EXPECT_EQ(RefCount(first.Get()), 1u);
        EXPECT_EQ(RefCount(second.Get()), 1u);
        // The cube's count is checked on every pass, so a reference kept by kind 0 would show up
        // in later kinds too.
        EXPECT_EQ(RefCount(cube.Get()), 1u);
        EXPECT_EQ(CountOf(Read(Level(first.Get(), 0).Get()), kOld), int(kSize * kSize));
        EXPECT_EQ(CountOf(Read(Level(second.Get(), 0).Get()), kOld), int(kSize * kSize));
    }
}

TEST_F(RenderToEnvMapTest, OneHemisphereAloneGetsEveryFace)
{
    // Only the second hemisphere is given; a null first is accepted, though both null is rejected
    // in MisuseIsAnswered.
    ComPtr<IDirect3DTexture8> second = Map(0, D3DPOOL_MANAGED);
    ASSERT_EQ(map->BeginHemisphere(nullptr, second.Get()), S_OK);
    RenderFaces();
    ASSERT_EQ(map->End(), S_OK);
    const std::vector<DWORD> texels = Read(Level(second.Get(), 0).Get());
    // The middle of the second hemisphere looks along +Z of the cube, its rim at the four sides.
    EXPECT_EQ(texels[(kSize / 2) * kSize + kSize / 2], kFaceColors[4]);
    EXPECT_EQ(texels[(kSize / 2) * kSize + 1], kFaceColors[1]);
    EXPECT_EQ(texels[(kSize / 2) * kSize + kSize - 2], kFaceColors[0]);
    EXPECT_EQ(texels[1 * kSize + kSize / 2], kFaceColors[2]);
    EXPECT_EQ(texels[(kSize - 2) * kSize + kSize / 2], kFaceColors[3]);
    // Nothing of −Z may reach this hemisphere.
    EXPECT_EQ(CountOf(texels, kFaceColors[5]), 0);
}

TEST_F(RenderToEnvMapTest, OwnDepthBufferDuringFaces)
{
    // Replaces the fixture's map with one that has its own D16 depth buffer.
    Create(TRUE);
    ComPtr<IDirect3DSurface8> callerDepth;
    ASSERT_EQ(device->GetDepthStencilSurface(callerDepth.ReleaseAndGetAddressOf()), D3D_OK);
    ComPtr<IDirect3DCubeTexture8> cube = Cube(D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    // The caller disables z; the test turns it on during the face, and End must return it to off.
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
    ASSERT_EQ(map->BeginCube(cube.Get()), S_OK);
    ASSERT_EQ(map->BeginFace(D3DCUBEMAP_FACE_POSITIVE_X), S_OK);
    ComPtr<IDirect3DSurface8> depth;
    // During the face the bound depth surface is the map's own: D16 and 16 texels wide.
    ASSERT_EQ(device->GetDepthStencilSurface(depth.ReleaseAndGetAddressOf()), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(depth->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    EXPECT_EQ(desc.Width, kSize);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kFaceColors[0], 1.f, 0), D3D_OK);
    // The green rectangle at depth 0.25 covers 0..8 and the red one at 0.75 covers 4..12; in the
    // 4..8 overlap the later red draw must fail the depth test.
    DrawRect(0, 0, 8, 8, kFaceColors[2], 0.25f);
    DrawRect(4, 4, 12, 12, kFaceColors[3], 0.75f);
    ASSERT_EQ(map->End(), S_OK);
    const std::vector<DWORD> texels = Read(CubeFace(cube.Get(), 0).Get());
    // (5,5) lies in the overlap and must stay green, while (10,10) is covered only by red.
    EXPECT_EQ(texels[5 * kSize + 5], kFaceColors[2]);
    EXPECT_EQ(texels[10 * kSize + 10], kFaceColors[3]);
    // The caller's depth buffer and z-enable are back.
    ComPtr<IDirect3DSurface8> restored;
    ASSERT_EQ(device->GetDepthStencilSurface(restored.ReleaseAndGetAddressOf()), D3D_OK);
    EXPECT_EQ(restored.Get(), callerDepth.Get());
    DWORD zEnable = 0;
    ASSERT_EQ(device->GetRenderState(D3DRS_ZENABLE, &zEnable), D3D_OK);
    EXPECT_EQ(zEnable, DWORD(D3DZB_FALSE));
}

// Each bad call must fail without beginning anything, so caller state and reference counts stay as
// they were.
TEST_F(RenderToEnvMapTest, MisuseIsAnswered)
{
    ComPtr<IDirect3DCubeTexture8> cube = Cube(D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    ComPtr<IDirect3DCubeTexture8> bigCube = Cube(D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, kSize * 2);
    ComPtr<IDirect3DCubeTexture8> otherCube = Cube(D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, kSize, D3DFMT_X8R8G8B8);
    ComPtr<IDirect3DTexture8> texture = Map(0, D3DPOOL_MANAGED);
    ComPtr<IDirect3DTexture8> wide = MakeTexture(kSize * 2, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ComPtr<IDirect3DTexture8> other = MakeTexture(kSize, kSize, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED);
    SetCallerState();
    const CallerState before = TakeCallerState(device.Get());

    // Nothing begun.
    EXPECT_EQ(map->BeginFace(D3DCUBEMAP_FACE_POSITIVE_X), D3DERR_INVALIDCALL);
    EXPECT_EQ(map->End(), D3DERR_INVALIDCALL);
    // Missing or unfitting textures.
    EXPECT_EQ(map->BeginCube(nullptr), D3DERR_INVALIDCALL);
    // The first check rejects a cube twice the map's size, the second a cube with the right size
    // but another format.
    EXPECT_EQ(map->BeginCube(bigCube.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(map->BeginCube(otherCube.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(map->BeginSphere(nullptr), D3DERR_INVALIDCALL);
    // A 32×16 texture and an X8R8G8B8 texture are both rejected.
    EXPECT_EQ(map->BeginSphere(wide.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(map->BeginSphere(other.Get()), D3DERR_INVALIDCALL);
    // With both hemispheres null the call is rejected, and one fitting texture with one unfitting
    // one is rejected too.
    EXPECT_EQ(map->BeginHemisphere(nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(map->BeginHemisphere(texture.Get(), wide.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(map->BeginParabolic(nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(map->BeginParabolic(other.Get(), texture.Get()), D3DERR_INVALIDCALL);
    EXPECT_TRUE(TakeCallerState(device.Get()) == before);
    EXPECT_EQ(RefCount(texture.Get()), 1u);

    // A map under way.
    ASSERT_EQ(map->BeginSphere(texture.Get()), S_OK);
    EXPECT_EQ(map->BeginCube(cube.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(map->BeginSphere(texture.Get()), E_FAIL);
    EXPECT_EQ(map->BeginHemisphere(texture.Get(), nullptr), E_FAIL);
    EXPECT_EQ(map->BeginParabolic(nullptr, texture.Get()), E_FAIL);
    // Face values 6 and above, up to FORCE_DWORD, are outside the six faces.
    EXPECT_EQ(map->BeginFace(D3DCUBEMAP_FACES(6)), D3DERR_INVALIDCALL);
    EXPECT_EQ(map->BeginFace(D3DCUBEMAP_FACE_FORCE_DWORD), D3DERR_INVALIDCALL);
    // The device's own scene failing leaves the map begun, without a face.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(map->BeginFace(D3DCUBEMAP_FACE_POSITIVE_Y), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    // The sphere map still holds its reference after the failed face.
    EXPECT_EQ(RefCount(texture.Get()), 2u);
    ASSERT_EQ(map->End(), S_OK);
    // A second End with nothing begun is rejected.
    EXPECT_EQ(map->End(), D3DERR_INVALIDCALL);
    EXPECT_TRUE(TakeCallerState(device.Get()) == before);
    EXPECT_EQ(RefCount(texture.Get()), 1u);
    EXPECT_EQ(RefCount(cube.Get()), 1u);
}

// The returned desc shows what the factory settled on for size and formats.
TEST_F(RenderToEnvMapTest, FactoryCorrectsTheSizeToWhatTheDeviceAccepts)
{
    ZolkRenderToEnvMapDesc desc{};
    ComPtr<IZolkRenderToEnvMap> odd;
    ASSERT_EQ(
        ZolkCreateRenderToEnvMap(device.Get(), 100, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16, odd.ReleaseAndGetAddressOf()),
        S_OK);
    ASSERT_EQ(odd->GetDesc(&desc), S_OK);
    // On the default device the odd size 100 is kept unchanged.
    EXPECT_EQ(desc.size, 100u);
    EXPECT_EQ(desc.depthStencil, TRUE);
    EXPECT_EQ(desc.depthStencilFormat, D3DFMT_D16);

    // The device is torn down through the platform base, not RenderTest's teardown, and then
    // recreated with the Legacy profile.
    platform::testing::DeviceTest::TearDown();
    CreateFor(platform::DeviceProfile::Legacy);
    ASSERT_EQ(ZolkCreateRenderToEnvMap(device.Get(), 100, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN,
                                       odd.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(odd->GetDesc(&desc), S_OK);
    // On the Legacy device the same request for size 100 comes back as 128.
    EXPECT_EQ(desc.size, 128u);
    EXPECT_EQ(desc.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(odd->GetDesc(nullptr), D3DERR_INVALIDCALL);

    // A nonzero sentinel, so a failed call cannot pass by leaving a valid-looking pointer.
    IZolkRenderToEnvMap* none = reinterpret_cast<IZolkRenderToEnvMap*>(1);
    EXPECT_EQ(ZolkCreateRenderToEnvMap(nullptr, 8, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkCreateRenderToEnvMap(device.Get(), 8, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, nullptr),
              D3DERR_INVALIDCALL);
    // A countdown of 0 makes the factory's allocation fail, giving E_OUTOFMEMORY; it is reset to
    // −1 before going on.
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(ZolkCreateRenderToEnvMap(device.Get(), 8, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &none), E_OUTOFMEMORY);
    SetAllocationFailureCountdown(-1);

    // GetDevice adds a device reference, which is why owner is released straight after.
    const ULONG deviceRefs = RefCount(device.Get());
    IDirect3DDevice8* owner = nullptr;
    EXPECT_EQ(odd->GetDevice(nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(odd->GetDevice(&owner), S_OK);
    EXPECT_EQ(owner, device.Get());
    owner->Release();
    void* object = &object;
    // QueryInterface adds a reference to the same object; Release returning 1 shows only odd is
    // left holding it.
    ASSERT_EQ(odd->QueryInterface(IID_IZolkRenderToEnvMap, &object), S_OK);
    EXPECT_EQ(object, odd.Get());
    EXPECT_EQ(odd->Release(), 1u);
    // On E_NOINTERFACE the output pointer is set to null.
    EXPECT_EQ(odd->QueryInterface(IID_IZolkRenderToSurface, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(odd->OnResetDevice(), S_OK);
    odd.Reset();
    // Releasing the map drops exactly one device reference, the one the map held.
    EXPECT_EQ(RefCount(device.Get()), deviceRefs - 1);
}

TEST_F(RenderToEnvMapTest, ReleaseDuringAFaceLetsEverythingGo)
{
    // RenderFaces({0, 4}) leaves face 4 begun when the map is released.
    ComPtr<IDirect3DTexture8> first = Map(0, D3DPOOL_MANAGED), second = Map(0, D3DPOOL_MANAGED);
    ASSERT_EQ(map->BeginParabolic(first.Get(), second.Get()), S_OK);
    RenderFaces({0, 4});
    map.Reset();
    // The release mid-face still drops the map's texture references.
    EXPECT_EQ(RefCount(first.Get()), 1u);
    EXPECT_EQ(RefCount(second.Get()), 1u);
    // EndScene succeeds, so the device scene opened for the face is still open after the release.
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

}  // namespace
}  // namespace zolk::testing
