/*
 * Checks what IZolkSprite's Draw and DrawTransform put on the fixture's 64 x 48 back buffer under
 * each device profile. The tests cover where the quad lands after translation, scaling, rotation
 * or a full matrix, which texels it samples, and how colour and texture alpha make it translucent
 * or cut it out. Each test builds a small texture, draws once or twice, reads the back buffer, and
 * compares the covered bounding box or single pixels with values traced from the inputs. Expected
 * colours are masked to 0xFFFFFF because ReadBack drops the top byte.
 */
#include <cmath>

#include "tests/draw/sprite_fixture.h"

namespace zolk::testing {
namespace {

// Colours are 0xAARRGGBB with every channel 0x00 or 0xFF, so the R5G6B5 and A4R4G4B4 textures of
// the Minimal profile hold them exactly.
constexpr DWORD kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Left half red, right half green.
std::vector<DWORD> Halves(UINT size)
{
    // Row-major, y * size + x; for size 8, columns 0 to 3 are red and columns 4 to 7 are green.
    std::vector<DWORD> texels(size_t(size) * size);
    for (UINT y = 0; y < size; ++y)
        for (UINT x = 0; x < size; ++x)
            texels[y * size + x] = x < size / 2 ? kRed : kGreen;
    return texels;
}

using SpriteDrawTest = SpriteTest;

TEST_P(SpriteDrawTest, UntransformedQuadCoversTheTextureSizeAtTheTopLeftTexelForPixel)
{
    ComPtr<IDirect3DTexture8> texture = Texture(8, 8, Halves(8), OpaqueFormat());
    ASSERT_EQ(sprite->Draw(texture.Get(), nullptr, nullptr, nullptr, 0.f, nullptr, kWhite), S_OK);
    const std::vector<DWORD> pixels = ReadBack();
    const Box box = Covered(pixels);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(box.bottom, 8);
    // With no scaling each texel lands on one pixel, so pixel x shows texel x.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(At(pixels, x, y), (x < 4 ? kRed : kGreen) & 0xFFFFFF) << x << "," << y;
}

TEST_P(SpriteDrawTest, TranslationMovesTheQuad)
{
    ComPtr<IDirect3DTexture8> texture = Texture(8, 8, Halves(8), OpaqueFormat());
    const ZolkVector2 translation(20.f, 10.f);
    ASSERT_EQ(sprite->Draw(texture.Get(), nullptr, nullptr, nullptr, 0.f, &translation, kWhite), S_OK);
    const std::vector<DWORD> pixels = ReadBack();
    const Box box = Covered(pixels);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 28);
    EXPECT_EQ(box.bottom, 18);
    // Pixel 23 minus the offset 20 is texel column 3, the last red one; pixel 24 is column 4, the
    // first green one.
    EXPECT_EQ(At(pixels, 23, 12), kRed & 0xFFFFFF);
    EXPECT_EQ(At(pixels, 24, 12), kGreen & 0xFFFFFF);
}

TEST_P(SpriteDrawTest, ScalingStretchesTheQuad)
{
    ComPtr<IDirect3DTexture8> texture = Solid(4, 4, kBlue, OpaqueFormat());
    const ZolkVector2 scaling(2.f, 3.f);
    const ZolkVector2 translation(1.f, 2.f);
    ASSERT_EQ(sprite->Draw(texture.Get(), nullptr, &scaling, nullptr, 0.f, &translation, kWhite), S_OK);
    const Box box = Covered(ReadBack());
    // The 4 x 4 texture scales to 8 x 12 pixels and then moves by (1, 2), covering columns 1 to 8
    // and rows 2 to 13; right 9 and bottom 14 are exclusive bounds.
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 9);
    EXPECT_EQ(box.bottom, 14);
}

TEST_P(SpriteDrawTest, RotationTurnsAboutTheCentre)
{
    // A quarter turn about the texture's centre carries its left (red) half to the bottom.
    ComPtr<IDirect3DTexture8> texture = Texture(16, 16, Halves(16), OpaqueFormat());
    const ZolkVector2 centre(8.f, 8.f);
    const ZolkVector2 translation(30.f, 20.f);
    const float quarter = float(M_PI / 2);
    ASSERT_EQ(sprite->Draw(texture.Get(), nullptr, nullptr, &centre, quarter, &translation, kWhite), S_OK);
    const std::vector<DWORD> pixels = ReadBack();
    const Box box = Covered(pixels);
    // A square turned a quarter about its own centre keeps its footprint, so the box stays 16 x 16
    // at (30, 20); one pixel of slack allows for rounding at the rotated edges.
    EXPECT_NEAR(box.left, 30, 1);
    EXPECT_NEAR(box.right, 46, 1);
    EXPECT_NEAR(box.top, 20, 1);
    EXPECT_NEAR(box.bottom, 36, 1);
    // Pixel (38, 22) lies near the top edge and shows green, while (38, 33) and (32, 33) near the
    // bottom show red.
    EXPECT_EQ(At(pixels, 38, 22), kGreen & 0xFFFFFF);
    EXPECT_EQ(At(pixels, 38, 33), kRed & 0xFFFFFF);
    EXPECT_EQ(At(pixels, 32, 33), kRed & 0xFFFFFF);
}

