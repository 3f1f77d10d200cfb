/*
 * Draws through the device's fixed pipeline and checks the result pixel by pixel on the fixture's
 * 16x16 drawable. Each test sets the states it needs, draws, then calls ReadBack and inspects
 * chosen pixels and their neighbours. The draws use pre-transformed screen quads, transformed
 * vertices, or vertex and index buffers. Render targets other than the back buffer are locked
 * directly. Other tests check which draws the device refuses: out-of-range buffers, bad arguments
 * and drawing while a state block is recorded.
 */
#include "tests/platform/d3d8/drawing/drawing_fixture.h"

namespace zolk::platform::testing {
namespace {

class DrawTest : public DrawingTest {
protected:
    // Lighting is off, so transformed vertices keep their diffuse colour. Culling is off, so quad
    // winding never matters.
    void BeginFrame(D3DCOLOR background = 0xFF000000)
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 0.f, 0), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    }
};

TEST_F(DrawTest, TexturedScreenQuadMapsTexelsOntoPixels)
{
    // A 4 x 4 texture whose texel (x, y) is 0xFF00yyxx, drawn onto pixels (4..7, 2..5).
    std::vector<DWORD> texels(16);
    // Channel values run 0x01, 0x41, 0x81, 0xC1, so no channel is ever zero. For example, texel
    // (2, 3) is 0xFF00C181.
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x)
            texels[y * 4 + x] = 0xFF000000u | (y * 0x40 + 1) << 8 | (x * 0x40 + 1);
    ComPtr<IDirect3DTexture8> texture = MakeFilledTexture(4, 4, texels);
    // The background 0x800000 differs from every texel. The pixels just outside the quad therefore
    // show whether it spilled.
    BeginFrame(0xFF800000);
    ASSERT_EQ(device->SetTexture(0, texture.Get()), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(kScreenVertexFormat), D3D_OK);
    ScreenVertex quad[4];
    // The default MODULATE with white diffuse leaves each texel unchanged. ScreenQuad maps texel
    // (x, y) onto pixel (4+x, 2+y).
    ScreenQuad(quad, 4, 2, 8, 6, 0xFFFFFFFF);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);

    const std::vector<DWORD> pixels = ReadBack();
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(pixels, 4 + x, 2 + y), texels[y * 4 + x] & 0xFFFFFF) << x << "," << y;
    // Each of these four checks sits one pixel past an edge of the quad: left, right, top and
    // bottom.
    EXPECT_EQ(Pixel(pixels, 3, 2), 0x800000u);
    EXPECT_EQ(Pixel(pixels, 8, 2), 0x800000u);
    EXPECT_EQ(Pixel(pixels, 4, 1), 0x800000u);
    EXPECT_EQ(Pixel(pixels, 4, 6), 0x800000u);
}

TEST_F(DrawTest, DiffuseModulatesTheTexture)
{
    // A white 1x1 texture modulated by the diffuse colour yields the diffuse colour itself.
    ComPtr<IDirect3DTexture8> texture = MakeFilledTexture(1, 1, {0xFFFFFFFF});
    BeginFrame();
    ASSERT_EQ(device->SetTexture(0, texture.Get()), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(kScreenVertexFormat), D3D_OK);
    ScreenVertex quad[4];
    ScreenQuad(quad, 0, 0, 16, 16, 0xFF20C040);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    EXPECT_EQ(Pixel(ReadBack(), 7, 9), 0x20C040u);
}

TEST_F(DrawTest, TransformedVerticesGoThroughWorldViewProjectionAndViewport)
{
    BeginFrame();
    ASSERT_EQ(device->SetVertexShader(kSpaceVertexFormat), D3D_OK);
    // World scales by 2: the unit square (-0.5..0.5) covers clip space -1..1, the whole target.
    D3DMATRIX world{};
    // _33 and _44 stay 1 so z and w pass through. Only x and y are doubled, taking ±0.5 to ±1.
    world._11 = world._22 = 2.f;
    world._33 = world._44 = 1.f;
    ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    // X=8, Y=0, width 8, height 8 maps clip space onto pixels 8..15 across and 0..7 down.
    const D3DVIEWPORT8 viewport{8, 0, 8, 8, 0.f, 1.f};  // the top-right quarter
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    const SpaceVertex quad[4] = {{-0.5f, 0.5f, 0.5f, 0xFF00FF00},
                                 {0.5f, 0.5f, 0.5f, 0xFF00FF00},
                                 {0.5f, -0.5f, 0.5f, 0xFF00FF00},
                                 {-0.5f, -0.5f, 0.5f, 0xFF00FF00}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SpaceVertex)), D3D_OK);
    const std::vector<DWORD> pixels = ReadBack();
    // The four checks cover opposite corners of the viewport and one pixel outside it on the left
    // and below.
    EXPECT_EQ(Pixel(pixels, 8, 0), 0x00FF00u);
    EXPECT_EQ(Pixel(pixels, 15, 7), 0x00FF00u);
    EXPECT_EQ(Pixel(pixels, 7, 0), 0u);
    EXPECT_EQ(Pixel(pixels, 8, 8), 0u);
}

