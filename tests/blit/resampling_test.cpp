// The resampling paths through the whole engine: none, point, box, linear and triangle.
#include <gtest/gtest.h>

#include <random>

#include "test_image.h"
#include "zolk/blit/filter.h"

namespace zolk {
namespace {

using test::TestImage;

// Four bytes per texel with alpha in the top byte; depth defaults to a single slice.
TestImage Argb(unsigned width, unsigned height, unsigned depth = 1)
{
    return TestImage(D3DFMT_A8R8G8B8, 4, width, height, depth);
}

// A row of grey texels with the given codes, opaque.
TestImage GreyRow(std::initializer_list<unsigned> codes)
{
    // One row as wide as the list; each code goes into red, green and blue with alpha 0xFF, so the
    // blue byte alone gives the grey level.
    TestImage image = Argb(static_cast<unsigned>(codes.size()), 1);
    unsigned x = 0;
    for (const unsigned c : codes)
        image.SetTexel(x++, 0, 0, 0xFF000000u | c << 16 | c << 8 | c);
    return image;
}

// Reads the low byte of each texel, blue in A8R8G8B8, slice by slice and then row by row, so the
// order matches the literal lists in the tests.
std::vector<unsigned> BlueCodes(TestImage& image)
{
    std::vector<unsigned> codes;
    for (unsigned z = 0; z < image.depth; ++z)
        for (unsigned y = 0; y < image.height; ++y)
            for (unsigned x = 0; x < image.width; ++x)
                codes.push_back(static_cast<unsigned>(image.Texel(x, y, z) & 0xFF));
    return codes;
}

using Codes = std::vector<unsigned>;

// With no filter, the 2 x 2 source lands unscaled in the corner of the 4 x 3 destination, every
// other texel becomes zero, and the row slack is not written.
TEST(FilterNone, PlacesTheSourceTopLeftAndClearsTheRest)
{
    TestImage source = Argb(2, 2), destination = Argb(4, 3);
    source.Fill(0xFF808080);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_NONE), S_OK);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x)
            EXPECT_EQ(destination.Texel(x, y), x < 2 && y < 2 ? 0xFF808080u : 0u) << x << "," << y;
    EXPECT_TRUE(destination.SlackUntouched());
}

TEST(FilterNone, FillsSlicesBeyondTheSourceDepth)
{
    // Only texel (0, 0) of each source slice fits the 1 x 1 destination; slices 0 and 1 exist in
    // the source, slice 2 does not and is cleared.
    TestImage source = Argb(2, 2, 2), destination = Argb(1, 1, 3);
    source.Fill(0xFF808080);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_NONE), S_OK);
    EXPECT_EQ(destination.Texel(0, 0, 0), 0xFF808080u);
    EXPECT_EQ(destination.Texel(0, 0, 1), 0xFF808080u);
    EXPECT_EQ(destination.Texel(0, 0, 2), 0u);
}

// The padding is (0, 0, 0, 0) of the source's range: a signed destination receives -1.
TEST(FilterNone, PaddingPassesThroughTheRangeConversion)
{
    // Q8W8V8U8 is a signed four-byte format; texel 0 receives the source, texel 1 is padding, and
    // each of its bytes, 0x81, reads as -127 as a signed byte.
    TestImage source = Argb(1, 1), destination(D3DFMT_Q8W8V8U8, 4, 2, 1);
    source.Fill(0xFFFFFFFF);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_NONE), S_OK);
    EXPECT_EQ(destination.Texel(1, 0), 0x81818181u);
}

// source lists the blue codes of a one-row source, width is the destination width, and expected
// holds the blue codes that must result.
struct PointCase {
    Codes source;
    unsigned width;
    Codes expected;
};

class FilterPoint : public testing::TestWithParam<PointCase> { };

