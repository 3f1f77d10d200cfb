/*
 * Exercises the render-to-surface object made by ZolkCreateRenderToSurface. BeginScene points
 * rendering at a destination surface, either directly or through a scratch target, with an
 * optional viewport, and EndScene returns the result to that surface and restores the caller's
 * state. The fixture makes a 32×32 A8R8G8B8 renderer with no depth buffer. The tests read surfaces
 * back texel by texel, compare caller state before and after, and check reference counts and the
 * codes returned for misuse.
 */
#include "tests/draw/render_fixture.h"
#include "zolk/core/memory.h"

namespace zolk::testing {
namespace {

// Both the renderer's size and the size of every fitting destination.
constexpr UINT kSize = 32;
constexpr DWORD kOld = 0x11223344;  // what the surface holds before a scene
// Opaque colours used for clears and rectangles, distinct from kOld and from each other.
constexpr DWORD kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kRed = 0xFFFF0000;

class RenderToSurfaceTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_EQ(ZolkCreateRenderToSurface(device.Get(), kSize, kSize, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN,
                                            renderer.ReleaseAndGetAddressOf()),
                  S_OK);
    }
    void TearDown() override
    {
        renderer.Reset();
        RenderTest::TearDown();
    }

    // The surfaces a scene can go to: a render-target level receives it directly, the others
    // through the scratch target.
    struct Destination {
        const char* name;
        DWORD usage;
        D3DPOOL pool;
        bool direct;
    };
    // direct is checked against whether the device's render target during the scene is the
    // destination surface itself.
    static constexpr Destination kDestinations[] = {
        {"render target", D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true},
        {"managed texture", 0, D3DPOOL_MANAGED, false},
        {"system-memory texture", 0, D3DPOOL_SYSTEMMEM, false},
        {"default-pool texture", 0, D3DPOOL_DEFAULT, false},
    };
    ComPtr<IDirect3DSurface8> Surface(const Destination& kind, D3DFORMAT format = D3DFMT_A8R8G8B8, UINT w = kSize,
                                      UINT h = kSize)
    {
        ComPtr<IDirect3DTexture8> texture = MakeTexture(w, h, 1, kind.usage, format, kind.pool);
        // Level 0 of a new texture, or null when the texture could not be created.
        return texture ? Level(texture.Get(), 0) : nullptr;
    }
    D3DVIEWPORT8 Viewport()
    {
        D3DVIEWPORT8 viewport{};
        EXPECT_EQ(device->GetViewport(&viewport), D3D_OK);
        return viewport;
    }
    ComPtr<IDirect3DSurface8> RenderTarget()
    {
        ComPtr<IDirect3DSurface8> target;
        EXPECT_EQ(device->GetRenderTarget(target.ReleaseAndGetAddressOf()), D3D_OK);
        return target;
    }

    ComPtr<IZolkRenderToSurface> renderer;
};

TEST_F(RenderToSurfaceTest, WholeSurfaceSceneLandsInEveryKindOfSurface)
{
    for (const Destination& kind : kDestinations) {
        SCOPED_TRACE(kind.name);
        ComPtr<IDirect3DSurface8> surface = Surface(kind);
        Fill(surface.Get(), kOld);
        SetCallerState();
        const CallerState before = TakeCallerState(device.Get());

        // A null viewport means the whole surface: 0,0 to 32×32 with depth 0 to 1.
        ASSERT_EQ(renderer->BeginScene(surface.Get(), nullptr), S_OK);
        const D3DVIEWPORT8 viewport = Viewport();
        EXPECT_EQ(viewport.X, 0u);
        EXPECT_EQ(viewport.Y, 0u);
        EXPECT_EQ(viewport.Width, kSize);
        EXPECT_EQ(viewport.Height, kSize);
        EXPECT_EQ(viewport.MinZ, 0.f);
        EXPECT_EQ(viewport.MaxZ, 1.f);
        EXPECT_EQ(RenderTarget().Get() == surface.Get(), kind.direct);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.f, 0), D3D_OK);
        // The rectangle spans x in [4,12) and y in [8,16), matching inRect below; after the
        // whole-surface clear no kOld may remain on any path.
        DrawRect(4, 8, 12, 16, kGreen);
        ASSERT_EQ(renderer->EndScene(), S_OK);

        EXPECT_TRUE(TakeCallerState(device.Get()) == before);
        const std::vector<DWORD> texels = Read(surface.Get());
        for (UINT y = 0; y < kSize; ++y)
            for (UINT x = 0; x < kSize; ++x) {
                const bool inRect = x >= 4 && x < 12 && y >= 8 && y < 16;
                ASSERT_EQ(texels[y * kSize + x], inRect ? kGreen : kBlue) << x << "," << y;
            }
    }
}

