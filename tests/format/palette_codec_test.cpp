/*
 * Checks the palette codec that CreatePixelCodec builds for P8 and A8P8 endpoints. It covers
 * decoding indices through a PALETTEENTRY table whose flags act as alpha, encoding to the nearest
 * entry with ties going to the lowest index, resolving a colour key to an entry, and agreement
 * between PaletteSearch's fast and reference searches. Encoded bytes land in caller-owned vectors
 * that the tests compare directly.
 */
#include <gtest/gtest.h>

#include <random>

#include "codec_test_support.h"
#include "zolk/format/palette_codec.h"
#include "zolk/format/texel_math.h"

namespace zolk {
namespace {

using test::SameColor;

BlitEndpoint PaletteEndpoint(D3DFORMAT format, void* bytes, UINT width, const PALETTEENTRY* palette)
{
    BlitEndpoint e = test::RowEndpoint(format, bytes, width);
    e.palette = palette;
    return e;
}

TEST(PaletteCodec, WithoutAPaletteEveryIndexIsOpaqueWhite)
{
    // Indices 0, 17 and 255 span the whole range, and all three decode to the same white.
    const auto out = test::DecodeBytes(D3DFMT_P8, {0, 17, 255}, 3);
    for (const ZolkColor& c : out)
        EXPECT_TRUE(SameColor(c, {1, 1, 1, 1}));
}

TEST(PaletteCodec, DecodesThroughThePaletteWithFlagsAsAlpha)
{
    PALETTEENTRY palette[256] = {};
    // Entry 3 decodes to red 1, green 128/255 and blue 0, with alpha 64/255 taken from its flags;
    // entry 0 stays all zero, which makes index 0 transparent black.
    palette[3] = {255, 128, 0, 64};
    std::vector<BYTE> p8 = {3, 0};
    PixelCodecPtr codec = CreatePixelCodec(PaletteEndpoint(D3DFMT_P8, p8.data(), 2, palette));
    ASSERT_NE(codec, nullptr);
    EXPECT_TRUE(codec->palettised);
    ZolkColor out[2];
    ASSERT_EQ(codec->DecodeRow(0, 0, out), S_OK);
    EXPECT_TRUE(SameColor(out[0], {1.0f, 128 * kRecip255, 0, 64 * kRecip255}));
    EXPECT_TRUE(SameColor(out[1], {0, 0, 0, 0}));

    // A8P8 takes the colour from the entry and alpha from the high byte.
    std::vector<BYTE> a8p8 = {3, 200};
    codec = CreatePixelCodec(PaletteEndpoint(D3DFMT_A8P8, a8p8.data(), 1, palette));
    ASSERT_NE(codec, nullptr);
    ASSERT_EQ(codec->DecodeRow(0, 0, out), S_OK);
    EXPECT_TRUE(SameColor(out[0], {1.0f, 128 * kRecip255, 0, 200 * kRecip255}));
}

TEST(PaletteCodec, NearestEntryTiesGoToTheLowestIndex)
{
    PALETTEENTRY palette[256];
    for (PALETTEENTRY& e : palette)
        e = {255, 0, 0, 0};  // transparent red
    palette[0] = {0, 0, 0, 255};
    palette[1] = {255, 255, 255, 255};
    std::vector<BYTE> out(2, 0xEE);
    PixelCodecPtr codec = CreatePixelCodec(PaletteEndpoint(D3DFMT_P8, out.data(), 2, palette));
    ASSERT_NE(codec, nullptr);
    // Grey 0.5 lies 0.5 from both black and white in every colour channel, so the tie must pick
    // index 0, while 0.9 is nearer white; the zero alpha of the red filler keeps it farther away.
    const ZolkColor in[2] = {{0.5f, 0.5f, 0.5f, 1}, {0.9f, 0.9f, 0.9f, 1}};
    ASSERT_EQ(codec->EncodeRow(0, 0, in), S_OK);
    EXPECT_EQ(out, (std::vector<BYTE>{0, 1}));
}

TEST(PaletteCodec, A8P8SearchesColourOnlyAndDithersAlpha)
{
    PALETTEENTRY palette[256];
    for (PALETTEENTRY& e : palette)
        e = {0, 0, 0, 0};
    palette[7] = {255, 255, 255, 0};  // white, but transparent in the palette
    std::vector<BYTE> out(4, 0xEE);
    PixelCodecPtr codec = CreatePixelCodec(PaletteEndpoint(D3DFMT_A8P8, out.data(), 2, palette));
    ASSERT_NE(codec, nullptr);
    // A colour-only search picks entry 7 for white despite that entry's zero alpha, and 0.5 x 255
    // = 127.5 rounds to 128; dark grey ties with every black entry and so takes index 0 with alpha
    // 255.
    const ZolkColor in[2] = {{1, 1, 1, 0.5f}, {0.1f, 0.1f, 0.1f, 1.0f}};
    ASSERT_EQ(codec->EncodeRow(0, 0, in), S_OK);
    EXPECT_EQ(out, (std::vector<BYTE>{7, 128, 0, 255}));

    // With dithering, alpha takes the ordered offsets: 0.5 / 255 rounds up at offset 31/32 only.
    BlitEndpoint dithered = PaletteEndpoint(D3DFMT_A8P8, out.data(), 2, palette);
    dithered.dither = 1;
    codec = CreatePixelCodec(dithered);
    // Half a byte step sits exactly on the rounding point, so with dithering column 0 rounds to 1
    // and column 1 to 0, while both texels keep index 7.
    const float small = 0.5f / 255.0f;
    const ZolkColor faint[2] = {{1, 1, 1, small}, {1, 1, 1, small}};
    ASSERT_EQ(codec->EncodeRow(0, 0, faint), S_OK);
    EXPECT_EQ(out, (std::vector<BYTE>{7, 1, 7, 0}));
}

TEST(PaletteCodec, ColorKeyBecomesTheNearestEntryAndMatchesItsTwins)
{
    PALETTEENTRY palette[256] = {};
    palette[1] = {250, 0, 0, 255};
    palette[2] = {0, 250, 0, 255};
    palette[3] = {250, 0, 0, 255};  // the same colour as entry 1
    const auto out = test::DecodeBytes(D3DFMT_P8, {1, 2, 3}, 3);  // no palette: all white, nothing keyed
    EXPECT_TRUE(SameColor(out[0], {1, 1, 1, 1}));

    std::vector<BYTE> bytes = {1, 2, 3};
    BlitEndpoint e = PaletteEndpoint(D3DFMT_P8, bytes.data(), 3, palette);
    e.colorKey = 0xFFFF0000;  // pure red: nearest is entry 1
    PixelCodecPtr codec = CreatePixelCodec(e);
    ASSERT_NE(codec, nullptr);
    // Entries 1 and 3 are equally near pure red, so the key takes entry 1 with its 250 rather than
    // the key's 255.
    EXPECT_TRUE(SameColor(codec->keyColor, {250 * kRecip255, 0, 0, 1}));
    ZolkColor row[3];
    ASSERT_EQ(codec->DecodeRow(0, 0, row), S_OK);
    // Index 3 shares the key entry's colour and is keyed too, while green index 2 passes through;
    // the stored bytes stay unchanged.
    EXPECT_TRUE(SameColor(row[0], {0, 0, 0, 0}));
    EXPECT_TRUE(SameColor(row[1], {0, 250 * kRecip255, 0, 1}));
    EXPECT_TRUE(SameColor(row[2], {0, 0, 0, 0}));
    EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3}));
}

// The four-lane search must give the entry-by-entry answer, ties included.
TEST(PaletteCodec, FastSearchMatchesTheReference)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int trial = 0; trial < 40; ++trial) {
        ZolkColor palette[256];
        // Few distinct levels make many ties.
        const int levels = trial % 2 ? 4 : 256;
        for (ZolkColor& c : palette)
            c = {float(byte(random) % levels) / (levels - 1), float(byte(random) % levels) / (levels - 1),
                 float(byte(random) % levels) / (levels - 1), float(byte(random) % levels) / (levels - 1)};
        const PaletteSearch search(palette);
        for (int i = 0; i < 200; ++i) {
            const ZolkColor c = {float(byte(random)) / 255, float(byte(random)) / 255, float(byte(random)) / 255,
                                 float(byte(random)) / 255};
            // Every one of the 200 random colours must get the reference index in both modes, with
            // alpha and colour only.
            for (bool withAlpha : {true, false})
                ASSERT_EQ(search.Nearest(c, withAlpha), search.NearestReference(c, withAlpha));
        }
    }
}

}  // namespace
}  // namespace zolk
