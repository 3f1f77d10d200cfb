/*
 * Checks that the sprite leaves a caller's device state exactly as it found it, whether it draws
 * on its own or inside Begin and End. It also checks that Begin installs the sprite's own states
 * and that misuse is refused without side effects. TakeSnapshot flattens every readable render,
 * texture-stage and transform state, plus the bound texture, stream, shader and viewport, into one
 * vector, so a whole device can be compared before and after with ==. SetCallerState first sets
 * values that differ from the sprite's, so a state the sprite changes but fails to restore shows
 * up as a mismatch.
 */
#include "tests/draw/sprite_fixture.h"

namespace zolk::testing {
namespace {

// Everything a caller can read back of the device's drawing state.
struct Snapshot {
    // Pairs of HRESULT and value in a fixed order, so two snapshots are equal only when every read
    // succeeded or failed alike and returned the same value.
    std::vector<DWORD> values;
    bool operator==(const Snapshot&) const = default;
};

Snapshot TakeSnapshot(IDirect3DDevice8* device)
{
    Snapshot snapshot;
    auto add = [&](HRESULT hr, DWORD value) {
        snapshot.values.push_back(DWORD(hr));
        // A failed read stores 0 instead of whatever the out parameter held, so an unwritten value
        // cannot make snapshots differ.
        snapshot.values.push_back(SUCCEEDED(hr) ? value : 0);
    };
    // Every state number from 0 to 255 is tried; numbers the device does not know just record
    // their failure code.
    for (DWORD state = 0; state < 256; ++state) {
        DWORD value = 0;
        const HRESULT hr = device->GetRenderState(D3DRENDERSTATETYPE(state), &value);
        add(hr, value);
    }
    for (DWORD stage = 0; stage < 8; ++stage)
        for (DWORD type = 0; type < 32; ++type) {
            DWORD value = 0;
            const HRESULT hr = device->GetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), &value);
            add(hr, value);
        }
    for (D3DTRANSFORMSTATETYPE state : {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD, D3DTS_TEXTURE0}) {
        D3DMATRIX matrix{};
        device->GetTransform(state, &matrix);
        for (float element : matrix.m[0])
            add(S_OK, std::bit_cast<DWORD>(element));
        for (int r = 1; r < 4; ++r)
            for (float element : matrix.m[r])
                add(S_OK, std::bit_cast<DWORD>(element));
    }
    IDirect3DBaseTexture8* texture = nullptr;
    device->GetTexture(0, &texture);
    // Texture and stream are compared by identity; the Get calls add a reference, which is
    // released once the pointer is recorded.
    add(S_OK, DWORD(reinterpret_cast<uintptr_t>(texture)));
    if (texture)
        texture->Release();
    IDirect3DVertexBuffer8* stream = nullptr;
    UINT stride = 0;
    device->GetStreamSource(0, &stream, &stride);
    add(S_OK, DWORD(reinterpret_cast<uintptr_t>(stream)));
    add(S_OK, stride);
    if (stream)
        stream->Release();
    DWORD shader = 0;
    const HRESULT shaderResult = device->GetVertexShader(&shader);
    add(shaderResult, shader);
    D3DVIEWPORT8 viewport{};
    device->GetViewport(&viewport);
    add(S_OK, viewport.X), add(S_OK, viewport.Width), add(S_OK, viewport.Height);
    return snapshot;
}

