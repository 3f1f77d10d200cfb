// Render targets and environment maps on a full-screen device that is lost and reset at every stage.
#include "tests/draw/render_fixture.h"

namespace zolk::testing {
namespace {

using platform::NotifyApplicationActivation;

// A fixed handle value, not a window created here, given to the full-screen device as its focus
// window.
HWND const kWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x5000));
constexpr UINT kSize = 16;
constexpr DWORD kGreen = 0xFF00FF00;

// Full screen because Windowed stays zero; the same 640 x 480 flip chain with a 16-bit depth
// buffer is used to create the device and for every Reset.
D3DPRESENT_PARAMETERS FullScreenParameters()
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    return parameters;
}

class RenderDeviceLossTest : public RenderTest {
protected:
    // Does not call RenderTest::SetUp; it makes its own Direct3D object and full-screen device,
    // then a 16 x 16 surface renderer and environment map, both A8R8G8B8 with D16 depth.
    void SetUp() override
    {
        platform::SetDeviceProfile(platform::DeviceProfile::Full);
        // Adopt takes over the reference Direct3DCreate8 returns.
        direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
        ASSERT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, kWindow, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                         device.ReleaseAndGetAddressOf()),
                  D3D_OK);
        ASSERT_EQ(ZolkCreateRenderToSurface(device.Get(), kSize, kSize, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16,
                                            surfaceRenderer.ReleaseAndGetAddressOf()),
                  S_OK);
        ASSERT_EQ(ZolkCreateRenderToEnvMap(device.Get(), kSize, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16,
                                           map.ReleaseAndGetAddressOf()),
                  S_OK);
    }
    void TearDown() override
    {
        // Reactivated first so the objects and the device are released on a device that is not
        // left lost.
        NotifyApplicationActivation(true);
        surfaceRenderer.Reset();
        map.Reset();
        RenderTest::TearDown();
    }
    // Deactivating the application is how these tests lose the full-screen device.
    void Lose() { NotifyApplicationActivation(false); }
    // The application is active again; the reset succeeds only once nothing holds a default-pool object.
    HRESULT Reset()
    {
        NotifyApplicationActivation(true);
        D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
        return device->Reset(&parameters);
    }
    // A managed texture's level, which survives a reset; the texture pointer goes out of scope
    // here, so the surface's own reference is the one RefCount later sees as 1.
    ComPtr<IDirect3DSurface8> ManagedSurface()
    {
        ComPtr<IDirect3DTexture8> texture = MakeTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        return Level(texture.Get(), 0);
    }

    ComPtr<IZolkRenderToSurface> surfaceRenderer;
    ComPtr<IZolkRenderToEnvMap> map;
};

TEST_F(RenderDeviceLossTest, SurfaceSceneOnALostDeviceGivesTheCallerBack)
{
    ComPtr<IDirect3DSurface8> surface = ManagedSurface();
    SetCallerState();
    // Taken after the caller's setup and compared after each failed or lost scene.
    const CallerState before = TakeCallerState(device.Get());
    Lose();
    // BeginScene on a lost device fails without touching the caller's state or keeping the
    // surface, and EndScene then fails as no scene began.
    EXPECT_EQ(surfaceRenderer->BeginScene(surface.Get(), nullptr), D3DERR_DEVICELOST);
    EXPECT_TRUE(TakeCallerState(device.Get()) == before);
    EXPECT_EQ(RefCount(surface.Get()), 1u);
    EXPECT_EQ(surfaceRenderer->EndScene(), E_FAIL);

    // Its scratch target and depth buffer are in the default pool and block the reset until let go.
    EXPECT_EQ(Reset(), D3DERR_INVALIDCALL);
    // OnLostDevice releases the default-pool objects, after which the reset succeeds and
    // OnResetDevice remakes them.
    ASSERT_EQ(surfaceRenderer->OnLostDevice(), S_OK);
    ASSERT_EQ(Reset(), D3D_OK);
    ASSERT_EQ(surfaceRenderer->OnResetDevice(), S_OK);
    ASSERT_EQ(surfaceRenderer->BeginScene(surface.Get(), nullptr), S_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.f, 0), D3D_OK);
    ASSERT_EQ(surfaceRenderer->EndScene(), S_OK);
    // The green cleared in the scene reached the managed surface.
    EXPECT_EQ(Read(surface.Get())[0], kGreen);
}

TEST_F(RenderDeviceLossTest, SurfaceSceneLostWhileUnderWay)
{
    ComPtr<IDirect3DSurface8> surface = ManagedSurface();
    SetCallerState();
    const CallerState before = TakeCallerState(device.Get());
    ASSERT_EQ(surfaceRenderer->BeginScene(surface.Get(), nullptr), S_OK);
    Lose();
    // The lost device still accepts drawing calls, and EndScene succeeds and gives the caller's
    // state back.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.f, 0), D3D_OK);
    EXPECT_EQ(surfaceRenderer->EndScene(), S_OK);
    EXPECT_TRUE(TakeCallerState(device.Get()) == before);
    EXPECT_EQ(RefCount(surface.Get()), 1u);
    ASSERT_EQ(surfaceRenderer->OnLostDevice(), S_OK);
    EXPECT_EQ(Reset(), D3D_OK);
}