// No half-texel centring: index = floor(i * step / 65536) with the step rounded down.
TEST_P(FilterPoint, SamplesTheDocumentedSourceTexels)
{
    TestImage source = Argb(static_cast<unsigned>(GetParam().source.size()), 1);
    for (unsigned x = 0; x < source.width; ++x)
        source.SetTexel(x, 0, 0, 0xFF000000 | GetParam().source[x]);
    TestImage destination = Argb(GetParam().width, 1);
    // Worked case 3 -> 7: step = floor(3 x 65536 / 7) = 28086, so i = 3 gives 84258 / 65536 =
    // 1.29, index 1, and i = 6 gives 168516 / 65536 = 2.57, index 2.
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_POINT), S_OK);
    EXPECT_EQ(BlueCodes(destination), GetParam().expected);
}

// 2 -> 3 has step 43690, so i = 1 still reads index 0 (0.67) and i = 2 reads index 1 (1.33); 4 ->
// 3 has step 87381 and picks 0, 1, 2, never 3.
INSTANTIATE_TEST_SUITE_P(Examples, FilterPoint,
                         testing::Values(PointCase{{10, 11}, 3, {10, 10, 11}},
                                         PointCase{{10, 11, 12, 13}, 3, {10, 11, 12}}, PointCase{{10, 11, 12}, 1, {10}},
                                         PointCase{{10, 11, 12}, 7, {10, 10, 10, 11, 11, 12, 12}}));

// Above 65535 texels the 16.16 step needs more than 32 bits.
TEST(FilterPointWide, StepsAcrossVeryWideSources)
{
    // L8 has one byte per texel; the code x / 1000 stays within 0 to 69, so each read shows its
    // source column to the thousand.
    TestImage source(D3DFMT_L8, 1, 70000, 1), destination(D3DFMT_L8, 1, 3, 1);
    for (unsigned x = 0; x < 70000; ++x)
        source.SetTexel(x, 0, 0, x / 1000);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_POINT), S_OK);
    // 70000 x 65536 = 4587520000 exceeds 2^32; the step 1529173333 puts i = 1 at column 23333
    // (code 23) and i = 2 at 46666 (code 46).
    EXPECT_EQ(destination.Texel(0, 0), 0u);
    EXPECT_EQ(destination.Texel(1, 0), 23u);
    EXPECT_EQ(destination.Texel(2, 0), 46u);
}

TEST(FilterPointVolume, PicksRowsAndSlicesTheSameWay)
{
    // Codes are 10z + y with alpha left at zero; 4 -> 3 picks rows and slices 0, 1, 2, as the 4 ->
    // 3 point case does for columns.
    TestImage source = Argb(1, 4, 4), destination = Argb(1, 3, 3);
    for (unsigned z = 0; z < 4; ++z)
        for (unsigned y = 0; y < 4; ++y)
            source.SetTexel(0, y, z, 10 * z + y);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_POINT), S_OK);
    EXPECT_EQ(BlueCodes(destination), (Codes{0, 1, 2, 10, 11, 12, 20, 21, 22}));
}

TEST(FilterLinear, DoublesWithWrapAndMirror)
{
    // No mirror flag means wrap: texel 0 samples -0.5, halfway between the wrapped s1 and s0, so
    // (254 + 0) / 2 = 127; mirrored, it reads s0 alone.
    TestImage source = GreyRow({0, 254});
    TestImage wrapped = Argb(4, 1), mirrored = Argb(4, 1);
    ASSERT_EQ(test::Blit(wrapped, source, ZOLK_FILTER_LINEAR), S_OK);
    ASSERT_EQ(test::Blit(mirrored, source, ZOLK_FILTER_LINEAR | ZOLK_FILTER_MIRROR_U), S_OK);
    EXPECT_EQ(BlueCodes(wrapped), (Codes{127, 0, 127, 254}));
    EXPECT_EQ(BlueCodes(mirrored), (Codes{0, 0, 127, 254}));
}