class SpriteStateTest : public SpriteTest {
protected:
    // A caller's state that differs from the sprite's in everything the sprite touches.
    void SetCallerState()
    {
        // Kept in members so the bound texture and vertex buffer stay alive, and keep their
        // addresses, while snapshots compare them.
        caller = Solid(4, 4, 0xFF123456, OpaqueFormat());
        ASSERT_EQ(device->SetTexture(0, caller.Get()), D3D_OK);
        ASSERT_EQ(device->CreateVertexBuffer(96, 0, 0, D3DPOOL_MANAGED, stream.ReleaseAndGetAddressOf()), D3D_OK);
        ASSERT_EQ(device->SetStreamSource(0, stream.Get(), 24), D3D_OK);
        // A D3D8 vertex shader handle may be an FVF code; this one has no RHW and no texture
        // coordinates, unlike the 0x142 and 0x144 that Begin sets.
        ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
        D3DMATRIX world{};
        // World and view scale by 2, unlike the sprite's world matrix checked in
        // BeginSetsTheSpritesStates.
        world._11 = world._22 = world._33 = world._44 = 2.f;
        ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
        ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &world), D3D_OK);
        // Depth test on, clockwise culling, alpha reference 3 and DESTCOLOR source blending each
        // differ from what BeginSetsTheSpritesStates expects the sprite to set.
        ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAREF, 3), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
        const D3DVIEWPORT8 viewport{0, 0, 64, 48, 0.f, 1.f};
        ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    }
    DWORD Render(D3DRENDERSTATETYPE state)
    {
        // A sentinel, so a read that fails without writing cannot match an expected FALSE or 0.
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(device->GetRenderState(state, &value), D3D_OK);
        return value;
    }
    // The state that carries transparency: blend enable where the profile blends, alpha test
    // enable on Minimal.
    D3DRENDERSTATETYPE TransparencyState() const { return Blends() ? D3DRS_ALPHABLENDENABLE : D3DRS_ALPHATESTENABLE; }

    ComPtr<IDirect3DTexture8> caller;
    ComPtr<IDirect3DVertexBuffer8> stream;
};

TEST_P(SpriteStateTest, DrawOutsideBeginLeavesEveryStateAsItWas)
{
    SetCallerState();
    const Snapshot before = TakeSnapshot(device.Get());
    ComPtr<IDirect3DTexture8> texture = Solid(4, 4, 0xFFFFFFFF, AlphaFormat());
    const ZolkVector2 translation(5.f, 5.f);
    // Colour alpha 0x80 on an alpha texture makes the draw translucent, so this draw also touches
    // the transparency states.
    ASSERT_EQ(sprite->Draw(texture.Get(), nullptr, nullptr, nullptr, 0.f, &translation, 0x80FFFFFF), S_OK);
    EXPECT_TRUE(TakeSnapshot(device.Get()) == before);
    // And the draw happened despite the caller's culling, depth and transforms.
    EXPECT_NE(At(ReadBack(), 6, 6), 0u);

    // The same holds for a bracketed batch.
    ASSERT_EQ(sprite->Begin(), S_OK);
    // Begin must visibly change the state, or the later equality would not show that End restored
    // it.
    EXPECT_FALSE(TakeSnapshot(device.Get()) == before);
    ASSERT_EQ(sprite->Draw(texture.Get(), nullptr, nullptr, nullptr, 0.f, nullptr, 0xFFFFFFFF), S_OK);
    ASSERT_EQ(sprite->End(), S_OK);
    EXPECT_TRUE(TakeSnapshot(device.Get()) == before);
}