TEST_F(RenderDeviceLossTest, SurfaceOnLostDeviceEndsTheSceneUnderWay)
{
    ComPtr<IDirect3DSurface8> surface = ManagedSurface();
    ASSERT_EQ(surfaceRenderer->BeginScene(surface.Get(), nullptr), S_OK);
    Lose();
    // OnLostDevice during a scene ends it and drops the surface, so EndScene after the reset fails
    // and a new scene works.
    ASSERT_EQ(surfaceRenderer->OnLostDevice(), S_OK);
    EXPECT_EQ(RefCount(surface.Get()), 1u);
    ASSERT_EQ(Reset(), D3D_OK);
    EXPECT_EQ(surfaceRenderer->EndScene(), E_FAIL);
    ASSERT_EQ(surfaceRenderer->BeginScene(surface.Get(), nullptr), S_OK);
    ASSERT_EQ(surfaceRenderer->EndScene(), S_OK);
}

TEST_F(RenderDeviceLossTest, EnvMapLostBeforeAFace)
{
    ComPtr<IDirect3DTexture8> sphere = MakeTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    SetCallerState();
    const CallerState before = TakeCallerState(device.Get());
    Lose();
    // Beginning the map on a lost device still succeeds; the failure comes with the first face.
    ASSERT_EQ(map->BeginSphere(sphere.Get()), S_OK);
    EXPECT_EQ(map->BeginFace(D3DCUBEMAP_FACE_POSITIVE_X), D3DERR_DEVICELOST);
    // The map stays begun and ends normally.
    EXPECT_EQ(map->BeginSphere(sphere.Get()), E_FAIL);
    ASSERT_EQ(map->End(), S_OK);
    EXPECT_TRUE(TakeCallerState(device.Get()) == before);
    EXPECT_EQ(RefCount(sphere.Get()), 1u);
    EXPECT_EQ(Reset(), D3DERR_INVALIDCALL);  // the face texture is in the default pool
    ASSERT_EQ(map->OnLostDevice(), S_OK);
    ASSERT_EQ(Reset(), D3D_OK);
}

TEST_F(RenderDeviceLossTest, EnvMapLostBetweenFaces)
{
    ComPtr<IDirect3DTexture8> first = MakeTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ComPtr<IDirect3DTexture8> second = MakeTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    SetCallerState();
    const CallerState before = TakeCallerState(device.Get());
    // Two textures for the hemisphere map; the device is lost after the first face has begun.
    ASSERT_EQ(map->BeginHemisphere(first.Get(), second.Get()), S_OK);
    ASSERT_EQ(map->BeginFace(D3DCUBEMAP_FACE_POSITIVE_X), S_OK);
    Lose();
    // The finished face is projected (the device refuses the drawing); the next face cannot start.
    EXPECT_EQ(map->BeginFace(D3DCUBEMAP_FACE_NEGATIVE_X), D3DERR_DEVICELOST);
    ASSERT_EQ(map->End(), S_OK);
    EXPECT_TRUE(TakeCallerState(device.Get()) == before);
    // The map keeps no reference to the first texture once it has ended.
    EXPECT_EQ(RefCount(first.Get()), 1u);
    ASSERT_EQ(map->OnLostDevice(), S_OK);
    ASSERT_EQ(Reset(), D3D_OK);
}

TEST_F(RenderDeviceLossTest, EnvMapOnLostDeviceInsideAFaceThenResetAndAgain)
{
    ComPtr<IDirect3DCubeTexture8> cube;
    ASSERT_EQ(device->CreateCubeTexture(kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()),
              D3D_OK);
    ComPtr<IDirect3DTexture8> parabolic = MakeTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    // The same loss sequence for a cube map (kind 0) and a parabolic map (kind 1), each failure
    // tagged with its kind.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(kind == 0 ? map->BeginCube(cube.Get()) : map->BeginParabolic(parabolic.Get(), nullptr), S_OK);
        ASSERT_EQ(map->BeginFace(D3DCUBEMAP_FACE_POSITIVE_Z), S_OK);
        Lose();
        ASSERT_EQ(map->OnLostDevice(), S_OK);
        // Both counts are checked on each pass; the target not in use is untouched and must stay
        // at 1 too.
        EXPECT_EQ(RefCount(cube.Get()), 1u);
        EXPECT_EQ(RefCount(parabolic.Get()), 1u);
        ASSERT_EQ(Reset(), D3D_OK);
        // The map's objects are gone: no face can start, and End only closes the map.
        EXPECT_EQ(map->BeginFace(D3DCUBEMAP_FACE_NEGATIVE_Z), D3DERR_INVALIDCALL);
        ASSERT_EQ(map->End(), S_OK);
        // A second End fails because the map is already closed.
        EXPECT_EQ(map->End(), D3DERR_INVALIDCALL);

        // Everything is made again on demand.
        ASSERT_EQ(map->OnResetDevice(), S_OK);
        ASSERT_EQ(kind == 0 ? map->BeginCube(cube.Get()) : map->BeginParabolic(parabolic.Get(), nullptr), S_OK);
        ASSERT_EQ(map->BeginFace(D3DCUBEMAP_FACE_NEGATIVE_Z), S_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.f, 0), D3D_OK);
        ASSERT_EQ(map->End(), S_OK);
        ComPtr<IDirect3DSurface8> written;
        if (kind == 0)
            ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, written.ReleaseAndGetAddressOf()), D3D_OK);
        else
            written = Level(parabolic.Get(), 0);
        // The middle of the first parabolic map looks along -Z of the cube.
        EXPECT_EQ(Read(written.Get())[(kSize / 2) * kSize + kSize / 2], kGreen);
        // Releases the remade default-pool objects so the next pass's reset can succeed.
        ASSERT_EQ(map->OnLostDevice(), S_OK);
    }
}

}  // namespace
}  // namespace zolk::testing
