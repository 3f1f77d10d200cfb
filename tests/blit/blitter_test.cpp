#include "zolk/blit/blitter.h"

#include <gtest/gtest.h>

#include <random>

#include "test_image.h"
#include "zolk/blit/filter.h"
#include "zolk/core/api.h"
#include "zolk/core/memory.h"

namespace zolk {
namespace {

using test::TestImage;

TestImage Argb(unsigned width, unsigned height, unsigned depth = 1)
{
    return TestImage(D3DFMT_A8R8G8B8, 4, width, height, depth);
}

void FillRandom(TestImage& image, unsigned seed)
{
    std::mt19937 random(seed);
    for (unsigned z = 0; z < image.depth; ++z)
        for (unsigned y = 0; y < image.height; ++y)
            for (std::size_t b = 0; b < image.width * image.bytesPerTexel; ++b)
                image.Address(0, y, z)[b] = static_cast<std::uint8_t>(random());
}

struct FilterCase {
    DWORD filter;
    HRESULT expected;
};

class FilterValidation : public testing::TestWithParam<FilterCase> { };

TEST_P(FilterValidation, AcceptsOneKnownCodeWithTheKnownFlags)
{
    TestImage source = Argb(2, 2), destination = Argb(2, 2);
    source.Fill(0xFF112233);
    EXPECT_EQ(test::Blit(destination, source, GetParam().filter), GetParam().expected);
    if (GetParam().expected == D3DERR_INVALIDCALL)
        EXPECT_EQ(destination.Texel(0, 0), 0xCDCDCDCDu);
    else
        EXPECT_EQ(destination.Texel(1, 1), 0xFF112233u);
}

INSTANTIATE_TEST_SUITE_P(Filters, FilterValidation,
                         testing::Values(FilterCase{0, D3DERR_INVALIDCALL}, FilterCase{6, D3DERR_INVALIDCALL},
                                         FilterCase{0x100003, D3DERR_INVALIDCALL},
                                         FilterCase{ZOLK_DEFAULT, D3DERR_INVALIDCALL}, FilterCase{0xF0003, S_OK},
                                         FilterCase{ZOLK_FILTER_NONE, S_OK},
                                         FilterCase{ZOLK_FILTER_BOX | 0x80000, S_OK}));

TEST(Blitter, SetsTheDestinationDitherFromTheFilter)
{
    TestImage source = Argb(2, 2), destination = Argb(2, 2);
    BlitEndpoint to = destination.Endpoint();
    const BlitEndpoint from = source.Endpoint();
    Blitter blitter;
    to.dither = 7;
    ASSERT_EQ(blitter.Blit(to, from, ZOLK_FILTER_POINT | ZOLK_FILTER_DITHER), S_OK);
    EXPECT_EQ(to.dither, ZOLK_FILTER_DITHER);
    ASSERT_EQ(blitter.Blit(to, from, ZOLK_FILTER_POINT), S_OK);
    EXPECT_EQ(to.dither, 0u);
}

TEST(Blitter, FormatWithoutCodecFails)
{
    TestImage source(D3DFMT_D24S8, 4, 2, 2), destination = Argb(2, 2);
    EXPECT_EQ(test::Blit(destination, source, ZOLK_FILTER_POINT), E_FAIL);
    EXPECT_EQ(test::Blit(source, destination, ZOLK_FILTER_POINT), E_FAIL);
}

TEST(Blitter, EmptyRegionsSucceedWithoutWriting)
{
    TestImage source = Argb(4, 4), destination = Argb(4, 4);
    source.Fill(0xFFFFFFFF);
    for (const DWORD filter :
         {ZOLK_FILTER_NONE, ZOLK_FILTER_POINT, ZOLK_FILTER_LINEAR, ZOLK_FILTER_TRIANGLE, ZOLK_FILTER_BOX}) {
        for (int side = 0; side < 2; ++side) {
            BlitEndpoint to = destination.Endpoint();
            BlitEndpoint from = source.Endpoint();
            (side == 0 ? from : to).region.right = (side == 0 ? from : to).region.left;
            Blitter blitter;
            EXPECT_EQ(blitter.Blit(to, from, filter), S_OK) << filter;
        }
    }
    EXPECT_EQ(destination.Texel(0, 0), 0xCDCDCDCDu);
}

// Raw copy moves bytes, so bits no channel owns and codes that re-encoding would change survive,
// and dithering (which happens only while encoding) does not touch them.
TEST(RawCopy, CopiesTheBytesOfEveryRowUnchanged)
{
    struct Case {
        D3DFORMAT format;
        unsigned bytes;
    };
    for (const Case c : {Case{D3DFMT_X8R8G8B8, 4}, Case{D3DFMT_V8U8, 2}, Case{D3DFMT_X1R5G5B5, 2}}) {
        TestImage source(c.format, c.bytes, 5, 3, 2), destination(c.format, c.bytes, 5, 3, 2);
        FillRandom(source, c.format);
        source.SetTexel(0, 0, 0, 0x8080);  // V8U8 -128, -128: re-encoding would give -127
        for (const DWORD filter : {ZOLK_FILTER_TRIANGLE, ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_DITHER}) {
            ASSERT_EQ(test::Blit(destination, source, filter), S_OK);
            for (unsigned z = 0; z < 2; ++z)
                for (unsigned y = 0; y < 3; ++y)
                    ASSERT_EQ(0, std::memcmp(destination.Address(0, y, z), source.Address(0, y, z), 5 * c.bytes))
                        << c.format << " row " << y << " slice " << z;
            EXPECT_TRUE(destination.SlackUntouched());
        }
    }
}

TEST(RawCopy, MovesWholeBlocksOfBlockAlignedRegions)
{
    // Random bytes are valid DXT1 blocks that decoding and re-encoding would not reproduce.
    TestImage source(D3DFMT_DXT1, 8, 2, 2), destination(D3DFMT_DXT1, 8, 2, 2);  // 2x2 blocks = 8x8 texels
    FillRandom(source, 5);
    BlitEndpoint to = destination.Endpoint();
    BlitEndpoint from = source.Endpoint();
    for (BlitEndpoint* e : {&to, &from})
        e->extent = e->region = {0, 0, 8, 8, 0, 1};
    Blitter blitter;
    ASSERT_EQ(blitter.Blit(to, from, ZOLK_FILTER_NONE), S_OK);
    for (unsigned y = 0; y < 2; ++y)
        EXPECT_EQ(0, std::memcmp(destination.Address(0, y), source.Address(0, y), 16));
}

// A colour key needs decoding: the row conversion runs and keyed texels become transparent black.
TEST(RawCopy, SourceColourKeyConvertsInstead)
{
    TestImage source = Argb(3, 1), destination = Argb(3, 1);
    source.SetTexel(0, 0, 0, 0xFF00FF00);
    source.SetTexel(1, 0, 0, 0xFF00FE00);
    source.SetTexel(2, 0, 0, 0x8000FF00);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_NONE, 0xFF00FF00), S_OK);
    EXPECT_EQ(destination.Texel(0, 0), 0x00000000u);
    EXPECT_EQ(destination.Texel(1, 0), 0xFF00FE00u);
    EXPECT_EQ(destination.Texel(2, 0), 0x8000FF00u);
}

