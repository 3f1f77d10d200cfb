/*
 * Checks the single-block DXT encoders by building 16-texel blocks, encoding them, and inspecting
 * the packed bytes either directly or after decoding with the matching decoder. Helpers make
 * uniform and checkerboard blocks. Other helpers pull the 2-bit colour codes and 3-bit alpha codes
 * out of the packed data, with texel 0 in the lowest bits. Colour tests cover the fixed
 * all-transparent block, the four- and three-colour modes, error diffusion and clamping. Alpha
 * tests cover DXT3 nibbles and the six- and eight-value DXT5 forms. The endpoint fits are called
 * directly, and the last test ties DXT2 and DXT4 to DXT3 and DXT5 on premultiplied texels.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/format/dxt/dxt_test_util.h"
#include "zolk/format/dxt/alpha_block.h"
#include "zolk/format/dxt/color_block.h"
#include "zolk/format/dxt/dxt_block.h"
#include "zolk/format/dxt/dxt_math.h"

namespace zolk::dxt {
namespace {

using Block8 = std::array<std::uint8_t, 8>;
using Block16 = std::array<std::uint8_t, 16>;
using Texels = std::array<ZolkColor, 16>;

// Pure red and pure blue land exactly on the 5:6:5 grid, packing to 0xF800 and 0x001F as the tests
// below expect.
constexpr ZolkColor kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr ZolkColor kBlue{0.0f, 0.0f, 1.0f, 1.0f};

Texels Uniform(ZolkColor c)
{
    Texels t;
    t.fill(c);
    return t;
}

// Red where (row + column) is even, blue elsewhere.
Texels RedBlueCheckerboard()
{
    // With i = 4 * row + column, (i >> 2) + i is 5 * row + column, which has the parity of row +
    // column; for example, texel 5 (row 1, column 1) gives 6 and is red.
    Texels t;
    for (int i = 0; i < 16; ++i)
        t[i] = ((i >> 2) + i) % 2 == 0 ? kRed : kBlue;
    return t;
}

// The 16 colour codes sit two bits each in the little-endian word at bytes 4..7; texel 3, for
// example, is bits 6..7.
int ColorCode(const std::uint8_t* colorBlock, int i) { return (ReadLe32(colorBlock + 4) >> (2 * i)) & 3; }

int AlphaCode(const std::uint8_t* block, int i)
{
    // After the two endpoint bytes come 48 bits of 3-bit codes, read as two 24-bit groups of
    // eight; texel 9 is in the group at byte 5, shifted by 3.
    const std::uint8_t* group = block + 2 + 3 * (i / 8);
    const std::uint32_t bits = group[0] | (group[1] << 8) | (group[2] << 16);
    return (bits >> (3 * (i % 8))) & 7;
}

// Texels with alpha 0.0 and 0.4999 all count as transparent, so the encoder writes endpoints
// 0x0000 and 0xFFFF with every code 3 (0xFF index bytes); that order selects the three-colour form
// with a transparent code.
TEST(EncodeDxt1Block, AllTexelsTransparentGiveTheFixedBlock)
{
    Texels texels = Uniform({0.3f, 0.8f, 0.1f, 0.0f});
    texels[5].a = 0.4999f;
    Block8 block;
    EncodeDxt1Block(texels.data(), block.data());
    EXPECT_EQ(block, (Block8{0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// A flat block must put the packed colour in both endpoints with all codes 0 and decode to the
// exact input; white, black and red are on the grid, so no rounding is involved.
TEST(EncodeDxt1Block, SingleColorGivesEqualEndpointsAndCodeZero)
{
    const struct {
        ZolkColor color;
        std::uint16_t packed;
    } cases[] = {
        {{1.0f, 1.0f, 1.0f, 1.0f}, 0xFFFF},
        {{0.0f, 0.0f, 0.0f, 1.0f}, 0x0000},
        {kRed, 0xF800},
    };
    for (const auto& c : cases) {
        const Texels texels = Uniform(c.color);
        Block8 block;
        EncodeDxt1Block(texels.data(), block.data());
        EXPECT_EQ(ReadLe16(&block[0]), c.packed);
        EXPECT_EQ(ReadLe16(&block[2]), c.packed);
        EXPECT_EQ(ReadLe32(&block[4]), 0u);
        Texels decoded;
        DecodeDxt1Block(block.data(), decoded.data());
        for (const ZolkColor& t : decoded)
            EXPECT_TRUE(test::ColorEq(t, c.color));
    }
}

// Red as the first endpoint (0xF800 > 0x001F) keeps the four-colour form, so red texels take code
// 0 and blue texels code 1.
TEST(EncodeDxt1Block, TwoColorsLandOnTheEndpointsOfAFourColorBlock)
{
    const Texels texels = RedBlueCheckerboard();
    Block8 block;
    EncodeDxt1Block(texels.data(), block.data());
    EXPECT_EQ(ReadLe16(&block[0]), 0xF800);
    EXPECT_EQ(ReadLe16(&block[2]), 0x001F);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ColorCode(block.data(), i), texels[i].r == 1.0f ? 0 : 1) << i;
}

TEST(EncodeDxt1Block, TransparentTexelsTakeCodeThreeOfAThreeColorBlock)
{
    Texels texels = RedBlueCheckerboard();
    // Texels 0, 5, 14 and 15 are transparent; texel 15 sits just under 0.5 to check the alpha
    // threshold from the other side.
    const bool transparent[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    for (int i = 0; i < 16; ++i)
        if (transparent[i])
            texels[i].a = i == 15 ? 0.4999f : 0.0f;
    Block8 block;
    EncodeDxt1Block(texels.data(), block.data());
    // First endpoint <= second endpoint selects the three-colour form, the only one with a
    // transparent code.
    EXPECT_LE(ReadLe16(&block[0]), ReadLe16(&block[2]));
    Texels decoded;
    DecodeDxt1Block(block.data(), decoded.data());
    for (int i = 0; i < 16; ++i) {
        // Code 3 must mark exactly the transparent texels, which decode to all zero, while the
        // opaque red and blue texels decode exactly.
        EXPECT_EQ(ColorCode(block.data(), i) == 3, transparent[i]) << i;
        if (transparent[i])
            EXPECT_TRUE(test::ColorEq(decoded[i], {0.0f, 0.0f, 0.0f, 0.0f}));
        else
            EXPECT_TRUE(test::ColorEq(decoded[i], texels[i])) << i;
    }
}

TEST(EncodeColorBlock, WithoutTransparencyAlphaIsIgnored)
{
    Texels texels = RedBlueCheckerboard();
    for (ZolkColor& t : texels)
        t.a = 0.0f;
    Block8 block;
    // Passing false makes the encoder ignore the all-zero alpha, so it yields the same four-colour
    // endpoints as an opaque checkerboard.
    EncodeColorBlock(texels.data(), block.data(), false);
    EXPECT_EQ(ReadLe16(&block[0]), 0xF800);
    EXPECT_EQ(ReadLe16(&block[2]), 0x001F);
}

TEST(EncodeColorBlock, DiffusesErrorBetweenTheTwoNearestSteps)
{
    // A grey between two 5:6:5 steps of every channel: error diffusion alternates between
    // neighbouring codes so that the block's average stays close to the input.
    const float grey = 15.45f / 31.0f;
    const Texels texels = Uniform({grey, grey, grey, 1.0f});
    Block8 block;
    EncodeDxt1Block(texels.data(), block.data());
    Texels decoded;
    DecodeDxt1Block(block.data(), decoded.data());
    float sum = 0.0f;
    bool varies = false;
    for (const ZolkColor& t : decoded) {
        sum += t.r;
        varies |= t.r != decoded[0].r;
    }
    EXPECT_TRUE(varies);
    // The tolerance is a quarter of one 5-bit red step, which is tighter than a single rounded
    // code could reach for 15.45.
    EXPECT_NEAR(sum / 16.0f, grey, 0.25f / 31.0f);
}

TEST(EncodeColorBlock, OutOfRangeAndNanInputsAreClamped)
{
    Texels wild = RedBlueCheckerboard();
    // Expected clamping: 5 and +inf go to 1; -3 and -inf go to 0; NaN goes to 0, matching the
    // clamped copy built below.
    wild[0] = {5.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
    wild[7] = {std::numeric_limits<float>::infinity(), 0.0f, -std::numeric_limits<float>::infinity(), 1.0f};
    Texels clamped = wild;
    clamped[0] = {1.0f, 0.0f, 0.0f, 1.0f};
    clamped[7] = {1.0f, 0.0f, 0.0f, 1.0f};
    Block8 a, b;
    EncodeDxt1Block(wild.data(), a.data());
    EncodeDxt1Block(clamped.data(), b.data());
    EXPECT_EQ(a, b);
}

TEST(FitColorEndpoints, DegeneratePointsReturnTheBox)
{
    // Sixteen identical points leave no direction to fit, so both ends come back as that point.
    std::vector<Vec3> points(16, Vec3{0.1f, 0.2f, 0.05f});
    const ColorEndpoints e = FitColorEndpoints(points.data(), 4);
    EXPECT_EQ(e.a.r, 0.1f);
    EXPECT_EQ(e.a.g, 0.2f);
    EXPECT_EQ(e.b.b, 0.05f);
}

TEST(FitColorEndpoints, ChoosesTheDiagonalThePointsFollow)
{
    // Red rises while green falls: the fit must run from high green to high red.
    Vec3 points[16];
    for (int i = 0; i < 16; ++i) {
        const float t = static_cast<float>(i) / 15.0f;
        // Points run from (0, 1, 0.25) to (kWeightRed, 0, 0.25), so end a should sit near high
        // green and end b near high red, with blue held at 0.25.
        points[i] = {kWeightRed * t, 1.0f - t, 0.25f};
    }
    const ColorEndpoints e = FitColorEndpoints(points, 4);
    EXPECT_GT(e.a.g, e.b.g);
    EXPECT_LT(e.a.r, e.b.r);
    // The refinement pulls both ends inwards, towards the palette that fits 16 evenly spread points.
    EXPECT_NEAR(e.a.g, 1.0f, 0.15f);
    EXPECT_NEAR(e.b.r, kWeightRed, 0.05f);
    EXPECT_NEAR(e.a.b, 0.25f, 1e-3f);
}

TEST(EncodeDxt3Block, AlphaHalfRoundsUpToNibbleEightAndDiffuses)
{
    const Texels texels = Uniform({0.0f, 0.0f, 0.0f, 0.5f});
    Block16 block;
    EncodeDxt3Block(texels.data(), block.data());
    // Only texel 0, the first to be quantised, is pinned to 8; later texels carry its rounding
    // error.
    EXPECT_EQ(block[0] & 15, 8);  // 0.5 x 15 + 0.5 = 8.0
    // Diffusion keeps the block's mean alpha near 0.5 instead of 8/15 everywhere.
    float sum = 0.0f;
    for (int i = 0; i < 16; ++i) {
        // Nibbles are packed two per byte, low nibble first: texel i is in byte i / 2, shifted by
        // 4 when i is odd.
        const int nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
        EXPECT_TRUE(nibble == 7 || nibble == 8) << i;
        sum += static_cast<float>(nibble) / 15.0f;
    }
    // The tolerance 1/60 is a quarter of one 4-bit step (1/15), tighter than all-8 would give
    // (8/15 is off by 1/30).
    EXPECT_NEAR(sum / 16.0f, 0.5f, 1.0f / 60.0f);
}

TEST(EncodeDxt3Block, ExtremeAlphasAreExact)
{
    Texels texels = Uniform({1.0f, 1.0f, 1.0f, 1.0f});
    // Texels 0, 3, 6, 9, 12 and 15 get alpha 0 and the rest alpha 1, both exactly representable as
    // nibbles 0 and 15.
    for (int i = 0; i < 16; i += 3)
        texels[i].a = 0.0f;
    Block16 block;
    EncodeDxt3Block(texels.data(), block.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ((block[i / 2] >> (4 * (i & 1))) & 15, i % 3 == 0 ? 0 : 15) << i;
    // The colour half starts at byte 8, and flat white packs to 0xFFFF.
    EXPECT_EQ(ReadLe16(&block[8]), 0xFFFF);
}

TEST(EncodeDxt5Block, OpaqueBlockGivesTheFixedAlphaHalf)
{
    const Texels texels = Uniform({0.2f, 0.4f, 0.6f, 1.0f});
    Block16 block;
    EncodeDxt5Block(texels.data(), block.data());
    // Endpoints 255 and 255 with every code 0 decode to alpha 255 for each texel.
    EXPECT_EQ(
        (std::array<std::uint8_t, 8>{block[0], block[1], block[2], block[3], block[4], block[5], block[6], block[7]}),
        (std::array<std::uint8_t, 8>{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
}

TEST(EncodeDxt5Block, OnlyZeroAndOneUseTheEndpointsOfAnEightValueBlock)
{
    Texels texels = Uniform({1.0f, 1.0f, 1.0f, 1.0f});
    for (int i = 0; i < 16; i += 2)
        texels[i].a = 0.0f;
    Block16 block;
    EncodeDxt5Block(texels.data(), block.data());
    // Alpha0 255 > alpha1 0 selects the eight-value form, in which code 0 is alpha0 and code 1 is
    // alpha1, so the even texels (alpha 0) take code 1.
    EXPECT_EQ(block[0], 255);
    EXPECT_EQ(block[1], 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(AlphaCode(block.data(), i), i % 2 == 0 ? 1 : 0) << i;
}

TEST(EncodeDxt5Block, TwoInteriorAlphasBecomeTheEndpointsOfAnEightValueBlock)
{
    Texels texels = Uniform({0.5f, 0.5f, 0.5f, 0.6f});
    for (int i = 1; i < 16; i += 3)
        texels[i].a = 0.2f;
    Block16 block;
    EncodeDxt5Block(texels.data(), block.data());
    // 0.6 * 255 = 153 and 0.2 * 255 = 51; texels 1, 4, 7, 10 and 13 hold 0.2 and take code 1.
    EXPECT_EQ(block[0], 153);
    EXPECT_EQ(block[1], 51);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(AlphaCode(block.data(), i), i % 3 == 1 ? 1 : 0) << i;
}

TEST(EncodeDxt5Block, ZeroOneAndOneInteriorValueKeepTheirExactCodes)
{
    // The six-value form with equal endpoints: 0 and 1 still need codes 6 and 7.
    Texels texels = Uniform({0.5f, 0.5f, 0.5f, 0.4f});
    for (int i = 0; i < 16; ++i)
        texels[i].a = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 1.0f : 0.4f;
    Block16 block;
    EncodeDxt5Block(texels.data(), block.data());
    // 0.4 * 255 = 102 in both endpoints makes alpha0 <= alpha1, the six-value form, where code 0
    // gives 102 and codes 6 and 7 give 0 and 255.
    EXPECT_EQ(block[0], 102);
    EXPECT_EQ(block[1], 102);
    Texels decoded;
    DecodeDxt5Block(block.data(), decoded.data());
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(AlphaCode(block.data(), i), i % 3 == 0 ? 6 : i % 3 == 1 ? 7 : 0) << i;
        // Half of one 8-bit step is allowed, so each texel must decode to its nearest
        // representable alpha.
        EXPECT_NEAR(decoded[i].a, texels[i].a, 0.5f / 255.0f) << i;
    }
}

TEST(EncodeDxt5Block, SixValueFormKeepsExactZeroAndOne)
{
    Texels texels = Uniform({0.5f, 0.5f, 0.5f, 0.0f});
    for (int i = 0; i < 16; ++i)
        texels[i].a = i < 4 ? 0.0f : i < 8 ? 1.0f : static_cast<float>(i - 7) / 10.0f;
    Block16 block;
    EncodeDxt5Block(texels.data(), block.data());
    // A non-decreasing endpoint pair selects the six-value form, which has exact 0 and 1 codes for
    // the first eight texels.
    EXPECT_LE(block[0], block[1]);
    Texels decoded;
    DecodeDxt5Block(block.data(), decoded.data());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(decoded[i].a, texels[i].a) << i;
    for (int i = 8; i < 16; ++i)
        EXPECT_NEAR(decoded[i].a, texels[i].a, 0.12f) << i;
}

TEST(FitAlphaEndpoints, SixValueModeWithoutInteriorValuesGivesOneAndZero)
{
    float alphas[16];
    for (int i = 0; i < 16; ++i)
        alphas[i] = static_cast<float>(i & 1);
    const AlphaEndpoints e = FitAlphaEndpoints(alphas, 6);
    // With no interior value, the six-value fit reports lo as 1 and hi as 0.
    EXPECT_EQ(e.lo, 1.0f);
    EXPECT_EQ(e.hi, 0.0f);
}

TEST(FitAlphaEndpoints, EightValueModeSpansTheValues)
{
    float alphas[16];
    for (int i = 0; i < 16; ++i)
        alphas[i] = static_cast<float>(40 + 10 * (i % 8)) * kInv255;  // on the 8-step line from 40 to 110
    const AlphaEndpoints e = FitAlphaEndpoints(alphas, 8);
    EXPECT_NEAR(e.lo, 40.0f / 255.0f, 1e-5f);
    EXPECT_NEAR(e.hi, 110.0f / 255.0f, 1e-5f);
}

TEST(EncodePremultiplied, Dxt2AndDxt4EncodeThePremultipliedTexels)
{
    Texels straight = Uniform({1.0f, 0.5f, 0.25f, 0.5f});
    for (int i = 0; i < 16; i += 5)
        straight[i] = {0.2f, 1.0f, 0.6f, 0.8f};
    Texels premultiplied;
    for (int i = 0; i < 16; ++i)
        premultiplied[i] = Premultiply(straight[i]);
    Block16 viaDxt2, viaDxt3, viaDxt4, viaDxt5;
    EncodeDxt2Block(straight.data(), viaDxt2.data());
    EncodeDxt3Block(premultiplied.data(), viaDxt3.data());
    EncodeDxt4Block(straight.data(), viaDxt4.data());
    EncodeDxt5Block(premultiplied.data(), viaDxt5.data());
    // DXT2 and DXT4 on straight texels must give exactly the bytes of DXT3 and DXT5 on the
    // premultiplied copies.
    EXPECT_EQ(viaDxt2, viaDxt3);
    EXPECT_EQ(viaDxt4, viaDxt5);
    Texels decoded;
    DecodeDxt4Block(viaDxt4.data(), decoded.data());
    // Texel 1 is (1, 0.5, 0.25, 0.5); decoding DXT4 must return the straight 1 and 0.5, not the
    // premultiplied 0.5 and 0.25.
    EXPECT_NEAR(decoded[1].r, 1.0f, 0.05f);
    EXPECT_NEAR(decoded[1].g, 0.5f, 0.05f);
}

}  // namespace
}  // namespace zolk::dxt
