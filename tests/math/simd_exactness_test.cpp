// The SSE and SSE2 matrix product and 3-vector normalisation against scalar statements of their
// arithmetic, bit for bit: the routines are scheduled for speed, and no scheduling may change a result.
#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "zolk/math/dispatch.h"

namespace zolk::test {
namespace {

struct SimdSet {
    const char* name;
    const MathImplementationSet* set;
};

const SimdSet kSimdSets[] = {{"SSE", &SseSet}, {"SSE2", &Sse2Set}};

// Bit patterns, except that any NaN equals any NaN (the product of NaN inputs may carry either payload).
template <class Record>
std::vector<std::uint32_t> Bits(const Record& r)
{
    const float* f = reinterpret_cast<const float*>(&r);
    std::vector<std::uint32_t> bits;
    for (std::size_t i = 0; i < sizeof(Record) / sizeof(float); ++i)
        bits.push_back(std::isnan(f[i]) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(f[i]));
    return bits;
}

// Floats of three kinds: ordinary values near 1, values of any magnitude, and any bit pattern at all
// (infinities, NaNs, subnormals).
class RandomFloats {
public:
    explicit RandomFloats(unsigned seed) : m_rng(seed) { }

    float Next(int kind)
    {
        switch (kind) {
        case 0:
            return m_unit(m_rng);
        case 1:
            return m_unit(m_rng) * std::exp2(m_exponent(m_rng));
        default:
            return std::bit_cast<float>(m_bits(m_rng));
        }
    }

private:
    std::mt19937 m_rng;
    std::uniform_real_distribution<float> m_unit{-1.0f, 1.0f}, m_exponent{-90.0f, 90.0f};
    std::uniform_int_distribution<std::uint32_t> m_bits;
};

// outRC = ((a_R1 b_1C + a_R2 b_2C) + a_R3 b_3C) + a_R4 b_4C, each step rounded to a float.
ZolkMatrix ReferenceProduct(const ZolkMatrix& a, const ZolkMatrix& b)
{
    ZolkMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = a.m[r][0] * b.m[0][c];
            for (int k = 1; k < 4; ++k)
                sum = sum + a.m[r][k] * b.m[k][c];
            out.m[r][c] = sum;
        }
    return out;
}

// s = (x^2 + y^2) + z^2; zeros unless s >= 2^-46; else each component times the processor's estimate
// of 1/sqrt(s) refined once as (0.5 r)(3 - (s r) r).
ZolkVector3 ReferenceNormalize(const ZolkVector3& v)
{
    const float s = (v.x * v.x + v.y * v.y) + v.z * v.z;
    if (!(s >= 0x1p-46f))
        return {0.0f, 0.0f, 0.0f};
    const float r = _mm_cvtss_f32(_mm_rsqrt_ps(_mm_set1_ps(s)));
    const float refined = (0.5f * r) * (3.0f - (s * r) * r);
    return {v.x * refined, v.y * refined, v.z * refined};
}

TEST(SimdExactnessTest, MatrixProductMatchesTheScalarSumsForEveryPlacementOfTheOutput)
{
    RandomFloats random(71);
    for (int i = 0; i < 30000; ++i) {
        const int kind = i % 3;
        ZolkMatrix a, b;
        for (auto* m : {&a, &b})
            for (auto& row : m->m)
                for (float& x : row)
                    x = random.Next(kind);
        const auto expected = Bits(ReferenceProduct(a, b));
        const auto squared = Bits(ReferenceProduct(a, a));
        for (const SimdSet& s : kSimdSets) {
            ZolkMatrix out, first = a, second = b, both = a;
            ASSERT_EQ(s.set->MatrixMultiply(&out, &a, &b), &out);
            ASSERT_EQ(Bits(out), expected) << s.name << " separate output, input " << i;
            s.set->MatrixMultiply(&first, &first, &b);
            ASSERT_EQ(Bits(first), expected) << s.name << " output is the first input, input " << i;
            s.set->MatrixMultiply(&second, &a, &second);
            ASSERT_EQ(Bits(second), expected) << s.name << " output is the second input, input " << i;
            s.set->MatrixMultiply(&both, &both, &both);
            ASSERT_EQ(Bits(both), squared) << s.name << " output is both inputs, input " << i;
        }
    }
}

// Vectors of every kind, and vectors whose squared length lies on either side of the 2^-46 floor.
std::vector<ZolkVector3> NormaliseInputs()
{
    RandomFloats random(72);
    std::vector<ZolkVector3> inputs;
    for (int i = 0; i < 60000; ++i) {
        const int kind = i % 3;
        inputs.push_back({random.Next(kind), random.Next(kind), random.Next(kind)});
    }
    const float floorRoot = 0x1p-23f;  // its square is the floor exactly
    for (float x : {std::nextafter(floorRoot, 0.0f), floorRoot, std::nextafter(floorRoot, 1.0f)})
        for (float sign : {1.0f, -1.0f}) {
            inputs.push_back({sign * x, 0.0f, 0.0f});
            inputs.push_back({0.0f, sign * x, 0.0f});
            inputs.push_back({0.0f, 0.0f, sign * x});
        }
    for (int i = 0; i < 2000; ++i) {
        // Lengths from 2^-30 to 2^-16 put s around the floor from all directions.
        const ZolkVector3 d = {random.Next(0), random.Next(0), random.Next(0)};
        const float scale = std::exp2(-30.0f + 14.0f * (i / 2000.0f));
        inputs.push_back(d * scale);
    }
    const float inf = INFINITY, nan = NAN, big = 0x1p64f, subnormal = 0x1p-140f;
    // clang-format off
    const ZolkVector3 special[] = {{0, 0, 0},          {-0.0f, -0.0f, -0.0f}, {3, 0, 4},         {inf, 0, 0},
                                   {1, -inf, 1},       {nan, 1, 1},           {1, 1, nan},       {big, big, big},
                                   {big, 1, 0},        {subnormal, 0, 0},     {1, subnormal, 0}, {0.6f, 0, 0.8f}};
    // clang-format on
    inputs.insert(inputs.end(), std::begin(special), std::end(special));
    return inputs;
}

TEST(SimdExactnessTest, Vec3NormaliseMatchesTheScalarRefinementAlsoInPlace)
{
    for (const ZolkVector3& v : NormaliseInputs()) {
        const auto expected = Bits(ReferenceNormalize(v));
        for (const SimdSet& s : kSimdSets) {
            ZolkVector3 out, inPlace = v;
            ASSERT_EQ(s.set->Vec3Normalize(&out, &v), &out);
            ASSERT_EQ(Bits(out), expected) << s.name << " " << v.x << " " << v.y << " " << v.z;
            ASSERT_EQ(s.set->Vec3Normalize(&inPlace, &inPlace), &inPlace);
            ASSERT_EQ(Bits(inPlace), expected) << s.name << " in place " << v.x << " " << v.y << " " << v.z;
        }
    }
}

// The floor itself: a squared length of exactly 2^-46 is normalised, the next float below is not.
TEST(SimdExactnessTest, Vec3NormaliseFloorIsInclusive)
{
    const ZolkVector3 onFloor = {0x1p-23f, 0.0f, 0.0f};
    const ZolkVector3 below = {std::nextafter(0x1p-23f, 0.0f), 0.0f, 0.0f};
    for (const SimdSet& s : kSimdSets) {
        ZolkVector3 out;
        EXPECT_NEAR(s.set->Vec3Normalize(&out, &onFloor)->x, 1.0f, 1e-6f) << s.name;
        s.set->Vec3Normalize(&out, &below);
        EXPECT_EQ(Bits(out), Bits(ZolkVector3{0.0f, 0.0f, 0.0f})) << s.name;
    }
}

}  // namespace
}  // namespace zolk::test