TEST_F(RenderToSurfaceTest, ViewportSceneChangesOnlyTheViewport)
{
    // The viewport is X=4, Y=6, 10 wide and 8 high, covering x in [4,14) and y in [6,14).
    const D3DVIEWPORT8 chosen{4, 6, 10, 8, 0.f, 1.f};
    for (const Destination& kind : kDestinations) {
        SCOPED_TRACE(kind.name);
        ComPtr<IDirect3DSurface8> surface = Surface(kind);
        Fill(surface.Get(), kOld);
        SetCallerState();
        const CallerState before = TakeCallerState(device.Get());

        ASSERT_EQ(renderer->BeginScene(surface.Get(), &chosen), S_OK);
        const D3DVIEWPORT8 viewport = Viewport();
        EXPECT_EQ(viewport.X, 4u);
        EXPECT_EQ(viewport.Height, 8u);
        // Only part of the viewport is drawn: the rest keeps the surface's texels on both paths.
        DrawRect(4, 6, 14, 10, kRed);
        ASSERT_EQ(renderer->EndScene(), S_OK);

        EXPECT_TRUE(TakeCallerState(device.Get()) == before);
        const std::vector<DWORD> texels = Read(surface.Get());
        for (UINT y = 0; y < kSize; ++y)
            for (UINT x = 0; x < kSize; ++x) {
                const bool drawn = x >= 4 && x < 14 && y >= 6 && y < 10;
                ASSERT_EQ(texels[y * kSize + x], drawn ? kRed : kOld) << x << "," << y;
            }
    }
}

TEST_F(RenderToSurfaceTest, OwnDepthBufferIsBoundAndTested)
{
    // Replaces the fixture's renderer with one that has its own D16 depth buffer.
    ASSERT_EQ(ZolkCreateRenderToSurface(device.Get(), kSize, kSize, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16,
                                        renderer.ReleaseAndGetAddressOf()),
              S_OK);
    ComPtr<IDirect3DSurface8> callerDepth;
    ASSERT_EQ(device->GetDepthStencilSurface(callerDepth.ReleaseAndGetAddressOf()), D3D_OK);
    // Only the render-target and managed destinations are tried, one direct and one through the
    // scratch target.
    for (const Destination& kind : {kDestinations[0], kDestinations[1]}) {
        SCOPED_TRACE(kind.name);
        ComPtr<IDirect3DSurface8> surface = Surface(kind);
        ASSERT_EQ(renderer->BeginScene(surface.Get(), nullptr), S_OK);
        ComPtr<IDirect3DSurface8> depth;
        ASSERT_EQ(device->GetDepthStencilSurface(depth.ReleaseAndGetAddressOf()), D3D_OK);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(depth->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(desc.Format, D3DFMT_D16);
        EXPECT_EQ(desc.Width, kSize);
        // The depth surface bound during the scene is the renderer's own, not the caller's.
        EXPECT_NE(depth.Get(), callerDepth.Get());
        ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.f, 0), D3D_OK);
        DrawRect(0, 0, 16, 16, kGreen, 0.25f);
        DrawRect(8, 8, 24, 24, kRed, 0.75f);  // behind the green one where they overlap
        ASSERT_EQ(renderer->EndScene(), S_OK);
        // The test turns z back off itself so the next pass and later tests start with it off.
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        const std::vector<DWORD> texels = Read(surface.Get());
        // (10,10) lies in the overlap and must stay green, (20,20) is covered only by red, and
        // (28,2) is covered by neither and keeps the clear colour.
        EXPECT_EQ(texels[10 * kSize + 10], kGreen);
        EXPECT_EQ(texels[20 * kSize + 20], kRed);
        EXPECT_EQ(texels[2 * kSize + 28], kBlue);
        ComPtr<IDirect3DSurface8> restored;
        ASSERT_EQ(device->GetDepthStencilSurface(restored.ReleaseAndGetAddressOf()), D3D_OK);
        // After EndScene the caller's depth surface is bound again.
        EXPECT_EQ(restored.Get(), callerDepth.Get());
    }
}

