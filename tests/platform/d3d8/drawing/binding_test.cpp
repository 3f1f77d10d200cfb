// Bound objects are held by bind references: they live while bound, and neither they nor the
// device keep the other alive. LeakSanitizer checks that nothing is left behind.
#include "tests/platform/d3d8/drawing/drawing_fixture.h"

namespace zolk::platform::testing {
namespace {

class BindingTest : public DrawingTest { };

// SetTexture leaves the public count unchanged. GetTexture adds one reference, which the test
// gives back by releasing `bound`.
TEST_F(BindingTest, BindingAddsNoPublicReferenceAndGetTextureAddsOne)
{
    ComPtr<IDirect3DTexture8> texture = MakeTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    const ULONG before = RefCount(texture.Get());
    ASSERT_EQ(device->SetTexture(0, texture.Get()), D3D_OK);
    EXPECT_EQ(RefCount(texture.Get()), before);
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture8*>(texture.Get()));
    EXPECT_EQ(RefCount(texture.Get()), before + 1);
    bound->Release();
}

// The inner scope drops the caller's reference, so only the binding keeps the texture. Culling is
// off so the quad's winding does not matter. The centre pixel showing the texel's green proves the
// bound texture still exists and is sampled.
TEST_F(BindingTest, ABoundTextureOutlivesItsCallerReferenceAndStillDraws)
{
    {
        ComPtr<IDirect3DTexture8> texture = MakeFilledTexture(1, 1, {0xFF00FF00});
        ASSERT_EQ(device->SetTexture(0, texture.Get()), D3D_OK);
    }
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(kScreenVertexFormat), D3D_OK);
    ScreenVertex quad[4];
    ScreenQuad(quad, 0, 0, 4, 4, 0xFFFFFFFF);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    EXPECT_EQ(Pixel(ReadBack(), 2, 2), 0x00FF00u);
    // Unbinding frees the texture here. LeakSanitizer would report it if it were left behind.
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);  // the last reference goes here
}

// The texture is bound on stage 1 and recorded in a captured state block, and the buffer is bound
// on stream 3. After the caller's references go, a device count of 1 shows that neither the
// bindings nor the block hold the device. Fixture TearDown then releases the device, and with it
// everything still bound.
TEST_F(BindingTest, TheDeviceGoesWithItsLastReferenceAndTakesBindingsAndBlocksAlong)
{
    ComPtr<IDirect3DTexture8> texture = MakeTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ComPtr<IDirect3DVertexBuffer8> vertices;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, vertices.ReleaseAndGetAddressOf()), D3D_OK);
    ASSERT_EQ(device->SetTexture(1, texture.Get()), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(3, vertices.Get(), 16), D3D_OK);
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture.Get()), D3D_OK);
    DWORD token = 0;
    ASSERT_EQ(device->EndStateBlock(&token), D3D_OK);
    ASSERT_EQ(device->CaptureStateBlock(token), D3D_OK);

    IDirect3DDevice8* raw = device.Get();
    texture.Reset();
    vertices.Reset();
    // Only the fixture's reference keeps the device now: bindings do not.
    EXPECT_EQ(RefCount(raw), 1u);
}

// The device's own binding does not count as a held reference. Reset is refused only while the
// caller holds the buffer, and after Reset stream 0 is left unbound.
TEST_F(BindingTest, ADefaultPoolBufferBoundOnlyByTheDeviceDoesNotBlockReset)
{
    ComPtr<IDirect3DVertexBuffer8> vertices;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, vertices.ReleaseAndGetAddressOf()), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vertices.Get(), 16), D3D_OK);
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(16, 16);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);  // the caller still holds it
    vertices.Reset();
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    IDirect3DVertexBuffer8* bound = nullptr;
    UINT stride = 0;
    ASSERT_EQ(device->GetStreamSource(0, &bound, &stride), D3D_OK);
    EXPECT_EQ(bound, nullptr);
}

// A system-memory texture cannot be bound, and stage 8 is refused even with a null texture.
// Objects created by another device are refused for both textures and stream sources, even from
// the managed pool.
TEST_F(BindingTest, ObjectsOfAnotherDeviceOrSystemMemoryAreRefused)
{
    ComPtr<IDirect3DTexture8> system = MakeTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(device->SetTexture(0, system.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTexture(8, nullptr), D3DERR_INVALIDCALL);

    D3DPRESENT_PARAMETERS parameters = WindowedParameters(8, 8);
    ComPtr<IDirect3DDevice8> other;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &parameters, other.ReleaseAndGetAddressOf()),
              D3D_OK);
    ComPtr<IDirect3DTexture8> foreign;
    ASSERT_EQ(other->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, foreign.ReleaseAndGetAddressOf()),
              D3D_OK);
    EXPECT_EQ(device->SetTexture(0, foreign.Get()), D3DERR_INVALIDCALL);
    ComPtr<IDirect3DVertexBuffer8> buffer;
    ASSERT_EQ(other->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, buffer.ReleaseAndGetAddressOf()), D3D_OK);
    EXPECT_EQ(device->SetStreamSource(0, buffer.Get(), 16), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace zolk::platform::testing
