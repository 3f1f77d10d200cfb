/*
 * Tests the per-block DXT routines: 5:6:5 unpacking and packing, the colour block in its
 * four-colour and three-colour forms, DXT3's explicit 4-bit alpha, DXT5's interpolated alpha, DXT2
 * and DXT4 decoded through Unpremultiply, and the FindBlockFormat table. Helpers write blocks byte
 * by byte with WriteLe16 and WriteLe32, so each test sets endpoints and per-texel codes exactly.
 * Expectations use the decoder's own float constants (kInv31, kOneThird and the like), so most
 * comparisons can be exact.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/format/dxt/dxt_test_util.h"
#include "zolk/format/dxt/color_block.h"
#include "zolk/format/dxt/dxt_block.h"
#include "zolk/format/dxt/dxt_math.h"

namespace zolk::dxt {
namespace {

using test::ColorEq;

constexpr ZolkColor kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr ZolkColor kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr ZolkColor kTransparentBlack{0.0f, 0.0f, 0.0f, 0.0f};

// A colour block with codes 0, 1, 2, 3 in texels 0 to 3 (and again in every later row).
void WriteColorBlock(std::uint8_t* block, std::uint16_t color0, std::uint16_t color1, std::uint32_t codes = 0xE4E4E4E4)
{
    // colour0 fills bytes 0 to 1 and colour1 bytes 2 to 3, little-endian. Bytes 4 to 7 hold 2-bit
    // codes from the lowest bits up. In the default, each 0xE4 byte holds codes 0,1,2,3.
    WriteLe16(block, color0);
    WriteLe16(block + 2, color1);
    WriteLe32(block + 4, codes);
}

TEST(UnpackColor565, WidensEachFieldByItsReciprocal)
{
    EXPECT_TRUE(ColorEq(UnpackColor565(0xF800), kRed));
    EXPECT_TRUE(ColorEq(UnpackColor565(0x07E0), (ZolkColor{0.0f, 1.0f, 0.0f, 1.0f})));
    EXPECT_TRUE(ColorEq(UnpackColor565(0x001F), kBlue));
    // 0x8410 sets only the top bit of each field, giving 16 of 31, 32 of 63 and 16 of 31.
    EXPECT_TRUE(ColorEq(UnpackColor565(0x8410), (ZolkColor{16 * kInv31, 32 * kInv63, 16 * kInv31, 1.0f})));
    EXPECT_EQ(kInv31, 1.0f / 31.0f);
    EXPECT_EQ(31.0f * kInv31, 1.0f);
    EXPECT_EQ(63.0f * kInv63, 1.0f);
}

TEST(PackColor565, RoundsHalfUpAndClamps)
{
    EXPECT_EQ(PackColor565({1.0f, 1.0f, 1.0f}), 0xFFFF);
    // Red -1 clamps to 0 and green 2 clamps to 63.
    EXPECT_EQ(PackColor565({-1.0f, 2.0f, 0.5f}), (63 << 5) | 16);  // 0.5 x 31 + 0.5 = 16
    // 15.49/31 * 31 + 0.5 = 15.99, which truncates to 15, so values just under a half step round
    // down.
    EXPECT_EQ(PackColor565({15.49f / 31.0f, 0.0f, 0.0f}), 15 << 11);
    EXPECT_EQ(PackColor565({0.0f / 0.0f, 0.0f, 0.0f}), 0);  // NaN clamps to 0
}

TEST(DecodeDxt1Block, FourColorBlockInterpolatesThirds)
{
    std::uint8_t block[8];
    // colour0 0xF800 is greater than colour1 0x001F, which selects the four-colour form. Code 2 is
    // two thirds colour0 plus one third colour1, and code 3 the reverse.
    WriteColorBlock(block, 0xF800, 0x001F);
    ZolkColor texels[16];
    DecodeDxt1Block(block, texels);
    EXPECT_TRUE(ColorEq(texels[0], kRed));
    EXPECT_TRUE(ColorEq(texels[1], kBlue));
    EXPECT_TRUE(ColorEq(texels[2], (ZolkColor{1.0f - kOneThird, 0.0f, kOneThird, 1.0f})));
    EXPECT_TRUE(ColorEq(texels[3], (ZolkColor{1.0f - kTwoThirds, 0.0f, kTwoThirds, 1.0f})));
    EXPECT_NEAR(texels[2].r, 2.0f / 3.0f, 1e-7f);
    EXPECT_NEAR(texels[3].b, 2.0f / 3.0f, 1e-7f);
    // Every code byte is 0xE4, so rows 1 to 3 repeat row 0.
    for (int i = 4; i < 16; ++i)
        EXPECT_TRUE(ColorEq(texels[i], texels[i & 3])) << i;
}

TEST(DecodeDxt1Block, ThreeColorBlockHasMidpointAndTransparentBlack)
{
    // colour0 0x001F is below 0xF800 and equal to 0x001F, so both cases use the three-colour form.
    // Code 2 is the midpoint and code 3 is transparent black.
    for (const std::uint16_t color1 : {std::uint16_t{0xF800}, std::uint16_t{0x001F}}) {
        std::uint8_t block[8];
        WriteColorBlock(block, 0x001F, color1);
        ZolkColor texels[16];
        DecodeDxt1Block(block, texels);
        const ZolkColor e1 = UnpackColor565(color1);
        EXPECT_TRUE(ColorEq(texels[0], kBlue));
        EXPECT_TRUE(ColorEq(texels[1], e1));
        EXPECT_TRUE(ColorEq(texels[2], (ZolkColor{e1.r * 0.5f, 0.0f, 1.0f + (e1.b - 1.0f) * 0.5f, 1.0f})));
        EXPECT_TRUE(ColorEq(texels[3], kTransparentBlack));
    }
}

TEST(DecodeDxt1Block, CodesAreReadTwoBitsPerTexelInOrder)
{
    std::uint8_t block[8];
    // Texel i takes code (i * 7) mod 4.
    std::uint32_t codes = 0;
    for (int i = 0; i < 16; ++i)
        codes |= static_cast<std::uint32_t>((i * 7) & 3) << (2 * i);
    WriteColorBlock(block, 0xFFFF, 0x0000, codes);
    ZolkColor palette[16], texels[16];
    WriteColorBlock(block, 0xFFFF, 0x0000, 0xE4E4E4E4);
    // The palette comes from the default codes, which put codes 0 to 3 in texels 0 to 3.
    DecodeDxt1Block(block, palette);
    WriteColorBlock(block, 0xFFFF, 0x0000, codes);
    DecodeDxt1Block(block, texels);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(ColorEq(texels[i], palette[(i * 7) & 3])) << i;
}

TEST(DecodeDxt3Block, ExplicitAlphaNibblesOverTheColorBlock)
{
    std::uint8_t block[16];
    for (int i = 0; i < 8; ++i)
        block[i] = static_cast<std::uint8_t>((2 * i) | ((2 * i + 1) << 4));  // texel i has nibble i
    // Three-colour form: code 3 is black, whose alpha still comes from the nibble.
    WriteColorBlock(block + 8, 0x001F, 0xF800, 0xE4E4E4E4);
    ZolkColor texels[16];
    DecodeDxt3Block(block, texels);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(texels[i].a, static_cast<float>(i) * kInv15) << i;
    EXPECT_EQ(texels[15].a, 1.0f);
    EXPECT_TRUE(ColorEq(texels[3], (ZolkColor{0.0f, 0.0f, 0.0f, 3 * kInv15})));
    EXPECT_TRUE(ColorEq(texels[4], (ZolkColor{0.0f, 0.0f, 1.0f, 4 * kInv15})));
}

// Alpha block with the given endpoints and texel i taking code i mod 8.
void WriteAlphaBlock(std::uint8_t* block, std::uint8_t alpha0, std::uint8_t alpha1)
{
    // The 3-bit codes 0 to 7 pack into 24 bits, which are written for both groups of eight texels.
    // The colour block has codes 0 throughout, so every texel is colour0, white.
    block[0] = alpha0;
    block[1] = alpha1;
    std::uint32_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint32_t>(i) << (3 * i);
    for (int group = 0; group < 2; ++group) {
        block[2 + 3 * group] = static_cast<std::uint8_t>(bits);
        block[3 + 3 * group] = static_cast<std::uint8_t>(bits >> 8);
        block[4 + 3 * group] = static_cast<std::uint8_t>(bits >> 16);
    }
    WriteColorBlock(block + 8, 0xFFFF, 0x0000, 0);
}

TEST(DecodeDxt5Block, EightValuesWhenAlpha0IsGreater)
{
    std::uint8_t block[16];
    WriteAlphaBlock(block, 200, 100);
    ZolkColor texels[16];
    DecodeDxt5Block(block, texels);
    const float a0 = 200 * kInv255, a1 = 100 * kInv255;
    EXPECT_EQ(texels[0].a, a0);
    EXPECT_EQ(texels[1].a, a1);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(texels[1 + i].a, (static_cast<float>(7 - i) * a0 + static_cast<float>(i) * a1) * kInv7) << i;
    EXPECT_NEAR(texels[2].a, (6 * 200 + 100) / 7.0f / 255.0f, 1e-6f);
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(texels[i].a, texels[i - 8].a);
    EXPECT_TRUE(ColorEq(texels[5], (ZolkColor{1.0f, 1.0f, 1.0f, texels[5].a})));
}

TEST(DecodeDxt5Block, SixValuesAndTheConstantsOtherwise)
{
    for (const std::uint8_t alpha1 : {std::uint8_t{200}, std::uint8_t{100}}) {  // equal endpoints too
        std::uint8_t block[16];
        WriteAlphaBlock(block, 100, alpha1);
        ZolkColor texels[16];
        DecodeDxt5Block(block, texels);
        const float a0 = 100 * kInv255, a1 = alpha1 * kInv255;
        EXPECT_EQ(texels[0].a, a0);
        EXPECT_EQ(texels[1].a, a1);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(texels[1 + i].a, (static_cast<float>(5 - i) * a0 + static_cast<float>(i) * a1) * kOneFifth);
        EXPECT_EQ(texels[6].a, 0.0f);
        EXPECT_EQ(texels[7].a, 1.0f);
    }
}

TEST(Unpremultiply, DividesChannelsBelowAlphaAndSaturatesTheRest)
{
    const struct {
        ZolkColor in, out;
    } cases[] = {
        {{0.25f, 0.25f, 0.25f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}, {{0.75f, 0.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.0f, 0.5f}},
        {{0.5f, 0.2f, 0.5f, 0.5f}, {1.0f, 0.4f, 1.0f, 0.5f}},    {{0.3f, 0.6f, 0.9f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {{0.3f, 0.6f, 0.9f, 1.0f}, {0.3f, 0.6f, 0.9f, 1.0f}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ColorEq(Unpremultiply(c.in), c.out));
    EXPECT_TRUE(ColorEq(Premultiply({0.5f, 1.0f, 0.25f, 0.5f}), (ZolkColor{0.25f, 0.5f, 0.125f, 0.5f})));
}

TEST(DecodePremultiplied, Dxt2AndDxt4UnpremultiplyTheirStraightForms)
{
    // Red at about a quarter, alpha about a half: the stored colour is divided by the alpha.
    std::uint8_t dxt2[16], dxt4[16];
    for (int i = 0; i < 8; ++i)
        dxt2[i] = 0x88;  // nibble 8 everywhere
    WriteColorBlock(dxt2 + 8, 0x4000, 0x0000, 0);
    WriteAlphaBlock(dxt4, 128, 0);
    // Overwrites WriteAlphaBlock's codes in bytes 2 to 7 with zeros, so every texel takes alpha0 =
    // 128.
    WriteLe32(dxt4 + 2, 0);  // every texel code 0
    WriteLe16(dxt4 + 6, 0);
    WriteColorBlock(dxt4 + 8, 0x4000, 0x0000, 0);

    const float red = 8 * kInv31;
    ZolkColor texels[16];
    DecodeDxt2Block(dxt2, texels);
    const float alpha2 = 8 * kInv15;
    EXPECT_TRUE(ColorEq(texels[7], (ZolkColor{red * (1.0f / alpha2), 0.0f, 0.0f, alpha2})));
    DecodeDxt4Block(dxt4, texels);
    const float alpha4 = 128 * kInv255;
    EXPECT_TRUE(ColorEq(texels[9], (ZolkColor{red * (1.0f / alpha4), 0.0f, 0.0f, alpha4})));
    // 8/31 ≈ 0.258 divided by 128/255 ≈ 0.502 gives about 0.514.
    EXPECT_NEAR(texels[9].r, 0.5f, 0.02f);
}

TEST(FindBlockFormat, KnowsTheFiveFormatsOnly)
{
    const struct {
        D3DFORMAT format;
        // alphaScale is 15 for the two formats with 4-bit explicit alpha and 255 for the rest.
        // Only DXT1 uses 8-byte blocks.
        unsigned bytes, alphaScale;
    } rows[] = {{D3DFMT_DXT1, 8, 255},
                {D3DFMT_DXT2, 16, 15},
                {D3DFMT_DXT3, 16, 15},
                {D3DFMT_DXT4, 16, 255},
                {D3DFMT_DXT5, 16, 255}};
    for (const auto& row : rows) {
        const BlockFormat* f = FindBlockFormat(row.format);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->blockBytes, row.bytes);
        EXPECT_EQ(f->alphaScale, row.alphaScale);
    }
    EXPECT_EQ(FindBlockFormat(D3DFMT_A8R8G8B8), nullptr);
    EXPECT_EQ(FindBlockFormat(D3DFMT_UYVY), nullptr);
}

}  // namespace
}  // namespace zolk::dxt
