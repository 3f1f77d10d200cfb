// The row that widens R, G, B samples into X8R8G8B8 texels gives the same bytes on every processor
// tier, at every length around its vector step, and touches nothing past the texels it writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/win32/processor.h"
#include "zolk/core/cpu.h"
#include "zolk/image/rgb_rows.h"

namespace zolk {
namespace {

constexpr DWORD kBaseEdx = (1u << 23) | (1u << 25) | (1u << 26);  // MMX, SSE, SSE2
constexpr DWORD kSsse3 = 1u << 9;

class RgbRowTest : public ::testing::TestWithParam<DWORD> {
protected:
    void SetUp() override
    {
        const CpuidLeaf leaves[] = {{0, 7, 0, 0, 0}, {1, 0, 0, GetParam(), kBaseEdx}, {7, 0, 0, 0, 0}};
        ASSERT_TRUE(ZolkPlatformSubstituteProcessor(leaves, std::size(leaves)));
        ForgetRowSimdTierForTesting();
    }
    void TearDown() override
    {
        ZolkPlatformRestoreProcessor();
        ForgetRowSimdTierForTesting();
    }
};

TEST_P(RgbRowTest, WidensEveryLengthExactly)
{
    EXPECT_EQ(UsableRowSimdTier(), GetParam() ? RowSimdTier::Ssse3 : RowSimdTier::Sse2);
    constexpr BYTE kGuard = 0xA5;
    for (std::size_t count = 0; count <= 40; ++count) {
        SCOPED_TRACE(count);
        // The samples end exactly at the end of their block, so a read past them would show under
        // the address sanitizer.
        std::vector<BYTE> rgb(count * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = BYTE(i * 37 + 11);
        std::vector<BYTE> texels(count * 4 + 4, kGuard);
        ExpandRgbRow(rgb.data(), texels.data(), count);
        for (std::size_t x = 0; x < count; ++x) {
            const std::uint32_t expected =
                0xFF000000u | std::uint32_t(rgb[x * 3]) << 16 | std::uint32_t(rgb[x * 3 + 1]) << 8 | rgb[x * 3 + 2];
            const std::uint32_t got = std::uint32_t(texels[x * 4]) | std::uint32_t(texels[x * 4 + 1]) << 8 |
                std::uint32_t(texels[x * 4 + 2]) << 16 | std::uint32_t(texels[x * 4 + 3]) << 24;
            ASSERT_EQ(got, expected) << "texel " << x;
        }
        for (std::size_t i = count * 4; i < texels.size(); ++i)
            ASSERT_EQ(texels[i], kGuard) << "byte " << i << " past the row";
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, RgbRowTest, ::testing::Values(DWORD(0), kSsse3),
                         [](const ::testing::TestParamInfo<DWORD>& info) { return info.param ? "Ssse3" : "Sse2"; });

}  // namespace
}  // namespace zolk