// Palette indices are only copied when both sides mean the same colours by them.
TEST(RawCopy, PalettisedCopiesIndicesOnlyForEqualPalettes)
{
    PALETTEENTRY sourcePalette[256], destinationPalette[256];
    for (int i = 0; i < 256; ++i)
        sourcePalette[i] = {BYTE(i), BYTE(i), BYTE(i), 255};
    sourcePalette[6] = sourcePalette[5];  // two indices of one colour: re-encoding cannot tell them apart
    std::memcpy(destinationPalette, sourcePalette, sizeof(sourcePalette));

    TestImage source(D3DFMT_P8, 1, 2, 1), destination(D3DFMT_P8, 1, 2, 1);
    source.SetTexel(0, 0, 0, 6);
    source.SetTexel(1, 0, 0, 200);
    auto run = [&] {
        BlitEndpoint to = destination.Endpoint(0, destinationPalette);
        const BlitEndpoint from = source.Endpoint(0, sourcePalette);
        Blitter blitter;
        return blitter.Blit(to, from, ZOLK_FILTER_POINT);
    };
    ASSERT_EQ(run(), S_OK);
    EXPECT_EQ(destination.Texel(0, 0), 6u);
    EXPECT_EQ(destination.Texel(1, 0), 200u);

    destinationPalette[200] = {0, 0, 255, 255};
    ASSERT_EQ(run(), S_OK);
    EXPECT_NE(destination.Texel(1, 0), 200u);  // re-encoded as the nearest destination entry
    EXPECT_NE(destination.Texel(0, 0), 6u);  // decoded and re-encoded, so 6 became its twin
}

// At the same size there is nothing to resample: any filter only converts the format.
TEST(RowConversion, SameSizeOnlyConvertsWhateverTheFilter)
{
    TestImage source = Argb(7, 5, 2);
    FillRandom(source, 11);
    for (const DWORD filter :
         {ZOLK_FILTER_NONE, ZOLK_FILTER_POINT, ZOLK_FILTER_LINEAR, ZOLK_FILTER_TRIANGLE, ZOLK_FILTER_BOX}) {
        TestImage destination(D3DFMT_X8R8G8B8, 4, 7, 5, 2);
        ASSERT_EQ(test::Blit(destination, source, filter), S_OK);
        for (unsigned z = 0; z < 2; ++z)
            for (unsigned y = 0; y < 5; ++y)
                for (unsigned x = 0; x < 7; ++x)
                    ASSERT_EQ(destination.Texel(x, y, z), source.Texel(x, y, z) & 0x00FFFFFF) << filter;
        EXPECT_TRUE(destination.SlackUntouched());
    }
}

// Whichever allocation fails, the blit reports running out of memory or does the job (a later
// path taking over); it never crashes or leaks.
TEST(Blitter, SurvivesEveryAllocationFailure)
{
    TestImage source = Argb(9, 7, 3);
    FillRandom(source, 3);
    for (const DWORD filter :
         {ZOLK_FILTER_NONE, ZOLK_FILTER_POINT, ZOLK_FILTER_LINEAR, ZOLK_FILTER_TRIANGLE, ZOLK_FILTER_BOX}) {
        TestImage expected(D3DFMT_R5G6B5, 2, 4, 3, 1);
        ASSERT_EQ(test::Blit(expected, source, filter), S_OK);
        bool sawFailure = false;
        for (long successes = 0; successes < 40; ++successes) {
            TestImage destination(D3DFMT_R5G6B5, 2, 4, 3, 1);
            SetAllocationFailureCountdown(successes);
            const HRESULT hr = test::Blit(destination, source, filter);
            SetAllocationFailureCountdown(-1);
            sawFailure |= FAILED(hr);
            EXPECT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY) << hr;
            // The triangle filter is the last path: when it succeeds, it has done the whole job.
            if (hr == S_OK && filter == ZOLK_FILTER_TRIANGLE) {
                EXPECT_EQ(destination.bytes, expected.bytes) << successes;
            }
        }
        EXPECT_TRUE(sawFailure) << filter;
    }
}

}  // namespace
}  // namespace zolk
