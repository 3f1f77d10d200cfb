/*
 * Round-trips a 64 x 64 smooth, noisy picture through each DXT format. The picture is written row
 * by row with one block codec, then read back with a fresh codec over the same bytes, and the
 * colour and alpha RMS errors are measured. Each parameter case gives per-format upper bounds. A
 * fixed lower bound on colour error also requires some loss.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tests/format/dxt/dxt_test_util.h"
#include "zolk/format/dxt/block_codec.h"
#include "zolk/format/dxt/dxt_block.h"

namespace zolk {
namespace {

struct RoundTripCase {
    D3DFORMAT format;
    // Both bounds are RMS per channel over the whole picture, in the 0..1 range.
    float colorRms, alphaRms;  // bounds on the error of a smooth picture with noise
};

class BlockRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

TEST_P(BlockRoundTrip, SmoothPictureComesBackWithinTheFormatsError)
{
    const RoundTripCase c = GetParam();
    constexpr UINT kSize = 64;
    const UINT blockBytes = dxt::FindBlockFormat(c.format)->blockBytes;
    // A 64 x 64 surface is 16 x 16 blocks of blockBytes each.
    std::vector<std::uint8_t> bytes(kSize / 4 * kSize / 4 * blockBytes);
    BlitEndpoint e;
    e.pixels = bytes.data();
    e.format = c.format;
    // One pitch step covers a row of 16 blocks, that is, four texel rows.
    e.rowPitch = static_cast<INT>(kSize / 4 * blockBytes);
    e.extent = e.region = {0, 0, kSize, kSize, 0, 1};

    std::vector<ZolkColor> picture = dxt::test::TestPicture(kSize, kSize, 5);
    // DXT1 keeps alpha only as opaque or transparent, and the 1e-9 alpha bound demands an exact
    // round trip, so the picture is made fully opaque.
    if (c.format == D3DFMT_DXT1)
        for (ZolkColor& t : picture)
            t.a = 1.0f;
    std::unique_ptr<PixelCodec> writer(CreateBlockCodec(e));
    for (UINT y = 0; y < kSize; ++y)
        ASSERT_EQ(writer->EncodeRow(y, 0, picture.data() + y * kSize), S_OK);
    // The writer is destroyed before a reader is created on the same bytes.
    writer.reset();

    std::unique_ptr<PixelCodec> reader(CreateBlockCodec(e));
    std::vector<ZolkColor> row(kSize);
    double colorError = 0.0, alphaError = 0.0;
    for (UINT y = 0; y < kSize; ++y) {
        ASSERT_EQ(reader->DecodeRow(y, 0, row.data()), S_OK);
        for (UINT x = 0; x < kSize; ++x) {
            const ZolkColor& in = picture[y * kSize + x];
            // Premultiplied formats lose colour precision where alpha is small: compare premultiplied.
            const bool premultiplied = c.format == D3DFMT_DXT2 || c.format == D3DFMT_DXT4;
            // For DXT2 and DXT4 each colour is scaled by its own alpha before differencing, so
            // errors where alpha is near zero count little.
            const float wr = premultiplied ? in.a : 1.0f, wo = premultiplied ? row[x].a : 1.0f;
            const double dr = row[x].r * wo - in.r * wr, dg = row[x].g * wo - in.g * wr, db = row[x].b * wo - in.b * wr;
            colorError += dr * dr + dg * dg + db * db;
            alphaError += (row[x].a - in.a) * (row[x].a - in.a);
        }
    }
    const double n = kSize * kSize;
    // Colour error is averaged over all 3n channel samples, and alpha error over the n texels.
    const double colorRms = std::sqrt(colorError / (3 * n)), alphaRms = std::sqrt(alphaError / n);
    EXPECT_LT(colorRms, c.colorRms);
    EXPECT_LT(alphaRms, c.alphaRms);
    // A broken encoder (wrong endpoints, codes or order) is far off; a working one is not exact.
    EXPECT_GT(colorRms, 0.001);
    RecordProperty("colorRms", std::to_string(colorRms));
    RecordProperty("alphaRms", std::to_string(alphaRms));
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, BlockRoundTrip,
                         ::testing::Values(RoundTripCase{D3DFMT_DXT1, 0.03f, 1e-9f},
                                           RoundTripCase{D3DFMT_DXT2, 0.03f, 0.03f},
                                           RoundTripCase{D3DFMT_DXT3, 0.03f, 0.03f},
                                           RoundTripCase{D3DFMT_DXT4, 0.03f, 0.01f},
                                           RoundTripCase{D3DFMT_DXT5, 0.03f, 0.01f}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             // A DXT FOURCC code has its last character in the top byte, so DXT3
                             // gives '3' - '0' = 3 and the name "Dxt3".
                             return "Dxt" + std::to_string((info.param.format >> 24) - '0');
                         });

}  // namespace
}  // namespace zolk
