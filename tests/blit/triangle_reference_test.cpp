// The triangle filter against a literal reading of its definition: every source texel, for every
// row (slice) pair, for every column pair, added into a full-size accumulation in that order. The
// engine reorders the loops for speed; the sums must come out identical, bit for bit.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "test_image.h"
#include "zolk/blit/filter.h"
#include "zolk/blit/triangle_axis.h"
#include "zolk/format/format_info.h"

namespace zolk {
namespace {

using test::TestImage;

void FillRandom(TestImage& image, unsigned seed)
{
    std::mt19937 random(seed);
    for (unsigned z = 0; z < image.depth; ++z)
        for (unsigned y = 0; y < image.height; ++y)
            for (std::size_t b = 0; b < image.width * image.bytesPerTexel; ++b)
                image.Address(0, y, z)[b] = static_cast<std::uint8_t>(random());
}

void AddWeighted(ZolkColor& sum, float weight, const ZolkColor& q)
{
    sum.r += weight * q.r;
    sum.g += weight * q.g;
    sum.b += weight * q.b;
    sum.a += weight * q.a;
}

// Decodes through the source codec, accumulates literally, encodes through the destination codec.
void ReferenceTriangle(TestImage& destination, TestImage& source, DWORD filter)
{
    BlitEndpoint to = destination.Endpoint();
    const BlitEndpoint from = source.Endpoint();
    const PixelCodecPtr decoder = CreatePixelCodec(from);
    const PixelCodecPtr encoder = CreatePixelCodec(to);
    ASSERT_TRUE(decoder && encoder);
    ASSERT_EQ(encoder->PrepareConversionFrom(*decoder), S_OK);
    TriangleAxis x, y, z;
    ASSERT_TRUE(x.Build(source.width, destination.width, (filter & ZOLK_FILTER_MIRROR_U) == 0));
    ASSERT_TRUE(y.Build(source.height, destination.height, (filter & ZOLK_FILTER_MIRROR_V) == 0));
    ASSERT_TRUE(z.Build(source.depth, destination.depth, (filter & ZOLK_FILTER_MIRROR_W) == 0));
    const bool volume = source.depth > 1 || destination.depth > 1;

    const std::size_t w = destination.width, h = destination.height;
    std::vector<ZolkColor> sums(w * h * destination.depth, ZolkColor{});
    std::vector<ZolkColor> row(source.width);
    for (unsigned i = 0; i < source.depth; ++i) {
        for (unsigned j = 0; j < source.height; ++j) {
            ASSERT_EQ(decoder->DecodeRow(j, i, row.data()), S_OK);
            for (unsigned sx = 0; sx < source.width; ++sx) {
                if (!volume) {
                    for (const TrianglePair& py : y.PairsOf(j))
                        for (const TrianglePair& px : x.PairsOf(sx))
                            AddWeighted(sums[py.destination * w + px.destination], px.weight * py.weight, row[sx]);
                    continue;
                }
                for (const TrianglePair& pz : z.PairsOf(i))
                    for (const TrianglePair& py : y.PairsOf(j))
                        for (const TrianglePair& px : x.PairsOf(sx))
                            AddWeighted(sums[(pz.destination * h + py.destination) * w + px.destination],
                                        pz.weight * (px.weight * py.weight), row[sx]);
            }
        }
    }
    for (unsigned k = 0; k < destination.depth; ++k)
        for (unsigned r = 0; r < h; ++r)
            ASSERT_EQ(encoder->EncodeRow(r, k, &sums[(k * h + r) * w]), S_OK);
}

struct ReferenceCase {
    const char* name;
    unsigned sw, sh, sd, dw, dh, dd;
    DWORD flags;
};

class TriangleReference : public testing::TestWithParam<ReferenceCase> { };

// Sixteen bits per channel, so that most differences in the last bit of a sum would show.
TEST_P(TriangleReference, MatchesTheLiteralOrderBitForBit)
{
    const ReferenceCase& c = GetParam();
    TestImage source(D3DFMT_A8R8G8B8, 4, c.sw, c.sh, c.sd);
    FillRandom(source, c.sw * 7 + c.dw);
    TestImage engine(ZOLK_FMT_A16R16G16B16, 8, c.dw, c.dh, c.dd), reference = engine;
    ASSERT_EQ(test::Blit(engine, source, ZOLK_FILTER_TRIANGLE | c.flags), S_OK);
    ReferenceTriangle(reference, source, c.flags);
    EXPECT_EQ(engine.bytes, reference.bytes);
}

constexpr DWORD kMirror = ZOLK_FILTER_MIRROR_U | ZOLK_FILTER_MIRROR_V | ZOLK_FILTER_MIRROR_W;
INSTANTIATE_TEST_SUITE_P(
    Sizes, TriangleReference,
    testing::Values(
        ReferenceCase{"Halve", 64, 48, 1, 32, 24, 1, 0}, ReferenceCase{"HalveMirrored", 64, 48, 1, 32, 24, 1, kMirror},
        ReferenceCase{"Shrink", 97, 61, 1, 30, 17, 1, 0}, ReferenceCase{"Grow", 13, 9, 1, 40, 31, 1, kMirror},
        ReferenceCase{"GrowWrapped", 13, 9, 1, 40, 31, 1, 0},
        // With wrap, a tiny destination receives one source row in several pairs of one row.
        ReferenceCase{"WrapsOntoItself", 3, 1, 1, 2, 2, 1, 0}, ReferenceCase{"OneToTwo", 1, 1, 1, 2, 2, 1, 0},
        ReferenceCase{"Volume", 9, 7, 5, 4, 5, 3, 0}, ReferenceCase{"VolumeMirrored", 9, 7, 5, 4, 5, 3, kMirror},
        ReferenceCase{"VolumeWrapsOntoItself", 3, 2, 1, 2, 2, 2, 0}),
    [](const testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zolk
