// The box filter through the engine: acceptance, odd sizes, the integer paths and the float one.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "halving_layouts.h"
#include "test_image.h"
#include "zolk/blit/box_halving.h"
#include "zolk/blit/filter.h"
#include "zolk/math/mmx.h"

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

TEST(FilterBox, HalvesWithRoundHalfUpOnTheIntegerCodes)
{
    TestImage source = Argb(4, 4), destination = Argb(2, 2);
    source.Fill(0x01010101);
    // Top-left quad: bytes 0, 1, 1, 1 -> 1; 0, 0, 1, 1 -> 1; 0, 0, 0, 1 -> 0 (per channel).
    source.SetTexel(0, 0, 0, 0x00000000);
    source.SetTexel(1, 0, 0, 0x00000100);
    source.SetTexel(0, 1, 0, 0x00010101);
    source.SetTexel(1, 1, 0, 0x01010101);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_BOX), S_OK);
    EXPECT_EQ(destination.Texel(0, 0), 0x00010101u);
    EXPECT_EQ(destination.Texel(1, 1), 0x01010101u);
    EXPECT_TRUE(destination.SlackUntouched());
}

TEST(FilterBox, FillsTheSlotsOnFirstUse)
{
    TestImage source = Argb(2, 2), destination = Argb(1, 1);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_BOX), S_OK);
    const bool simd = IsMmxAvailable() != 0;
    EXPECT_EQ(CurrentA8R8G8B8HalvingRoutine(), simd ? WidestRgba32HalvingRoutine() : HalveA8R8G8B8);
    EXPECT_EQ(CurrentX8R8G8B8HalvingRoutine(), simd ? WidestRgba32HalvingRoutine() : HalveX8R8G8B8);
}

// The last row and column of an odd source are not read.
TEST(FilterBox, IgnoresTheLastRowAndColumnOfOddSizes)
{
    for (const DWORD dither : {0u, ZOLK_FILTER_DITHER}) {
        TestImage source = Argb(5, 5), destination = Argb(2, 2);
        source.Fill(0xFFFFFFFF);
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 4; ++x)
                source.SetTexel(x, y, 0, 0);
        ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_BOX | dither), S_OK);
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 2; ++x)
                EXPECT_EQ(destination.Texel(x, y), 0u) << dither;
    }
}

// One texel wide (or one row high), the single column (row) is counted twice.
TEST(FilterBox, OneTexelSidesCountTwice)
{
    TestImage column = Argb(1, 8), halfColumn = Argb(1, 4);
    for (unsigned y = 0; y < 8; ++y)
        column.SetTexel(0, y, 0, 0xFF000000 | (y % 2 == 0 ? 0 : 200));
    ASSERT_EQ(test::Blit(halfColumn, column, ZOLK_FILTER_BOX), S_OK);
    for (unsigned y = 0; y < 4; ++y)
        EXPECT_EQ(halfColumn.Texel(0, y), 0xFF000064u);

    TestImage row = Argb(2, 1), texel = Argb(1, 1);
    row.SetTexel(0, 0, 0, 0xFF000000);
    row.SetTexel(1, 0, 0, 0xFF0000C8);
    ASSERT_EQ(test::Blit(texel, row, ZOLK_FILTER_BOX), S_OK);
    EXPECT_EQ(texel.Texel(0, 0), 0xFF000064u);
}

TEST(FilterBox, XByteOfTheSourceDoesNotLeakIntoTheColour)
{
    TestImage source(D3DFMT_X8R8G8B8, 4, 2, 2), destination(D3DFMT_X8R8G8B8, 4, 1, 1);
    source.SetTexel(0, 0, 0, 0xFF102030);
    source.SetTexel(1, 0, 0, 0xFF102031);
    source.SetTexel(0, 1, 0, 0xFF302010);
    source.SetTexel(1, 1, 0, 0xFF302011);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_BOX), S_OK);
    EXPECT_EQ(destination.Texel(0, 0) & 0x00FFFFFF, 0x00202021u);
}

// A colour key sends the same-format halving through the codecs: the keyed texel counts as
// transparent black (and stays black in a format without alpha).
TEST(FilterBox, ColourKeyGoesThroughTheCodecs)
{
    TestImage source(D3DFMT_R5G6B5, 2, 2, 2), destination(D3DFMT_R5G6B5, 2, 1, 1);
    source.Fill(0xFFFF);
    source.SetTexel(0, 0, 0, 0x07E0);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_BOX), S_OK);
    EXPECT_EQ(destination.Texel(0, 0), (23u << 11) | (63u << 5) | 23u);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_BOX, 0xFF00FF00), S_OK);
    EXPECT_EQ(destination.Texel(0, 0), (23u << 11) | (47u << 5) | 23u);
}

