// The once-rounded sine and arc tangent against the C library's double functions rounded to float,
// which the plain routines use: the bits must agree for every argument. The default tests sweep the
// kernels' ranges with a stride and add edge and random arguments; the disabled ones sweep every float
// of the ranges (run them with --gtest_also_run_disabled_tests; about a minute each).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "zolk/math/once_rounded_trig.h"
#include "zolk/math/scalar.h"

namespace zolk::test {
namespace {

using math::Bits;
using math::FromBits;

std::uint32_t LibrarySinBits(float a) { return Bits(static_cast<float>(std::sin(static_cast<double>(a)))); }

std::uint32_t LibraryAtan2Bits(float y, float x)
{
    return Bits(static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))));
}

// Both sines of the pair are checked, the argument in each place.
::testing::AssertionResult SinAgrees(float a, float other)
{
    const math::SinPair r = math::SinRoundedOnce(a, other), swapped = math::SinRoundedOnce(other, a);
    if (Bits(r.first) == LibrarySinBits(a) && Bits(swapped.second) == LibrarySinBits(a) &&
        Bits(r.second) == LibrarySinBits(other))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sin(" << a << ") bits " << std::hex << Bits(r.first) << " / "
                                         << Bits(swapped.second) << ", library " << LibrarySinBits(a);
}

// Every float with bits from first to last (same sign), stepping by stride; returns the mismatches.
std::uint64_t SinMismatches(std::uint32_t first, std::uint32_t last, std::uint32_t stride)
{
    std::uint64_t mismatches = 0;
    for (std::uint64_t b = first; b <= last; b += stride) {
        const float a = FromBits(static_cast<std::uint32_t>(b));
        const math::SinPair r = math::SinRoundedOnce(a, -a);
        mismatches += Bits(r.first) != LibrarySinBits(a);
        mismatches += Bits(r.second) != LibrarySinBits(-a);
    }
    return mismatches;
}

// The arc tangent as slerp takes it: c = |q1.q2| with 1 - c > 2^-23, and sn = sqrt(1 - c^2) in floats.
std::uint64_t SlerpAngleMismatches(std::uint32_t stride)
{
    std::uint64_t mismatches = 0;
    for (std::uint64_t b = 0; b <= Bits(1.0f); b += stride) {
        const float c = FromBits(static_cast<std::uint32_t>(b));
        if (!(1.0f - c > math::kEpsilon))
            continue;
        const float sn = std::sqrt(1.0f - c * c);
        mismatches += Bits(math::Atan2RoundedOnce(sn, c)) != LibraryAtan2Bits(sn, c);
    }
    return mismatches;
}

const std::uint32_t kSinLimitBits = Bits(static_cast<float>(math::kSinSeriesLimit));

TEST(OnceRoundedTrigTest, AtanTableHoldsTheNearestDoubles)
{
    for (int k = 0; k < math::kAtanTableSize; ++k) {
        const double exact = std::atan(k / 16.0);
        EXPECT_LE(std::fabs(math::kAtanOfSixteenths[k] - exact), std::fabs(exact) * 0x1p-52) << k;
    }
}

TEST(OnceRoundedTrigTest, SinOfEdgeArgumentsGivesTheLibraryBits)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float kEdges[] = {0.0f,
                            -0.0f,
                            FromBits(1),                     // smallest subnormal
                            FromBits(0x007FFFFF),            // largest subnormal
                            1.1754944e-38f,                  // smallest normal
                            1e-20f,
                            0x1p-12f,
                            0.5f,
                            1.0f,
                            1.5707963f,                      // pi/2 rounded to float
                            1.5707964f,
                            static_cast<float>(math::kSinSeriesLimit),
                            FromBits(kSinLimitBits - 1),
                            FromBits(kSinLimitBits + 1),     // just beyond the series: the library
                            2.0f,
                            3.1415927f,
                            100.0f,
                            1e30f,
                            3.4028235e38f,
                            inf,
                            -inf,
                            std::numeric_limits<float>::quiet_NaN(),
                            FromBits(0xFFC12345u)};          // a NaN with a payload and the sign set
    for (float a : kEdges)
        for (float b : kEdges)
            EXPECT_TRUE(SinAgrees(a, b));
}

TEST(OnceRoundedTrigTest, SinOfRandomArgumentsGivesTheLibraryBits)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> inRange(-1.6f, 1.6f), wide(-10.0f, 10.0f);
    std::uniform_int_distribution<std::uint32_t> anyBits;
    for (int i = 0; i < 200000; ++i) {
        ASSERT_TRUE(SinAgrees(inRange(rng), inRange(rng)));
        ASSERT_TRUE(SinAgrees(wide(rng), FromBits(anyBits(rng))));
    }
}

TEST(OnceRoundedTrigTest, SinSweepOfTheSeriesRangeGivesTheLibraryBits)
{
    // About nine million arguments of each sign, every exponent from the subnormals up to the limit.
    EXPECT_EQ(SinMismatches(0, kSinLimitBits, 113), 0u);
}

TEST(OnceRoundedTrigTest, SlerpAngleSweepGivesTheLibraryBits)
{
    EXPECT_EQ(SlerpAngleMismatches(101), 0u);
}

TEST(OnceRoundedTrigTest, Atan2OfEdgeAndRandomArgumentsGivesTheLibraryBits)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float kEdges[] = {0.0f,  -0.0f, FromBits(1), 1.1754944e-38f, 1e-20f, 0.25f, 0.5f, 0.999f,
                            1.0f,  1.001f, 3.0f,       1e20f,          3.4028235e38f, inf, -inf,
                            -1.0f, nan};
    for (float y : kEdges)
        for (float x : kEdges)
            EXPECT_EQ(Bits(math::Atan2RoundedOnce(y, x)), LibraryAtan2Bits(y, x)) << y << ", " << x;

    std::mt19937 rng(32);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<std::uint32_t> positiveBits(0, 0x7F7FFFFFu);
    for (int i = 0; i < 300000; ++i) {
        const float y = unit(rng), x = unit(rng);
        ASSERT_EQ(Bits(math::Atan2RoundedOnce(y, x)), LibraryAtan2Bits(y, x)) << y << ", " << x;
        const float by = FromBits(positiveBits(rng)), bx = FromBits(positiveBits(rng));
        ASSERT_EQ(Bits(math::Atan2RoundedOnce(by, bx)), LibraryAtan2Bits(by, bx)) << by << ", " << bx;
    }
}

TEST(OnceRoundedTrigTest, DISABLED_SinOfEveryFloatInTheSeriesRangeGivesTheLibraryBits)
{
    EXPECT_EQ(SinMismatches(0, kSinLimitBits + 4096, 1), 0u);
}

TEST(OnceRoundedTrigTest, DISABLED_SlerpAngleOfEveryFloatGivesTheLibraryBits)
{
    EXPECT_EQ(SlerpAngleMismatches(1), 0u);
}

}  // namespace
}  // namespace zolk::test