TEST_F(RenderToSurfaceTest, WithoutItsOwnDepthBufferTheSceneHasNone)
{
    ComPtr<IDirect3DSurface8> surface = Surface(kDestinations[0]);
    ASSERT_EQ(renderer->BeginScene(surface.Get(), nullptr), S_OK);
    // Sentinel that GetDepthStencilSurface must overwrite with null when no depth surface is
    // bound.
    IDirect3DSurface8* depth = reinterpret_cast<IDirect3DSurface8*>(1);
    EXPECT_EQ(device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
    EXPECT_EQ(depth, nullptr);
    ASSERT_EQ(renderer->EndScene(), S_OK);
}

TEST_F(RenderToSurfaceTest, MisuseIsAnsweredAndChangesNothing)
{
    ComPtr<IDirect3DSurface8> surface = Surface(kDestinations[1]);
    ComPtr<IDirect3DSurface8> otherFormat = Surface(kDestinations[1], D3DFMT_X8R8G8B8);
    ComPtr<IDirect3DSurface8> otherWidth = Surface(kDestinations[1], D3DFMT_A8R8G8B8, kSize * 2, kSize);
    ComPtr<IDirect3DSurface8> otherHeight = Surface(kDestinations[1], D3DFMT_A8R8G8B8, kSize, kSize / 2);
    SetCallerState();
    const CallerState before = TakeCallerState(device.Get());

    // EndScene with no scene begun returns E_FAIL; a null surface returns D3DERR_INVALIDCALL,
    // while a surface of the wrong format, width or height returns E_FAIL.
    EXPECT_EQ(renderer->EndScene(), E_FAIL);
    EXPECT_EQ(renderer->BeginScene(nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(renderer->BeginScene(otherFormat.Get(), nullptr), E_FAIL);
    EXPECT_EQ(renderer->BeginScene(otherWidth.Get(), nullptr), E_FAIL);
    EXPECT_EQ(renderer->BeginScene(otherHeight.Get(), nullptr), E_FAIL);
    // The first two overrun the surface by one texel, and the third starts past the edge with zero
    // width; in the last, Y + Height is 2^32, which also wraps round to 0.
    const D3DVIEWPORT8 outside[] = {
        {1, 0, kSize, kSize, 0.f, 1.f},
        {0, 1, kSize, kSize, 0.f, 1.f},
        {kSize + 1, 0, 0, 1, 0.f, 1.f},
        // X + Width wraps round to 0 in 32 bits.
        {0xFFFFFFF0u, 0, 0x10u, 4, 0.f, 1.f},
        {0, 0x80000000u, 1, 0x80000000u, 0.f, 1.f},
    };
    for (const D3DVIEWPORT8& viewport : outside)
        EXPECT_EQ(renderer->BeginScene(surface.Get(), &viewport), D3DERR_INVALIDCALL)
            << viewport.X << "," << viewport.Y << " " << viewport.Width << "x" << viewport.Height;
    // The rejected calls leave no caller state changed and keep no reference to the surface.
    EXPECT_TRUE(TakeCallerState(device.Get()) == before);
    EXPECT_EQ(RefCount(surface.Get()), 1u);

    // A second BeginScene leaves the first scene running.
    ASSERT_EQ(renderer->BeginScene(surface.Get(), nullptr), S_OK);
    // The managed destination goes through the scratch target, so this captures the scratch target
    // the first scene bound.
    ComPtr<IDirect3DSurface8> scratch = RenderTarget();
    EXPECT_EQ(renderer->BeginScene(surface.Get(), nullptr), E_FAIL);
    // The rejected second BeginScene kept the first scene's target bound.
    EXPECT_EQ(RenderTarget().Get(), scratch.Get());
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.f, 0), D3D_OK);
    ASSERT_EQ(renderer->EndScene(), S_OK);
    EXPECT_EQ(renderer->EndScene(), E_FAIL);
    // The first scene's green clear reached the surface when the scene ended.
    EXPECT_EQ(Read(surface.Get())[0], kGreen);
    EXPECT_TRUE(TakeCallerState(device.Get()) == before);
    EXPECT_EQ(RefCount(surface.Get()), 1u);
}

TEST_F(RenderToSurfaceTest, FailedDeviceSceneRestoresTheCaller)
{
    ComPtr<IDirect3DSurface8> surface = Surface(kDestinations[0]);
    SetCallerState();
    const CallerState before = TakeCallerState(device.Get());
    ASSERT_EQ(device->BeginScene(), D3D_OK);  // the caller's own scene is still open
    // With the caller's scene still open, the renderer's BeginScene fails with D3DERR_INVALIDCALL
    // and must undo everything it changed.
    EXPECT_EQ(renderer->BeginScene(surface.Get(), nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_TRUE(TakeCallerState(device.Get()) == before);
    EXPECT_EQ(RefCount(surface.Get()), 1u);
    // The failed BeginScene left no scene begun.
    EXPECT_EQ(renderer->EndScene(), E_FAIL);
}

TEST_F(RenderToSurfaceTest, ObjectFollowsTheComponentRules)
{
    // Nonzero sentinel, so a failed call cannot pass by leaving a valid-looking pointer.
    IZolkRenderToSurface* none = reinterpret_cast<IZolkRenderToSurface*>(1);
    EXPECT_EQ(ZolkCreateRenderToSurface(nullptr, 8, 8, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &none),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkCreateRenderToSurface(device.Get(), 8, 8, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, nullptr),
              D3DERR_INVALIDCALL);
    // A countdown of 0 makes the factory's allocation fail; it is reset to −1 before going on.
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(ZolkCreateRenderToSurface(device.Get(), 8, 8, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &none),
              E_OUTOFMEMORY);
    SetAllocationFailureCountdown(-1);

    // The values are kept as given, even ones no device could use.
    ComPtr<IZolkRenderToSurface> odd;
    ASSERT_EQ(
        ZolkCreateRenderToSurface(device.Get(), 7, 3, D3DFMT_DXT1, TRUE, D3DFMT_D24S8, odd.ReleaseAndGetAddressOf()),
        S_OK);
    ZolkRenderToSurfaceDesc desc{};
    ASSERT_EQ(odd->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.width, 7u);
    EXPECT_EQ(desc.height, 3u);
    EXPECT_EQ(desc.format, D3DFMT_DXT1);
    EXPECT_EQ(desc.depthStencil, TRUE);
    EXPECT_EQ(desc.depthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(odd->GetDesc(nullptr), D3DERR_INVALIDCALL);

    const ULONG deviceRefs = RefCount(device.Get());
    IDirect3DDevice8* owner = nullptr;
    EXPECT_EQ(odd->GetDevice(nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(odd->GetDevice(&owner), S_OK);
    EXPECT_EQ(owner, device.Get());
    // GetDevice adds one device reference, which the test releases straight after.
    EXPECT_EQ(RefCount(device.Get()), deviceRefs + 1);
    owner->Release();

    void* object = nullptr;
    ASSERT_EQ(odd->QueryInterface(IID_IZolkRenderToSurface, &object), S_OK);
    EXPECT_EQ(object, odd.Get());
    EXPECT_EQ(odd->Release(), 1u);
    // Asking for IUnknown also succeeds and adds a reference that the next Release drops.
    ASSERT_EQ(odd->QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(odd->Release(), 1u);
    object = &object;
    EXPECT_EQ(odd->QueryInterface(IID_IZolkRenderToEnvMap, &object), E_NOINTERFACE);
    // On E_NOINTERFACE the output pointer is set to null, even though it held a non-null value.
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(odd->OnResetDevice(), S_OK);

    odd.Reset();
    // Releasing the renderer drops exactly one device reference, the one it held.
    EXPECT_EQ(RefCount(device.Get()), deviceRefs - 1);
}

TEST_F(RenderToSurfaceTest, ReleaseDuringASceneLetsEverythingGo)
{
    ComPtr<IDirect3DSurface8> surface = Surface(kDestinations[1]);
    ASSERT_EQ(renderer->BeginScene(surface.Get(), nullptr), S_OK);
    // During the scene the renderer holds one extra reference to the destination.
    EXPECT_EQ(RefCount(surface.Get()), 2u);
    renderer.Reset();
    EXPECT_EQ(RefCount(surface.Get()), 1u);
    // The device scene begun by BeginScene is still open after the renderer's release, so EndScene
    // succeeds.
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

}  // namespace
}  // namespace zolk::testing
