#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "zolk/core/memory.h"
#include "zolk/format/yuv_codec.h"

namespace zolk {
namespace {

using test::SameColor;

constexpr float kNearWhite = std::bit_cast<float>(0x3F7FFFFFu);  // 219 x 0.00456621 in single precision

TEST(YuvCodec, DecodesBothByteOrders)
{
    const auto yuy2 = test::DecodeBytes(D3DFMT_YUY2, {235, 128, 16, 128}, 2);
    const auto uyvy = test::DecodeBytes(D3DFMT_UYVY, {128, 235, 128, 16}, 2);
    for (const auto& pair : {yuy2, uyvy}) {
        EXPECT_TRUE(SameColor(pair[0], {kNearWhite, kNearWhite, kNearWhite, 1}));
        EXPECT_TRUE(SameColor(pair[1], {0, 0, 0, 1}));
    }
}

TEST(YuvCodec, DecodeClampsEachChannel)
{
    ZolkColor two[2];
    DecodeYuvPair({235, 235, 128, 255}, two);
    EXPECT_EQ(two[0].r, 1.0f);
    EXPECT_NEAR(two[0].g, 0.595f, 0.001f);
    EXPECT_EQ(two[0].b, kNearWhite);
    DecodeYuvPair({16, 0, 128, 128}, two);
    EXPECT_TRUE(SameColor(two[0], {0, 0, 0, 1}));
    EXPECT_TRUE(SameColor(two[1], {0, 0, 0, 1}));  // below black clamps to 0
}

TEST(YuvCodec, EncodesPairsWithTheFirstTexelsChroma)
{
    const ZolkColor whiteBlack[2] = {{1, 1, 1, 1}, {0, 0, 0, 1}};
    const YuvPair wb = EncodeYuvPair(whiteBlack);
    EXPECT_EQ(wb.y0, 235);
    EXPECT_EQ(wb.y1, 16);
    EXPECT_EQ(wb.u, 128);
    EXPECT_EQ(wb.v, 128);

    const ZolkColor redBlue[2] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    const YuvPair rb = EncodeYuvPair(redBlue);
    EXPECT_EQ(rb.y0, 81);
    EXPECT_EQ(rb.y1, 41);
    EXPECT_EQ(rb.u, 91);  // -37.797 + 0.5 truncates toward zero to -37
    EXPECT_EQ(rb.v, 240);
}

TEST(YuvCodec, RowsRoundTripThroughMemory)
{
    for (D3DFORMAT f : {D3DFMT_YUY2, D3DFMT_UYVY}) {
        const std::vector<BYTE> stored = f == D3DFMT_YUY2 ? std::vector<BYTE>{235, 128, 16, 128, 126, 128, 60, 128}
                                                          : std::vector<BYTE>{128, 235, 128, 16, 128, 126, 128, 60};
        const auto colors = test::DecodeBytes(f, stored, 4);
        std::vector<BYTE> written(8, 0);
        {
            PixelCodecPtr codec = CreatePixelCodec(test::RowEndpoint(f, written.data(), 4));
            ASSERT_NE(codec, nullptr);
            ASSERT_EQ(codec->EncodeRow(0, 0, colors.data()), S_OK);
            // Rows are written back when another row is fetched or the codec goes away.
        }
        EXPECT_EQ(written, stored) << f;
    }
}

// A 4-texel region from column 1 to 4 of an 8-texel row: the texels of the edge pairs outside
// the region keep their stored colours.
TEST(YuvCodec, OddRegionEdgesKeepTheOtherTexelOfTheirPair)
{
    std::vector<BYTE> image = {235, 128, 235, 128, 235, 128, 235, 128, 235, 128, 235, 128, 235, 128, 235, 128};
    BlitEndpoint e = test::RowEndpoint(D3DFMT_YUY2, image.data(), 8);
    e.region = {1, 0, 5, 1, 0, 1};
    {
        PixelCodecPtr codec = CreatePixelCodec(e);
        ASSERT_NE(codec, nullptr);
        EXPECT_FALSE(codec->byteAddressable);
        const std::vector<ZolkColor> black(4, ZolkColor{0, 0, 0, 1});
        ASSERT_EQ(codec->EncodeRow(0, 0, black.data()), S_OK);
    }
    const std::vector<BYTE> expected = {235, 128, 16, 128, 16, 128, 16, 128, 16, 128, 235, 128, 235, 128, 235, 128};
    EXPECT_EQ(image, expected);
}

TEST(YuvCodec, RegionRowsAndSlicesAreOffsetByItsOrigin)
{
    // 4 x 3 x 2 image; region rows 1-2 of slice 1, columns 2-3.
    constexpr INT pitch = 8, slicePitch = 24;
    std::vector<BYTE> image(48);
    for (size_t i = 0; i < image.size(); i += 2) {
        image[i] = 16;
        image[i + 1] = 128;
    }
    image[slicePitch + 2 * pitch + 4] = 235;  // slice 1, row 2, column 2
    BlitEndpoint e;
    e.pixels = image.data();
    e.format = D3DFMT_YUY2;
    e.rowPitch = pitch;
    e.slicePitch = slicePitch;
    e.extent = {0, 0, 4, 3, 0, 2};
    e.region = {2, 1, 4, 3, 1, 2};
    PixelCodecPtr codec = CreatePixelCodec(e);
    ASSERT_NE(codec, nullptr);
    ZolkColor row[2];
    ASSERT_EQ(codec->DecodeRow(1, 0, row), S_OK);
    EXPECT_TRUE(SameColor(row[0], {kNearWhite, kNearWhite, kNearWhite, 1}));
    EXPECT_TRUE(SameColor(row[1], {0, 0, 0, 1}));
    ASSERT_EQ(codec->DecodeRow(0, 0, row), S_OK);
    EXPECT_TRUE(SameColor(row[0], {0, 0, 0, 1}));
}

TEST(YuvCodec, ColorKeyIsComparedAsGiven)
{
    // White 255 cannot be stored (235 decodes to 0.99999994), so nothing matches the key.
    const auto out = test::DecodeBytes(D3DFMT_YUY2, {235, 128, 16, 128}, 2, 0xFFFFFFFF);
    EXPECT_TRUE(SameColor(out[0], {kNearWhite, kNearWhite, kNearWhite, 1}));
    // Black decodes exactly, so a black key removes it.
    const auto keyed = test::DecodeBytes(D3DFMT_YUY2, {235, 128, 16, 128}, 2, 0xFF000000);
    EXPECT_TRUE(SameColor(keyed[1], {0, 0, 0, 0}));
}

TEST(YuvCodec, CreationFailsWithoutMemoryForTheRowCache)
{
    BYTE bytes[8] = {};
    SetAllocationFailureCountdown(1);  // the codec itself succeeds, its row cache does not
    EXPECT_EQ(CreatePixelCodec(test::RowEndpoint(D3DFMT_YUY2, bytes, 2)), nullptr);
    SetAllocationFailureCountdown(-1);
}

}  // namespace
}  // namespace zolk
