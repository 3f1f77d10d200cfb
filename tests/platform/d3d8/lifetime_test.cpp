/*
 * Checks reference counting among a device, its resources and the surfaces inside them. A texture
 * level counts its references on the texture, each resource holds one on the device, and surfaces
 * that the device owns or has bound outlive the caller's references. The tests also cover
 * GetContainer, QueryInterface and private data. They read counts with RefCount and release raw
 * pointers by hand where the value Release returns is what is being checked.
 */
#include "tests/platform/d3d8/device_fixture.h"

namespace zolk::platform::testing {
namespace {

class LifetimeTest : public DeviceTest { };

TEST_F(LifetimeTest, LevelsForwardTheirReferencesToTheTexture)
{
    IDirect3DTexture8* texture = nullptr;
    // A raw pointer is used so that each Release's return value can be checked.
    ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(RefCount(texture), 1u);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
    // The level's reference is counted on the texture.
    EXPECT_EQ(RefCount(texture), 2u);
    // The level keeps its texture alive after the caller lets the texture go.
    EXPECT_EQ(texture->Release(), 1u);
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(level->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    IDirect3DTexture8* container = nullptr;
    // GetContainer returns the same texture with another reference, which the next Release drops
    // back to 1.
    ASSERT_EQ(level->GetContainer(IID_IDirect3DTexture8, reinterpret_cast<void**>(&container)), D3D_OK);
    EXPECT_EQ(container, texture);
    EXPECT_EQ(container->Release(), 1u);
    // The level's release is the texture's last reference, so both are freed together.
    EXPECT_EQ(level->Release(), 0u);
}

TEST_F(LifetimeTest, TheDeviceLivesWhileAnyOfItsObjectsDoes)
{
    EXPECT_EQ(RefCount(device.Get()), 1u);
    ComPtr<IDirect3DTexture8> texture = MakeTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ComPtr<IDirect3DSurface8> image = ImageSurface(4, 4, D3DFMT_A8R8G8B8);
    ComPtr<IDirect3DVertexBuffer8> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, buffer.ReleaseAndGetAddressOf()), D3D_OK);
    // The texture, the image surface and the buffer each hold a reference on the device, so the
    // count is 1 + 3.
    EXPECT_EQ(RefCount(device.Get()), 4u);
    // The last caller reference to the device goes first; the objects still reach it.
    IDirect3DDevice8* raw = device.Detach();
    EXPECT_EQ(raw->Release(), 3u);
    IDirect3DDevice8* owner = nullptr;
    // GetDevice adds a reference, which is released straight away.
    ASSERT_EQ(texture->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, raw);
    owner->Release();
    texture.Reset();
    image.Reset();
    EXPECT_EQ(RefCount(raw), 1u);
    buffer.Reset();  // frees the device too; the sanitizer build checks nothing is left
}

TEST_F(LifetimeTest, BackBufferAndBoundTargetsDoNotKeepTheDeviceAliveByThemselves)
{
    ComPtr<IDirect3DSurface8> target;
    ASSERT_EQ(device->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE,
                                         target.ReleaseAndGetAddressOf()),
              D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(target.Get(), nullptr), D3D_OK);
    D3DVIEWPORT8 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 16u);  // a new target resets the viewport to its size
    target.Reset();  // the device's binding keeps it
    ComPtr<IDirect3DSurface8> current;
    ASSERT_EQ(device->GetRenderTarget(current.ReleaseAndGetAddressOf()), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(current->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 16u);
    current.Reset();
    // A bound target with no caller references adds nothing to the device's count.
    EXPECT_EQ(RefCount(device.Get()), 1u);

    ComPtr<IDirect3DSurface8> backBuffer;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf()), D3D_OK);
    // A returned back buffer counts on the device while the caller holds it.
    EXPECT_EQ(RefCount(device.Get()), 2u);
    // Reaching 0 ends only the caller's hold. Detach then stops the ComPtr from releasing it a
    // second time.
    EXPECT_EQ(backBuffer->Release(), 0u);
    (void)backBuffer.Detach();
    EXPECT_EQ(RefCount(device.Get()), 1u);
    device.Reset();  // frees the bound target and the back buffer with the device
}

