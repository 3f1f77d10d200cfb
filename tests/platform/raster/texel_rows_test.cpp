// The one-pass texel rows, in every instruction set the processor has, against the blend written
// out per channel: round(s * a / 255 + d * (255 - a) / 255) as one rounded quotient.
#include "platform/d3d8/raster/texel_rows.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace zolk::platform::raster::testing {
namespace {

DWORD ExpectedBlend(DWORD s, DWORD d)
{
    const DWORD a = s >> 24;
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const DWORD x = ((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a);
        out |= ((2 * x + 255) / 510) << shift;  // x / 255 rounded half up
    }
    return out;
}

std::vector<SimdLevel> LevelsHere()
{
    std::vector<SimdLevel> levels{SimdLevel::Plain, SimdLevel::Sse2};
    if (BestSimdLevel() == SimdLevel::Avx2)
        levels.push_back(SimdLevel::Avx2);
    return levels;
}

struct RowCase {
    TexelRowOp op;
    DWORD texelAlpha, targetAlpha;
};

TEST(TexelRowsTest, EveryLevelShadesEveryLengthBothWaysAsWrittenOut)
{
    std::mt19937 random(5);
    constexpr int kLongest = 70;  // past several whole vector steps, with every remainder
    std::vector<DWORD> texels(kLongest), background(kLongest);
    for (DWORD& t : texels)
        t = random();
    for (DWORD& d : background)
        d = random();
    // Alpha 0 and 255 keep the destination and take the source exactly.
    texels[3] &= 0x00FFFFFF;
    texels[4] |= 0xFF000000;
    const RowCase cases[] = {
        {TexelRowOp::BlendSourceAlpha, 0, 0},
        {TexelRowOp::BlendSourceAlpha, 0, 0xFF000000},
        {TexelRowOp::BlendSourceAlpha, 0xFF000000, 0xFF000000},
        {TexelRowOp::Replace, 0, 0},
        {TexelRowOp::Replace, 0xFF000000, 0},
    };
    for (SimdLevel level : LevelsHere()) {
        for (const RowCase& c : cases) {
            const TexelRowFunction shade = FindTexelRowFunction(c.op, level);
            ASSERT_NE(shade, nullptr);
            for (int step : {1, -1}) {
                for (int count = 0; count <= kLongest; ++count) {
                    // A guard pixel after the run must stay as it is.
                    std::vector<DWORD> target(background.begin(), background.begin() + count);
                    target.push_back(0x5A5A5A5A);
                    const DWORD* first = step > 0 ? texels.data() : texels.data() + count - 1;
                    if (count == 0)
                        first = texels.data();
                    shade(first, step, target.data(), count, c.texelAlpha, c.targetAlpha);
                    for (int i = 0; i < count; ++i) {
                        const DWORD s = first[i * step] | c.texelAlpha;
                        const DWORD expected =
                            c.op == TexelRowOp::Replace ? s : ExpectedBlend(s, background[size_t(i)] | c.targetAlpha);
                        ASSERT_EQ(target[size_t(i)], expected)
                            << "level " << int(level) << " op " << int(c.op) << " step " << step << " count " << count
                            << " pixel " << i;
                    }
                    ASSERT_EQ(target[size_t(count)], 0x5A5A5A5Au);
                }
            }
        }
    }
}

// Every alpha with every source and destination value of a channel: red and blue carry the pair,
// green and alpha their complements.
TEST(TexelRowsTest, BlendIsExactForEveryAlphaSourceAndDestination)
{
    std::vector<DWORD> texels(256 * 256), target(texels.size()), expected(texels.size());
    for (SimdLevel level : LevelsHere()) {
        const TexelRowFunction blend = FindTexelRowFunction(TexelRowOp::BlendSourceAlpha, level);
        for (DWORD a = 0; a < 256; ++a) {
            for (DWORD s = 0; s < 256; ++s)
                for (DWORD d = 0; d < 256; ++d) {
                    const size_t i = s * 256 + d;
                    texels[i] = (a << 24) | (s << 16) | ((255 - s) << 8) | d;
                    target[i] = ((255 - d) << 24) | (d << 16) | ((255 - d) << 8) | s;
                    expected[i] = ExpectedBlend(texels[i], target[i]);
                }
            blend(texels.data(), 1, target.data(), int(target.size()), 0, 0);
            ASSERT_EQ(target, expected) << "level " << int(level) << " alpha " << a;
        }
    }
}

}  // namespace
}  // namespace zolk::platform::raster::testing