TEST_F(DrawTest, DepthTestKeepsTheNearerTriangle)
{
    // Replaces the default device with an 8x8 one that has an automatic depth buffer. The depth
    // test then starts enabled.
    CreateDrawable(DeviceProfile::Full, 8, 8, true);
    // Depth is cleared to 1.0, so the first quad passes everywhere it covers.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.f, 0), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(kScreenVertexFormat), D3D_OK);
    ScreenVertex nearQuad[4], farQuad[4];
    ScreenQuad(nearQuad, 0, 0, 4, 8, 0xFFFF0000);
    ScreenQuad(farQuad, 0, 0, 8, 8, 0xFF0000FF);
    for (ScreenVertex& v : nearQuad)
        v.z = 0.25f;
    for (ScreenVertex& v : farQuad)
        v.z = 0.75f;
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, nearQuad, sizeof(ScreenVertex)), D3D_OK);
    // The far quad is drawn second. Under the default LESSEQUAL it fails where the near quad wrote
    // 0.25, and it shows only in the right half (x 4..7).
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, farQuad, sizeof(ScreenVertex)), D3D_OK);
    std::vector<DWORD> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 1, 3), 0xFF0000u);  // the far quad lost here
    EXPECT_EQ(Pixel(pixels, 6, 3), 0x0000FFu);

    // With the test off the later draw wins everywhere.
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, farQuad, sizeof(ScreenVertex)), D3D_OK);
    pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 1, 3), 0x0000FFu);
}

TEST_F(DrawTest, BlendingMixesWithTheTarget)
{
    // The target starts pure blue. Red at 0x80 alpha should then blend to about 0x80 red and 0x7F
    // blue.
    BeginFrame(0xFF0000FF);
    ASSERT_EQ(device->SetVertexShader(kScreenVertexFormat), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
    // Alpha comes from the diffuse colour, so source alpha is 0x80. The expected values: red is
    // 0xFF*0x80/0xFF = 0x80, and blue is 0xFF*(1-0x80/0xFF) ≈ 0x7F. The tolerance of 1 allows for
    // rounding.
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), D3D_OK);
    ScreenVertex quad[4];
    ScreenQuad(quad, 0, 0, 16, 16, 0x80FF0000);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    const DWORD pixel = Pixel(ReadBack(), 5, 5);
    EXPECT_NEAR(int(pixel >> 16), 0x80, 1);
    EXPECT_EQ((pixel >> 8) & 0xFF, 0u);
    EXPECT_NEAR(int(pixel & 0xFF), 0x7F, 1);
}