TEST_P(SpriteDrawTest, DrawTransformTakesAnyMatrix)
{
    ComPtr<IDirect3DTexture8> texture = Solid(4, 4, kGreen, OpaqueFormat());
    // Row-vector layout: the first row scales x by 4 and the last row translates by (10, 30), so
    // the 4 x 4 texture covers 16 x 4 pixels from (10, 30).
    const ZolkMatrix transform(4.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 10.f, 30.f, 0.f, 1.f);
    ASSERT_EQ(sprite->DrawTransform(texture.Get(), nullptr, &transform, kWhite), S_OK);
    const Box box = Covered(ReadBack());
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 30);
    EXPECT_EQ(box.right, 26);
    EXPECT_EQ(box.bottom, 34);
}

TEST_P(SpriteDrawTest, SourceRectangleBeyondTheTextureClampsToTheEdgeTexels)
{
    // All red except column 7, which is blue.
    std::vector<DWORD> texels(64, kRed);
    for (UINT y = 0; y < 8; ++y)
        texels[y * 8 + 7] = kBlue;
    ComPtr<IDirect3DTexture8> texture = Texture(8, 8, texels, OpaqueFormat());
    const RECT source{2, 2, 16, 4};  // 14 x 2, past the right edge
    ASSERT_EQ(sprite->Draw(texture.Get(), &source, nullptr, nullptr, 0.f, nullptr, kWhite), S_OK);
    const std::vector<DWORD> pixels = ReadBack();
    const Box box = Covered(pixels);
    // Drawn at the origin, the quad has the source's 14 x 2 size, and pixel x samples texel 2 + x.
    EXPECT_EQ(box.right, 14);
    EXPECT_EQ(box.bottom, 2);
    EXPECT_EQ(At(pixels, 4, 0), kRed & 0xFFFFFF);  // texel 6
    EXPECT_EQ(At(pixels, 5, 1), kBlue & 0xFFFFFF);  // texel 7
    EXPECT_EQ(At(pixels, 13, 1), kBlue & 0xFFFFFF);  // beyond the texture: the edge repeats
}

TEST_P(SpriteDrawTest, TranslucentColourBlendsOrPassesTheAlphaTest)
{
    ComPtr<IDirect3DTexture8> texture = Solid(4, 4, kWhite, OpaqueFormat());
    // Clearing to opaque blue gives the blend a known colour to mix with.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 0.f, 0), D3D_OK);
    // The white texture is modulated by the colour: red at alpha 0x80 over pixels 0 to 3, then
    // alpha 0x40 over pixels 10 to 13.
    ASSERT_EQ(sprite->Draw(texture.Get(), nullptr, nullptr, nullptr, 0.f, nullptr, 0x80FF0000), S_OK);
    const ZolkVector2 apart(10.f, 0.f);
    ASSERT_EQ(sprite->Draw(texture.Get(), nullptr, nullptr, nullptr, 0.f, &apart, 0x40FF0000), S_OK);
    const std::vector<DWORD> pixels = ReadBack();
    if (Blends()) {
        const DWORD mixed = At(pixels, 1, 1);
        // Blending gives red 0xFF * 0x80 / 0xFF = 0x80 and blue 0xFF * (1 - 0x80 / 0xFF) = 0x7F;
        // with alpha 0x40 it gives red 0x40 and blue 0xBF.
        EXPECT_NEAR(int(mixed >> 16), 0x80, 1);
        EXPECT_NEAR(int(mixed & 0xFF), 0x7F, 1);
        const DWORD faint = At(pixels, 11, 1);
        EXPECT_NEAR(int(faint >> 16), 0x40, 1);
        EXPECT_NEAR(int(faint & 0xFF), 0xBF, 1);
    } else {
        // Without blending the sprite uses an alpha test with reference 0x7F and greater-or-equal,
        // as sprite_state_test checks, so each pixel is either the full colour or the untouched
        // background.
        EXPECT_EQ(At(pixels, 1, 1), 0xFF0000u);  // alpha 0x80 passes the test
        EXPECT_EQ(At(pixels, 11, 1), 0x0000FFu);  // alpha 0x40 does not
    }
}

TEST_P(SpriteDrawTest, TextureAlphaCutsOut)
{
    std::vector<DWORD> texels(16, kGreen);
    // Alpha 0 in both A8R8G8B8 and A4R4G4B4, so it is transparent whichever AlphaFormat the
    // profile uses.
    texels[0] = 0x00FF0000;  // transparent corner
    ComPtr<IDirect3DTexture8> texture = Texture(4, 4, texels, AlphaFormat());
    const ZolkVector2 scaling(4.f, 4.f);
    ASSERT_EQ(sprite->Draw(texture.Get(), nullptr, &scaling, nullptr, 0.f, nullptr, kWhite), S_OK);
    const std::vector<DWORD> pixels = ReadBack();
    // Scaled by 4, texel (0, 0) covers pixels 0 to 3 in each direction and leaves the black
    // background, which reads as 0; pixel (12, 12) samples texel (3, 3).
    EXPECT_EQ(At(pixels, 0, 0), 0u);
    EXPECT_EQ(At(pixels, 12, 12), kGreen & 0xFFFFFF);
}

// Each test runs once per profile, and ProfileParamName supplies the name suffix.
INSTANTIATE_TEST_SUITE_P(Profiles, SpriteDrawTest,
                         ::testing::Values(DeviceProfile::Full, DeviceProfile::Legacy, DeviceProfile::Minimal),
                         ProfileParamName);

}  // namespace
}  // namespace zolk::testing