TEST_F(LifetimeTest, SetRenderTargetRefusesWhatIsNoRenderTarget)
{
    ComPtr<IDirect3DSurface8> image = ImageSurface(64, 48, D3DFMT_X8R8G8B8);
    // An image surface was not made as a render target.
    EXPECT_EQ(device->SetRenderTarget(image.Get(), nullptr), D3DERR_INVALIDCALL);
    ComPtr<IDirect3DSurface8> target;
    ASSERT_EQ(device->CreateRenderTarget(64, 48, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE,
                                         target.ReleaseAndGetAddressOf()),
              D3D_OK);
    ComPtr<IDirect3DSurface8> smallDepth;
    ASSERT_EQ(
        device->CreateDepthStencilSurface(32, 32, D3DFMT_D16, D3DMULTISAMPLE_NONE, smallDepth.ReleaseAndGetAddressOf()),
        D3D_OK);
    // A depth buffer smaller than the 64×48 target is refused, and so is one surface passed as
    // both target and depth.
    EXPECT_EQ(device->SetRenderTarget(target.Get(), smallDepth.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderTarget(target.Get(), target.Get()), D3DERR_INVALIDCALL);
    // A texture level made as a render target can be one.
    ComPtr<IDirect3DTexture8> texture = MakeTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ComPtr<IDirect3DSurface8> level = Level(texture.Get(), 0);
    ASSERT_EQ(device->SetRenderTarget(level.Get(), nullptr), D3D_OK);
    level.Reset();
    texture.Reset();  // still bound: the level's texture lives on until the target changes
    ComPtr<IDirect3DSurface8> backBuffer;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf()), D3D_OK);
    // Changing the target unbinds the texture level, which lets its texture go.
    EXPECT_EQ(device->SetRenderTarget(backBuffer.Get(), nullptr), D3D_OK);
}

TEST_F(LifetimeTest, GetContainerAnswersOnlyForTextureLevels)
{
    ComPtr<IDirect3DSurface8> image = ImageSurface(4, 4, D3DFMT_A8R8G8B8);
    // Preset to a non-null value so the test can see that a refused call writes null.
    void* container = reinterpret_cast<void*>(1);
    EXPECT_EQ(image->GetContainer(IID_IDirect3DBaseTexture8, &container), E_NOINTERFACE);
    EXPECT_EQ(container, nullptr);
    EXPECT_EQ(image->GetContainer(IID_IDirect3DTexture8, &container), E_NOINTERFACE);
    // A stand-alone surface's container is the device, returned with a reference that the test
    // releases.
    ASSERT_EQ(image->GetContainer(IID_IDirect3DDevice8, &container), D3D_OK);
    EXPECT_EQ(container, device.Get());
    static_cast<IUnknown*>(container)->Release();
    // A null output is refused as a bad argument, not with E_NOINTERFACE.
    EXPECT_EQ(image->GetContainer(IID_IDirect3DDevice8, nullptr), D3DERR_INVALIDCALL);

    ComPtr<IDirect3DCubeTexture8> cube;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()),
              D3D_OK);
    ComPtr<IDirect3DSurface8> face;
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_Y, 0, face.ReleaseAndGetAddressOf()), D3D_OK);
    // A cube face answers as a base texture but not as a plain texture.
    ASSERT_EQ(face->GetContainer(IID_IDirect3DBaseTexture8, &container), D3D_OK);
    EXPECT_EQ(container, static_cast<IDirect3DBaseTexture8*>(cube.Get()));
    static_cast<IUnknown*>(container)->Release();
    EXPECT_EQ(face->GetContainer(IID_IDirect3DTexture8, &container), E_NOINTERFACE);

    ComPtr<IDirect3DVolumeTexture8> volumes;
    ASSERT_EQ(
        device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, volumes.ReleaseAndGetAddressOf()),
        D3D_OK);
    ComPtr<IDirect3DVolume8> volume;
    ASSERT_EQ(volumes->GetVolumeLevel(0, volume.ReleaseAndGetAddressOf()), D3D_OK);
    ASSERT_EQ(volume->GetContainer(IID_IDirect3DVolumeTexture8, &container), D3D_OK);
    EXPECT_EQ(container, volumes.Get());
    static_cast<IUnknown*>(container)->Release();
    EXPECT_EQ(volume->GetContainer(IID_IDirect3DTexture8, &container), E_NOINTERFACE);
    // The volume texture has one level, so index 1 is refused.
    EXPECT_EQ(volumes->GetVolumeLevel(1, volume.ReleaseAndGetAddressOf()), D3DERR_INVALIDCALL);
}