TEST_F(DrawTest, VertexAndIndexBuffersDraw)
{
    BeginFrame();
    ComPtr<IDirect3DVertexBuffer8> vertices;
    ASSERT_EQ(device->CreateVertexBuffer(5 * sizeof(ScreenVertex), 0, kScreenVertexFormat, D3DPOOL_MANAGED,
                                         vertices.ReleaseAndGetAddressOf()),
              D3D_OK);
    BYTE* data = nullptr;
    // A size of 0 locks the whole buffer.
    ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
    ScreenVertex quad[4];
    ScreenQuad(quad, 8, 8, 16, 16, 0xFFFFFF00);
    ScreenVertex spare{};
    std::memcpy(data, &spare, sizeof spare);  // vertex 0 is never used
    // The quad fills vertices 1..4. SetIndices with base 1 below makes index 0 reach vertex 1.
    std::memcpy(data + sizeof spare, quad, sizeof quad);
    ASSERT_EQ(vertices->Unlock(), D3D_OK);
    ComPtr<IDirect3DIndexBuffer8> indices;
    ASSERT_EQ(device->CreateIndexBuffer(6 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                        indices.ReleaseAndGetAddressOf()),
              D3D_OK);
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    const WORD list[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(data, list, sizeof list);
    ASSERT_EQ(indices->Unlock(), D3D_OK);

    ASSERT_EQ(device->SetVertexShader(kScreenVertexFormat), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vertices.Get(), sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device->SetIndices(indices.Get(), 1), D3D_OK);
    // Six indices (two triangles) over four vertices cover pixels [8,16) in both directions.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    std::vector<DWORD> pixels = ReadBack();
    EXPECT_EQ(Pixel(pixels, 8, 8), 0xFFFF00u);
    EXPECT_EQ(Pixel(pixels, 15, 15), 0xFFFF00u);
    EXPECT_EQ(Pixel(pixels, 7, 8), 0u);

    // Past the end of either buffer: refused, nothing read.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 1, 2), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->SetIndices(indices.Get(), 2), D3D_OK);  // index 3 + 2 leaves the 5 vertices
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // The fan from vertex 1 uses vertices 1..4 and fits. Starting at 2 would need vertex 5. The
    // huge start would wrap a 32-bit sum, and it is refused too.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 1, 2), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 2, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0xFFFFFFF0u, 2), D3DERR_INVALIDCALL);
}

TEST_F(DrawTest, UserPointerDrawsEmptyStreamZero)
{
    ComPtr<IDirect3DVertexBuffer8> vertices;
    // The buffer has FVF 0, and the device accepts it for stream 0. The test checks that a
    // user-pointer draw leaves stream 0 empty afterwards.
    ASSERT_EQ(
        device->CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, 0, D3DPOOL_MANAGED, vertices.ReleaseAndGetAddressOf()),
        D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vertices.Get(), sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(kScreenVertexFormat), D3D_OK);
    ScreenVertex quad[4];
    ScreenQuad(quad, 0, 0, 2, 2, 0xFFFFFFFF);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    IDirect3DVertexBuffer8* bound = vertices.Get();
    // The outputs are seeded with non-empty values, so the checks prove GetStreamSource overwrote
    // them.
    UINT stride = 1;
    ASSERT_EQ(device->GetStreamSource(0, &bound, &stride), D3D_OK);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(stride, 0u);
}

TEST_F(DrawTest, BadDrawsAreRefused)
{
    ScreenVertex quad[4];
    ScreenQuad(quad, 0, 0, 2, 2, 0xFFFFFFFF);
    ASSERT_EQ(device->SetVertexShader(kScreenVertexFormat), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, nullptr, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
    // Primitive type 9 is beyond the defined types. A stride of 8 is below ScreenVertex's 28
    // bytes.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPRIMITIVETYPE(9), 2, quad, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, 8), D3DERR_INVALIDCALL);  // stride too small
    // No stream or index buffer was ever bound on this device, so both buffer draws must be
    // refused.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3DERR_INVALIDCALL);  // no stream
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // Draws are refused while a state block is being recorded. EndStateBlock then closes the
    // recording.
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
    DWORD token = 0;
    ASSERT_EQ(device->EndStateBlock(&token), D3D_OK);
}

TEST_F(DrawTest, DrawsIntoTheBoundRenderTarget)
{
    ComPtr<IDirect3DSurface8> target;
    // A separate lockable 4x4 R5G6B5 target, set below with no depth surface, checks that draws go
    // to the bound target and not the back buffer.
    ASSERT_EQ(
        device->CreateRenderTarget(4, 4, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, TRUE, target.ReleaseAndGetAddressOf()),
        D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(target.Get(), nullptr), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(kScreenVertexFormat), D3D_OK);
    ScreenVertex quad[4];
    ScreenQuad(quad, 0, 0, 4, 4, 0xFFFF0000);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    WORD texel = 0;
    // In R5G6B5, red 0xFF packs to 0xF800. Pixel (1, 1) sits one pitch down and 2 bytes in.
    std::memcpy(&texel, static_cast<const BYTE*>(locked.pBits) + locked.Pitch + 2, 2);  // pixel (1, 1)
    EXPECT_EQ(texel, WORD(0xF800));
    target->UnlockRect();
}

}  // namespace
}  // namespace zolk::platform::testing
