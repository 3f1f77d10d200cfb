// Every path that decodes applies the colour key; every path that encodes dithers on request.
#include <gtest/gtest.h>

#include <set>

#include "test_image.h"
#include "zolk/blit/filter.h"

namespace zolk {
namespace {

using test::TestImage;

struct PathCase {
    const char* name;
    DWORD filter;
    unsigned sourceWidth, sourceHeight, sourceDepth;
    unsigned width, height, depth;
};

// Sizes chosen so that each filter reaches its own path (or the row conversion at equal sizes).
const PathCase kPaths[] = {
    {"RowConversion", ZOLK_FILTER_TRIANGLE, 8, 8, 1, 8, 8, 1},
    {"None", ZOLK_FILTER_NONE, 8, 8, 1, 4, 4, 1},
    {"Point", ZOLK_FILTER_POINT, 8, 8, 1, 4, 4, 1},
    {"PointVolume", ZOLK_FILTER_POINT, 8, 8, 4, 4, 4, 2},
    {"Box2D", ZOLK_FILTER_BOX, 8, 8, 1, 4, 4, 1},
    {"Box3D", ZOLK_FILTER_BOX, 8, 8, 4, 4, 4, 2},
    {"Linear2D", ZOLK_FILTER_LINEAR, 8, 8, 1, 5, 5, 1},
    {"Linear3D", ZOLK_FILTER_LINEAR, 8, 8, 4, 5, 5, 3},
    {"Triangle2D", ZOLK_FILTER_TRIANGLE, 8, 8, 1, 5, 5, 1},
    {"Triangle3D", ZOLK_FILTER_TRIANGLE, 8, 8, 4, 5, 5, 3},
};

class EveryPath : public testing::TestWithParam<PathCase> { };

TEST_P(EveryPath, KeyedTexelsBecomeTransparentBlack)
{
    const PathCase& c = GetParam();
    TestImage source(D3DFMT_R5G6B5, 2, c.sourceWidth, c.sourceHeight, c.sourceDepth);
    source.Fill(0x07E0);  // pure green, the key
    TestImage destination(D3DFMT_A8R8G8B8, 4, c.width, c.height, c.depth);
    ASSERT_EQ(test::Blit(destination, source, c.filter, 0xFF00FF00), S_OK);
    for (unsigned z = 0; z < c.depth; ++z)
        for (unsigned y = 0; y < c.height; ++y)
            for (unsigned x = 0; x < c.width; ++x)
                ASSERT_EQ(destination.Texel(x, y, z), 0u) << x << "," << y << "," << z;

    ASSERT_EQ(test::Blit(destination, source, c.filter), S_OK);
    EXPECT_EQ(destination.Texel(0, 0, 0), 0xFF00FF00u);
    EXPECT_TRUE(destination.SlackUntouched());
}

// 0x80 in 8 bits is 15.56 in 5 bits: rounded it is always 16, dithered it is 15 or 16.
TEST_P(EveryPath, DitherFlagDithersTheEncoding)
{
    const PathCase& c = GetParam();
    TestImage source(D3DFMT_A8R8G8B8, 4, c.sourceWidth, c.sourceHeight, c.sourceDepth);
    source.Fill(0xFF808080);
    std::set<std::uint64_t> rounded, dithered;
    for (const DWORD dither : {0u, ZOLK_FILTER_DITHER}) {
        TestImage destination(D3DFMT_R5G6B5, 2, c.width, c.height, c.depth);
        ASSERT_EQ(test::Blit(destination, source, c.filter | dither), S_OK);
        for (unsigned z = 0; z < c.depth; ++z)
            for (unsigned y = 0; y < c.height; ++y)
                for (unsigned x = 0; x < c.width; ++x)
                    (dither ? dithered : rounded).insert(destination.Texel(x, y, z) >> 11);
    }
    // The none path pads with black where the destination is larger; here it is smaller.
    EXPECT_EQ(rounded, (std::set<std::uint64_t>{16}));
    EXPECT_EQ(dithered, (std::set<std::uint64_t>{15, 16}));
}

INSTANTIATE_TEST_SUITE_P(Paths, EveryPath, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zolk