TEST_P(SpriteStateTest, BeginSetsTheSpritesStates)
{
    ASSERT_EQ(sprite->Begin(), S_OK);
    EXPECT_EQ(Render(D3DRS_ZENABLE), DWORD(D3DZB_FALSE));
    EXPECT_EQ(Render(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
    DWORD shader = 0;
    ASSERT_EQ(device->GetVertexShader(&shader), D3D_OK);
    const bool pretransformed = GetParam() == DeviceProfile::Full;
    // FVF codes: 0x144 is XYZRHW | DIFFUSE | TEX1 for pretransformed vertices on Full, and 0x142
    // is XYZ | DIFFUSE | TEX1 elsewhere, which then relies on the world matrix checked below.
    EXPECT_EQ(shader, pretransformed ? 0x144u : 0x142u);
    if (Blends()) {
        EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
        EXPECT_EQ(Render(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
    } else {
        EXPECT_EQ(Render(D3DRS_ALPHAFUNC), DWORD(D3DCMP_GREATEREQUAL));
        EXPECT_EQ(Render(D3DRS_ALPHAREF), 0x7Fu);
    }
    if (!pretransformed) {
        // Pixel (x, y) to clip space with the half-pixel offset: x' = (2x - 1)/W - 1.
        D3DMATRIX world{};
        ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &world), D3D_OK);
        // One pixel is 2/64 of clip space: x' = 2x/64 - 1/64 - 1, so x = 0 maps half a pixel left
        // of -1 and x = 32 maps to -1/64. The y axis flips, so y = 0 maps to 1 + 1/48, and _33 of
        // 0 drops the vertices' own z.
        EXPECT_EQ(world._11, 2.f / 64.f);
        EXPECT_EQ(world._22, -2.f / 48.f);
        EXPECT_EQ(world._33, 0.f);
        EXPECT_EQ(world._41, -1.f / 64.f - 1.f);
        EXPECT_EQ(world._42, 1.f / 48.f + 1.f);
    }
    ASSERT_EQ(sprite->End(), S_OK);
}

TEST_P(SpriteStateTest, TransparencyFollowsColourAlphaAndTextureFormat)
{
    ComPtr<IDirect3DTexture8> opaque = Solid(4, 4, 0xFFFFFFFF, OpaqueFormat());
    ComPtr<IDirect3DTexture8> withAlpha = Solid(4, 4, 0xFFFFFFFF, AlphaFormat());
    ASSERT_EQ(sprite->Begin(), S_OK);
    // Within one batch each Draw decides transparency again: colour alpha below 0xFF turns it on
    // even for an opaque texture.
    ASSERT_EQ(sprite->Draw(opaque.Get(), nullptr, nullptr, nullptr, 0.f, nullptr, 0x80FFFFFF), S_OK);
    EXPECT_EQ(Render(TransparencyState()), DWORD(TRUE));
    ASSERT_EQ(sprite->Draw(opaque.Get(), nullptr, nullptr, nullptr, 0.f, nullptr, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(Render(TransparencyState()), DWORD(FALSE));
    // An alpha format turns it on even with an opaque colour.
    ASSERT_EQ(sprite->Draw(withAlpha.Get(), nullptr, nullptr, nullptr, 0.f, nullptr, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(Render(TransparencyState()), DWORD(TRUE));
    if (GetParam() != DeviceProfile::Minimal) {
        ComPtr<IDirect3DTexture8> dxt1 = MakeTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED);
        ComPtr<IDirect3DTexture8> dxt3 = MakeTexture(4, 4, 1, 0, D3DFMT_DXT3, D3DPOOL_MANAGED);
        // DXT1 counts as opaque and DXT3 as having alpha; these formats are tried only outside the
        // Minimal profile.
        ASSERT_EQ(sprite->Draw(dxt1.Get(), nullptr, nullptr, nullptr, 0.f, nullptr, 0xFFFFFFFF), S_OK);
        EXPECT_EQ(Render(TransparencyState()), DWORD(FALSE));
        ASSERT_EQ(sprite->Draw(dxt3.Get(), nullptr, nullptr, nullptr, 0.f, nullptr, 0xFFFFFFFF), S_OK);
        EXPECT_EQ(Render(TransparencyState()), DWORD(TRUE));
    }
    ASSERT_EQ(sprite->End(), S_OK);
}

TEST_P(SpriteStateTest, MisuseIsRefusedAndTouchesNothing)
{
    // End without Begin, and Begin inside an open batch, fail with E_FAIL; the batch that did open
    // still closes normally.
    EXPECT_EQ(sprite->End(), E_FAIL);
    ASSERT_EQ(sprite->Begin(), S_OK);
    EXPECT_EQ(sprite->Begin(), E_FAIL);
    ASSERT_EQ(sprite->End(), S_OK);

    SetCallerState();
    const Snapshot before = TakeSnapshot(device.Get());
    ComPtr<IDirect3DTexture8> texture = Solid(8, 8, 0xFFFFFFFF, OpaqueFormat());
    EXPECT_EQ(sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0.f, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL);
    // The rectangles have a negative left or top, a left past the right or a top past the bottom,
    // or a start beyond the 8-texel texture; a right edge past the texture is allowed, as the draw
    // test shows.
    const RECT bad[] = {{-1, 0, 4, 4}, {5, 0, 4, 4}, {9, 0, 12, 4}, {0, -1, 4, 4}, {0, 5, 4, 4}, {0, 9, 4, 12}};
    for (const RECT& rect : bad)
        EXPECT_EQ(sprite->Draw(texture.Get(), &rect, nullptr, nullptr, 0.f, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL)
            << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    EXPECT_TRUE(TakeSnapshot(device.Get()) == before);
    // SetUp cleared the buffer and nothing since has drawn, so an empty box shows the refused
    // calls drew nothing.
    EXPECT_EQ(Covered(ReadBack()).right, 0);  // nothing drawn
}

TEST_P(SpriteStateTest, AfterOnLostDeviceBeginRecordsFreshBlocks)
{
    SetCallerState();
    ASSERT_EQ(sprite->Begin(), S_OK);
    ASSERT_EQ(sprite->End(), S_OK);
    // Begin and End run once before the device is lost, so the next Begin is the first after the
    // reset.
    ASSERT_EQ(sprite->OnLostDevice(), S_OK);
    ASSERT_EQ(sprite->OnResetDevice(), S_OK);
    const Snapshot before = TakeSnapshot(device.Get());
    ASSERT_EQ(sprite->Begin(), S_OK);
    // Begin still applies the sprite's states after the reset, and End still restores the
    // caller's.
    EXPECT_EQ(Render(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
    ASSERT_EQ(sprite->End(), S_OK);
    EXPECT_TRUE(TakeSnapshot(device.Get()) == before);
}

TEST_P(SpriteStateTest, ObjectFollowsTheComponentRules)
{
    IZolkSprite* none = nullptr;
    // Both a missing device and a missing out pointer are refused.
    EXPECT_EQ(ZolkCreateSprite(nullptr, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkCreateSprite(device.Get(), nullptr), D3DERR_INVALIDCALL);

    const ULONG deviceRefs = platform::testing::RefCount(device.Get());
    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(sprite->GetDevice(&owner), S_OK);
    EXPECT_EQ(owner, device.Get());
    // GetDevice adds one reference to the device, which is released right after.
    EXPECT_EQ(platform::testing::RefCount(device.Get()), deviceRefs + 1);
    owner->Release();
    EXPECT_EQ(sprite->GetDevice(nullptr), D3DERR_INVALIDCALL);

    void* object = nullptr;
    ASSERT_EQ(sprite->QueryInterface(IID_IZolkSprite, &object), S_OK);
    EXPECT_EQ(object, sprite.Get());
    static_cast<IZolkSprite*>(object)->Release();
    ASSERT_EQ(sprite->QueryInterface(IID_IUnknown, &object), S_OK);
    static_cast<IUnknown*>(object)->Release();
    EXPECT_EQ(sprite->QueryInterface(IID_IDirect3DDevice8, &object), E_NOINTERFACE);
    // A refused interface also clears the out pointer.
    EXPECT_EQ(object, nullptr);

    // The last release gives the device back its reference.
    ASSERT_EQ(sprite->Begin(), S_OK);
    ASSERT_EQ(sprite->End(), S_OK);
    sprite.Reset();
    // deviceRefs was counted while the sprite lived, so one fewer means the sprite held exactly
    // one device reference and gave it back.
    EXPECT_EQ(platform::testing::RefCount(device.Get()), deviceRefs - 1);
}

INSTANTIATE_TEST_SUITE_P(Profiles, SpriteStateTest,
                         ::testing::Values(DeviceProfile::Full, DeviceProfile::Legacy, DeviceProfile::Minimal),
                         ProfileParamName);

}  // namespace
}  // namespace zolk::testing