TEST(FilterLinear, HalvesWithWrapAndMirror)
{
    // Halving samples -0.5 and 1.5: wrapped, (200 + 10) / 2 = 105 and (20 + 40) / 2 = 30;
    // mirrored, the first becomes s0 = 10.
    TestImage source = GreyRow({10, 20, 40, 200});
    TestImage wrapped = Argb(2, 1), mirrored = Argb(2, 1);
    ASSERT_EQ(test::Blit(wrapped, source, ZOLK_FILTER_LINEAR), S_OK);
    ASSERT_EQ(test::Blit(mirrored, source, ZOLK_FILTER_LINEAR | ZOLK_FILTER_MIRROR_U), S_OK);
    EXPECT_EQ(BlueCodes(wrapped), (Codes{105, 30}));
    EXPECT_EQ(BlueCodes(mirrored), (Codes{10, 30}));
}

// Vertically the same taps apply, and the mirror flags are per axis.
TEST(FilterLinear, MirrorFlagsBelongToTheirAxes)
{
    // A single column makes the horizontal taps irrelevant, so only the vertical edge mode shows,
    // and MIRROR_U alone leaves it wrapping.
    TestImage source = Argb(1, 2);
    source.SetTexel(0, 0, 0, 0xFF000000);
    source.SetTexel(0, 1, 0, 0xFF0000FE);
    TestImage uMirrored = Argb(1, 4), vMirrored = Argb(1, 4);
    ASSERT_EQ(test::Blit(uMirrored, source, ZOLK_FILTER_LINEAR | ZOLK_FILTER_MIRROR_U), S_OK);
    ASSERT_EQ(test::Blit(vMirrored, source, ZOLK_FILTER_LINEAR | ZOLK_FILTER_MIRROR_V), S_OK);
    EXPECT_EQ(BlueCodes(uMirrored), (Codes{127, 0, 127, 254}));
    EXPECT_EQ(BlueCodes(vMirrored), (Codes{0, 0, 127, 254}));
}

// The 3D variant writes every destination slice, interpolating between slices with the z taps.
TEST(FilterLinear, InterpolatesBetweenSlicesOfVolumes)
{
    // Each source slice is uniform, so the x and y taps, which wrap here, cannot change a value;
    // each slice follows the mirrored 2 -> 4 z taps.
    TestImage source = Argb(2, 2, 2), destination = Argb(3, 3, 4);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 2; ++x) {
            source.SetTexel(x, y, 0, 0xFF000000);
            source.SetTexel(x, y, 1, 0xFF0000FE);
        }
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_LINEAR | ZOLK_FILTER_MIRROR_W), S_OK);
    const Codes slices = {0, 0, 127, 254};
    for (unsigned z = 0; z < 4; ++z)
        for (unsigned y = 0; y < 3; ++y)
            for (unsigned x = 0; x < 3; ++x)
                EXPECT_EQ(destination.Texel(x, y, z), 0xFF000000u | slices[z]) << x << y << z;
    EXPECT_TRUE(destination.SlackUntouched());
}

TEST(FilterTriangle, DoublesWithMirrorAndWrap)
{
    // Mirrored weights give 0.25 x 252 = 63 and 0.75 x 252 = 189 in the middle; wrapped, the outer
    // texels take those same inner weights.
    TestImage source = GreyRow({0, 252});
    TestImage mirrored = Argb(4, 1), wrapped = Argb(4, 1);
    ASSERT_EQ(test::Blit(mirrored, source, ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_MIRROR_U), S_OK);
    ASSERT_EQ(test::Blit(wrapped, source, ZOLK_FILTER_TRIANGLE), S_OK);
    EXPECT_EQ(BlueCodes(mirrored), (Codes{0, 63, 189, 252}));
    EXPECT_EQ(BlueCodes(wrapped), (Codes{63, 63, 189, 189}));
}

TEST(FilterTriangle, HalvesWithTheDocumentedWeights)
{
    // Mirrored 8 -> 4: interior texels weigh 1/16, 7/16, 7/16, 1/16; the first 0.5, 7/16, 1/16.
    TestImage source = GreyRow({160, 0, 0, 16, 16, 0, 0, 160});
    TestImage destination = Argb(4, 1);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_MIRROR_U), S_OK);
    // 160 / 2; 16 x 7/16 + 16 x 1/16 on either side of the middle.
    EXPECT_EQ(BlueCodes(destination), (Codes{80, 8, 8, 80}));
}