// With dithering the halving goes through the codecs, so the ordered offsets show.
TEST(FilterBox, DitherGoesThroughTheCodecs)
{
    TestImage source = Argb(8, 8), plain = Argb(4, 4), dithered = Argb(4, 4);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
            source.SetTexel(x, y, 0, x % 2 == 0 ? 0xFF808080 : 0xFF818181);
    ASSERT_EQ(test::Blit(plain, source, ZOLK_FILTER_BOX), S_OK);
    ASSERT_EQ(test::Blit(dithered, source, ZOLK_FILTER_BOX | ZOLK_FILTER_DITHER), S_OK);
    std::set<std::uint64_t> plainValues, ditheredValues;
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            plainValues.insert(plain.Texel(x, y));
            ditheredValues.insert(dithered.Texel(x, y));
        }
    EXPECT_EQ(plainValues, (std::set<std::uint64_t>{0xFF818181}));
    EXPECT_EQ(ditheredValues, (std::set<std::uint64_t>{0xFF808080, 0xFF818181}));
}

TEST(FilterBox, AveragesEightTexelsOfVolumes)
{
    TestImage source = Argb(2, 2, 2), destination = Argb(1, 1, 1);
    source.Fill(0xFF000000);
    source.SetTexel(1, 1, 1, 0xFF0000F8);
    source.SetTexel(0, 0, 1, 0xFF000800);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_BOX), S_OK);
    EXPECT_EQ(destination.Texel(0, 0, 0), 0xFF00011Fu);
}

TEST(FilterBox, VolumesDropTheLastSliceOfOddDepths)
{
    TestImage source = Argb(4, 2, 3), destination = Argb(2, 1, 1);
    source.Fill(0xFF404040);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 4; ++x)
            source.SetTexel(x, y, 2, 0xFFFFFFFF);
    ASSERT_EQ(test::Blit(destination, source, ZOLK_FILTER_BOX), S_OK);
    EXPECT_EQ(destination.Texel(0, 0), 0xFF404040u);
    EXPECT_EQ(destination.Texel(1, 0), 0xFF404040u);
}

// Changes the texels that `key` would key out, so that keying the image changes nothing.
void RemoveKeyedTexels(TestImage& image, DWORD key)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        TestImage keyed = Argb(image.width, image.height), unkeyed = Argb(image.width, image.height);
        ASSERT_EQ(test::Blit(keyed, image, ZOLK_FILTER_NONE, key), S_OK);
        ASSERT_EQ(test::Blit(unkeyed, image, ZOLK_FILTER_NONE), S_OK);
        if (keyed.bytes == unkeyed.bytes)
            return;
        for (unsigned y = 0; y < image.height; ++y)
            for (unsigned x = 0; x < image.width; ++x)
                if (keyed.Texel(x, y) != unkeyed.Texel(x, y))
                    image.Address(x, y)[0] ^= 0x21;
    }
    FAIL() << "could not clear the key from the image";
}

class IntegerHalving : public testing::TestWithParam<test::FormatLayout> { };

// The integer path against the codecs' float path on the same random image. Both round the
// average of the four codes half up, but the float path holds each code as code x (1 / max) and
// may land just below an exact half: there, and only there, it may be one code lower.
TEST_P(IntegerHalving, AgreesWithTheFloatPathExceptJustBelowHalves)
{
    const test::FormatLayout& f = GetParam();
    TestImage source(f.format, f.bytes, 66, 34);
    FillRandom(source, f.format);
    // A colour key that no texel matches moves the same halving onto the float path.
    const DWORD key = 0x01020304;
    RemoveKeyedTexels(source, key);

    TestImage fast(f.format, f.bytes, 33, 17), generic(f.format, f.bytes, 33, 17);
    ASSERT_EQ(test::Blit(fast, source, ZOLK_FILTER_BOX), S_OK);
    ASSERT_EQ(test::Blit(generic, source, ZOLK_FILTER_BOX, key), S_OK);
    EXPECT_TRUE(fast.SlackUntouched());
    std::size_t identical = 0;
    for (unsigned y = 0; y < 17; ++y) {
        for (unsigned x = 0; x < 33; ++x) {
            bool same = true;
            for (const test::Field& field : f.fields) {
                const std::uint64_t mask = (1u << field.bits) - 1;
                const auto channel = [&](TestImage& image, unsigned cx, unsigned cy) {
                    return static_cast<int>((image.Texel(cx, cy) >> field.shift) & mask);
                };
                const int sum = channel(source, 2 * x, 2 * y) + channel(source, 2 * x + 1, 2 * y) +
                    channel(source, 2 * x, 2 * y + 1) + channel(source, 2 * x + 1, 2 * y + 1);
                const int integer = channel(fast, x, y), fromFloats = channel(generic, x, y);
                ASSERT_EQ(integer, (sum + 2) / 4) << x << "," << y << " field at bit " << field.shift;
                if (fromFloats != integer) {
                    same = false;
                    ASSERT_EQ(sum % 4, 2) << x << "," << y << " field at bit " << field.shift;
                    ASSERT_EQ(fromFloats, integer - 1) << x << "," << y << " field at bit " << field.shift;
                }
            }
            identical += same ? 1 : 0;
        }
    }
    // Most texels are not at a half in any channel, and those agree exactly.
    EXPECT_GT(identical, 33u * 17u / 4);
}

INSTANTIATE_TEST_SUITE_P(Formats, IntegerHalving, testing::ValuesIn(test::Layouts()),
                         [](const testing::TestParamInfo<test::FormatLayout>& info) {
                             return std::to_string(info.param.format);
                         });

}  // namespace
}  // namespace zolk