TEST_F(LifetimeTest, TexturesAnswerTheirInterfacesAndTypes)
{
    ComPtr<IDirect3DTexture8> texture = MakeTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    EXPECT_EQ(texture->GetType(), D3DRTYPE_TEXTURE);
    // Each interface answered comes with a reference that is released at once, so the count ends
    // where it began.
    for (const IID* iid :
         {&IID_IUnknown, &IID_IDirect3DResource8, &IID_IDirect3DBaseTexture8, &IID_IDirect3DTexture8}) {
        void* object = nullptr;
        ASSERT_EQ(texture->QueryInterface(*iid, &object), S_OK);
        static_cast<IUnknown*>(object)->Release();
    }
    void* object = nullptr;
    EXPECT_EQ(texture->QueryInterface(IID_IDirect3DCubeTexture8, &object), E_NOINTERFACE);
    EXPECT_EQ(texture->GetSurfaceLevel(1, nullptr), D3DERR_INVALIDCALL);
    IDirect3DSurface8* level = reinterpret_cast<IDirect3DSurface8*>(1);
    // Level 1 doesn't exist in a one-level texture, and the refusal must write null into a valid
    // output.
    EXPECT_EQ(texture->GetSurfaceLevel(1, &level), D3DERR_INVALIDCALL);
    EXPECT_EQ(level, nullptr);
    // None of the failing calls above leaked a reference.
    EXPECT_EQ(RefCount(texture.Get()), 1u);
}

TEST_F(LifetimeTest, PrivateDataIsKeptPerObject)
{
    constexpr GUID kKey = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    ComPtr<IDirect3DTexture8> texture = MakeTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    const DWORD value = 0xCAFEF00D;
    DWORD read = 0;
    DWORD size = sizeof read;
    EXPECT_EQ(texture->GetPrivateData(kKey, &read, &size), D3DERR_NOTFOUND);
    ASSERT_EQ(texture->SetPrivateData(kKey, &value, sizeof value, 0), D3D_OK);
    // A 2-byte buffer is too small for the 4-byte value. The call reports MOREDATA and writes the
    // needed size, so the retry with that size succeeds.
    size = 2;
    EXPECT_EQ(texture->GetPrivateData(kKey, &read, &size), D3DERR_MOREDATA);
    EXPECT_EQ(size, sizeof value);
    ASSERT_EQ(texture->GetPrivateData(kKey, &read, &size), D3D_OK);
    EXPECT_EQ(read, value);
    // Data may hold a reference to an object, released with the data.
    ComPtr<IDirect3DSurface8> image = ImageSurface(4, 4, D3DFMT_A8R8G8B8);
    IUnknown* held = image.Get();
    // Flags 1 stores the pointer as an object reference. This replaces the DWORD under the same
    // key and raises the surface's count to 2, and freeing the data drops it back.
    ASSERT_EQ(texture->SetPrivateData(kKey, &held, sizeof held, 1), D3D_OK);
    EXPECT_EQ(RefCount(image.Get()), 2u);
    EXPECT_EQ(texture->FreePrivateData(kKey), D3D_OK);
    EXPECT_EQ(RefCount(image.Get()), 1u);
    EXPECT_EQ(texture->FreePrivateData(kKey), D3DERR_NOTFOUND);
}

}  // namespace
}  // namespace zolk::platform::testing