TEST(FilterTriangle, OneSourceTexelFillsTheDestination)
{
    // One source texel with mirrored axes gives every destination a weight of one, so all fifteen
    // texels copy the code.
    TestImage source = GreyRow({77});
    TestImage destination = Argb(3, 5);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_MIRROR_U | ZOLK_FILTER_MIRROR_V),
              S_OK);
    for (const unsigned code : BlueCodes(destination))
        EXPECT_EQ(code, 77u);
}

// A uniform volume stays uniform whatever the ratio, which needs every weight list to sum to one
// and every destination slice to be written once.
TEST(FilterTriangle, KeepsUniformVolumesUniform)
{
    for (const DWORD mirror : {0u, ZOLK_FILTER_MIRROR_U | ZOLK_FILTER_MIRROR_V | ZOLK_FILTER_MIRROR_W}) {
        TestImage source = Argb(5, 4, 7), destination = Argb(3, 6, 2);
        source.Fill(0xFF604020);
        ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_TRIANGLE | mirror), S_OK);
        for (unsigned z = 0; z < 2; ++z)
            for (unsigned y = 0; y < 6; ++y)
                for (unsigned x = 0; x < 3; ++x)
                    ASSERT_EQ(destination.Texel(x, y, z), 0xFF604020u) << x << y << z << " mirror " << mirror;
        EXPECT_TRUE(destination.SlackUntouched());
    }
}

// Along z the same weights apply as along x: 2 -> 4 mirrored gives s0, 0.75 s0 + 0.25 s1, ...
TEST(FilterTriangle, FiltersAlongDepth)
{
    TestImage source = Argb(1, 1, 2), destination = Argb(1, 1, 4);
    source.SetTexel(0, 0, 0, 0xFF000000);
    source.SetTexel(0, 0, 1, 0xFF0000FC);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_MIRROR_W), S_OK);
    EXPECT_EQ(BlueCodes(destination), (Codes{0, 63, 189, 252}));
}

// Beyond 1 : 100000 no pair survives; the destination is written from zero accumulation rather
// than left as it was.
TEST(FilterTriangle, WritesDestinationRowsThatReceiveNoPairs)
{
    // Width 1, height 300000, one byte per texel: the vertical 300000 -> 1 axis keeps no pair, and
    // since the destination starts as 0xCD bytes, reading 0 shows it was written.
    TestImage source(D3DFMT_L8, 1, 1, 300000), destination = Argb(1, 1);
    source.Fill(0xFF);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_TRIANGLE), S_OK);
    EXPECT_EQ(destination.Texel(0, 0), 0u);
}

// 256 x 256 to 100 x 100 is no halving: the box filter hands the job to the triangle filter.
TEST(FilterBox, OtherSizeChangesFallToTheTriangleFilter)
{
    // 100 x 100 halves neither axis exactly; 128 x 127 halves the width but not the height, which
    // is still enough to hand over to the triangle filter.
    for (const auto& [width, height] : {std::pair{100u, 100u}, {128u, 127u}}) {
        TestImage source = Argb(256, 256);
        std::mt19937 random(1);
        for (unsigned y = 0; y < 256; ++y)
            for (unsigned x = 0; x < 256; ++x)
                source.SetTexel(x, y, 0, random());
        TestImage box = Argb(width, height), triangle = Argb(width, height);
        ASSERT_EQ(test::Blit(box, source, ZOLK_FILTER_BOX), S_OK);
        ASSERT_EQ(test::Blit(triangle, source, ZOLK_FILTER_TRIANGLE), S_OK);
        // Whole buffers are compared, slack included, so both paths must agree byte for byte
        // everywhere.
        EXPECT_EQ(box.bytes, triangle.bytes);
    }
}

}  // namespace
}  // namespace zolk
