// The once-rounded sine and slerp angle against the C library's double functions rounded to float, which
// define the plain slerp: the bits must agree for every argument. The default tests sweep the kernels'
// ranges with a stride and add edge and random arguments; the disabled ones sweep every float of the
// ranges (run them with --gtest_also_run_disabled_tests; under a minute each).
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

// The slerp angle of c in [0, 1 - 2^-23], with its arguments formed as slerp forms them.
float SlerpAngle(float c)
{
    const float cc = c * c, x = 1.0f - cc, sn = std::sqrt(x);
    return _mm_cvtss_f32(math::SlerpAngleRoundedOnce(_mm_set_ss(c), _mm_set_ss(cc), _mm_set_ss(x), _mm_set_ss(sn)));
}

std::uint32_t LibrarySlerpAngleBits(float c) { return LibraryAtan2Bits(std::sqrt(1.0f - c * c), c); }

// Every c from 0 to just below 1 with a stride; returns the mismatches.
std::uint64_t SlerpAngleMismatches(std::uint32_t stride)
{
    std::uint64_t mismatches = 0;
    for (std::uint64_t b = 0; b <= Bits(1.0f); b += stride) {
        const float c = FromBits(static_cast<std::uint32_t>(b));
        if (!(1.0f - c > math::kEpsilon))
            continue;
        mismatches += Bits(SlerpAngle(c)) != LibrarySlerpAngleBits(c);
    }
    return mismatches;
}

const float kSinLimit = static_cast<float>(math::kOnceRoundedSinLanes.seriesLimit[0]);
const std::uint32_t kSinLimitBits = Bits(kSinLimit);

// Each row's tangent point is a multiple of 1/256 near tan(asin(n)) for the n the row serves: u stays within
// the kernel's bound at both ends of every row. Its arc tangent is the library's within a unit in the last
// place (the table holds the nearest doubles).
TEST(OnceRoundedTrigTest, SlerpAngleTableServesItsRows)
{
    for (int row = 0; row < math::kSlerpAngleRows; ++row) {
        const double p = math::kSlerpAnglePoints[row];
        EXPECT_EQ(p * 256, std::round(p * 256)) << row;
        const double atanP = std::atan(p);
        EXPECT_LE(std::fabs(math::kSlerpAngleAtanOfPoints[row] - atanP), atanP * 0x1p-52) << row;
        const std::uint32_t first = static_cast<std::uint32_t>((math::kSlerpAngleFirstExponent << 4) + row) << 19;
        for (const std::uint32_t squareBits : {first, first + (1u << 19) - 1}) {
            const double n = std::sqrt(static_cast<double>(FromBits(squareBits)));
            if (n > 0.7072)
                continue;
            const double d = std::sqrt(1.0 - n * n), u = (n - p * d) / (d + p * n);
            EXPECT_LE(std::fabs(u), 0.00972) << row << " n " << n;
            EXPECT_EQ(math::SlerpAngleRow(_mm_set_ss(FromBits(squareBits))), row);
        }
    }
    // Squares below the table's first exponent use its first row.
    EXPECT_EQ(math::SlerpAngleRow(_mm_set_ss(0.0f)), 0);
    EXPECT_EQ(math::SlerpAngleRow(_mm_set_ss(1e-30f)), 0);
}

TEST(OnceRoundedTrigTest, SinOfEdgeArgumentsGivesTheLibraryBits)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float kEdges[] = {0.0f,
                            -0.0f,
                            FromBits(1),  // smallest subnormal
                            FromBits(0x007FFFFF),  // largest subnormal
                            1.1754944e-38f,  // smallest normal
                            1e-20f,
                            0x1p-12f,
                            0.5f,
                            1.0f,
                            1.5707963f,  // pi/2 rounded to float
                            1.5707964f,
                            kSinLimit,
                            FromBits(kSinLimitBits - 1),
                            FromBits(kSinLimitBits + 1),  // just beyond the series: the library
                            2.0f,
                            3.1415927f,
                            100.0f,
                            1e30f,
                            3.4028235e38f,
                            inf,
                            -inf,
                            std::numeric_limits<float>::quiet_NaN(),
                            FromBits(0xFFC12345u)};  // a NaN with a payload and the sign set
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

TEST(OnceRoundedTrigTest, SlerpAngleSweepGivesTheLibraryBits) { EXPECT_EQ(SlerpAngleMismatches(101), 0u); }

TEST(OnceRoundedTrigTest, SlerpAngleOfEdgeAndRandomCosinesGivesTheLibraryBits)
{
    // clang-format off
    const float kEdges[] = {0.0f,        FromBits(1),           1.1754944e-38f, 1e-20f,
                            0x1p-8f,     0.25f,                 0.5f,           0.70710671f,
                            0.70710677f, 0.70710683f,           0.9f,           0.999f,
                            // clang-format on
                            1.0f - 0x1p-22f, FromBits(Bits(1.0f) - 3)};  // the largest cosine with an angle
    for (float c : kEdges)
        EXPECT_EQ(Bits(SlerpAngle(c)), LibrarySlerpAngleBits(c)) << c;

    std::mt19937 rng(32);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 300000; ++i) {
        const float c = unit(rng);
        if (1.0f - c > math::kEpsilon) {
            ASSERT_EQ(Bits(SlerpAngle(c)), LibrarySlerpAngleBits(c)) << c;
        }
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
