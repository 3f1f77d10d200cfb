// Every processor-specific set against the plain one: the same formulas, differing only by the
// rounding of another evaluation order and by the precision each set states for itself.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "math_test_support.h"
#include "slot_calls.h"
#include "zolk/math/inv_sqrt_table.h"
#include "zolk/math/scalar.h"
#include "zolk/math/simd_sincos.h"

namespace zolk::test {
namespace {

struct SetCase {
    const char* name;
    const MathImplementationSet* set;
};

const SetCase kSets[] = {
    {"x87", &X87Set}, {"SSE", &SseSet}, {"SSE2", &Sse2Set}, {"3DNow!", &ThreeDNowSet}, {"Athlon", &AthlonSet}};

class PrecisionTest : public MathStateTest {
protected:
    void SetUp() override
    {
        MathStateTest::SetUp();
        // Functions that call other entry points reach the plain ones, so only the slot under test differs.
        SetDword("DisablePSGP", 1);
        InitMathDispatch(true);
    }
};

TEST_F(PrecisionTest, EverySetMatchesThePlainResultsOnRandomInputs)
{
    std::mt19937 rng(1234);
    std::vector<SlotInputs> inputs;
    for (int i = 0; i < 300; ++i)
        inputs.push_back(RandomInputs(rng));
    for (const SetCase& s : kSets) {
        for (const SlotCase& c : AllSlotCases()) {
            if (!c.inSet(*s.set))
                continue;
            const MathImplementationSet only = Overlay({s.set});
            float worst = 0.0f;
            for (const SlotInputs& in : inputs) {
                const std::vector<float> expected = c.call(&PlainMathTable, in);
                MathImplementationSet set = Overlay({&PlainMathTable, &only});
                worst = std::max(worst, RelativeDifference(c.call(&set, in), expected));
            }
            EXPECT_LE(worst, 2e-5f) << s.name << " " << c.name;
        }
    }
}

// Relative error of each component against the exact normalisation.
template <class Record>
double NormalisationError(const Record& in, const Record& out)
{
    const auto c = math::Components(in), o = math::Components(out);
    double s = 0;
    for (float x : c)
        s += double(x) * x;
    const double inv = 1.0 / std::sqrt(s);
    double worst = 0;
    for (std::size_t i = 0; i < c.size(); ++i)
        worst = std::max(worst, std::fabs(o[i] - c[i] * inv));
    return worst;  // the result has unit length, so absolute and relative error agree
}

struct NormaliseCase {
    const char* name;
    ZolkVector3* (*normalize)(ZolkVector3*, const ZolkVector3*);
    double bound;
};

TEST_F(PrecisionTest, Vec3NormaliseKeepsEachSetsPromise)
{
    const NormaliseCase cases[] = {
        // clang-format off
        {"plain", PlainMathTable.Vec3Normalize, 1.2e-7},    {"x87 table", X87Set.Vec3Normalize, 1.5e-6 + 2.4e-7},
        {"SSE", SseSet.Vec3Normalize, 5e-7},                {"SSE2", Sse2Set.Vec3Normalize, 5e-7},
        // clang-format on
        {"3DNow!", ThreeDNowSet.Vec3Normalize, 3e-7},
    };
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f), exponent(-15.0f, 15.0f);
    for (const NormaliseCase& c : cases) {
        double worst = 0;
        for (int i = 0; i < 20000; ++i) {
            const float scale = std::exp2(exponent(rng));
            const ZolkVector3 v = {component(rng) * scale, component(rng) * scale, component(rng) * scale};
            if (std::fabs(ZolkVec3LengthSq(&v) - 1.0f) < 2e-5f)
                continue;  // the unit-length shortcuts return the input
            ZolkVector3 out;
            c.normalize(&out, &v);
            worst = std::max(worst, NormalisationError(v, out));
        }
        EXPECT_LE(worst, c.bound) << c.name;
    }
}

TEST_F(PrecisionTest, NormaliseThresholdsOfEachSet)
{
    const ZolkVector3 nearUnit = {1.000004f, 0.0f, 0.0f};  // s - 1 about 8e-6
    const ZolkVector3 tiny = {1e-20f, 0.0f, 0.0f};  // s = 1e-40, subnormal
    const ZolkVector3 small = {3e-7f, 0.0f, 0.0f};  // s = 9e-14, above 2^-46
    const ZolkVector3 belowSse = {1e-7f, 0.0f, 0.0f};  // s = 1e-14, below 2^-46
    const ZolkVector3 zero = {0.0f, 0.0f, 0.0f};
    ZolkVector3 out;

    // x87: only an exact zero gives zeros; within 1e-5 of unit length the input comes back.
    EXPECT_EQ(Floats(*X87Set.Vec3Normalize(&out, &nearUnit)), Floats(nearUnit));
    EXPECT_EQ(X87Set.Vec3Normalize(&out, &tiny)->x, 1.0f);
    EXPECT_EQ(Floats(*X87Set.Vec3Normalize(&out, &zero)), Floats(zero));
    // Plain: zeros at or below the smallest normal float; normalises outside 2^-23 of unit length.
    EXPECT_NEAR(PlainMathTable.Vec3Normalize(&out, &nearUnit)->x, 1.0f, 1e-7f);
    EXPECT_NE(out.x, nearUnit.x);
    EXPECT_EQ(Floats(*PlainMathTable.Vec3Normalize(&out, &tiny)), Floats(zero));
    // SSE and SSE2: zeros below 2^-46.
    for (const MathImplementationSet* s : {&SseSet, &Sse2Set}) {
        EXPECT_EQ(Floats(*s->Vec3Normalize(&out, &belowSse)), Floats(zero));
        EXPECT_NEAR(s->Vec3Normalize(&out, &small)->x, 1.0f, 1e-6f);
        EXPECT_EQ(Floats(*s->Vec3Normalize(&out, &zero)), Floats(zero));
    }
    // 3DNow!: zeros at or below the smallest normal float, even far below SSE's limit it normalises.
    EXPECT_EQ(Floats(*ThreeDNowSet.Vec3Normalize(&out, &tiny)), Floats(zero));
    EXPECT_NEAR(ThreeDNowSet.Vec3Normalize(&out, &belowSse)->x, 1.0f, 1e-6f);
}

// The SSE transforms sum in the plain order and multiply by 1/w as the plain routine does, so their
// coordinate transform gives the plain bits, with and without the division.
TEST_F(PrecisionTest, SseCoordinateTransformGivesThePlainBits)
{
    std::mt19937 rng(8);
    for (int i = 0; i < 2000; ++i) {
        SlotInputs in = RandomInputs(rng);
        if (i % 2)
            in.m1.m[3][3] = 0.5f + in.a4.w;  // w' away from 1: the division happens
        ZolkVector3 expected;
        PlainMathTable.Vec3TransformCoord(&expected, &in.a3, &in.m1);
        for (const MathImplementationSet* s : {&SseSet, &Sse2Set}) {
            ZolkVector3 out;
            s->Vec3TransformCoord(&out, &in.a3, &in.m1);
            ASSERT_EQ(Floats(out), Floats(expected)) << i;
        }
    }
}

// A NaN's payload and sign depend on which operand the compiler puts first in an operation, so any NaN
// stands for every NaN when results are compared bit for bit.
template <class Record>
std::vector<std::uint32_t> BitsUpToNaN(const Record& r)
{
    std::vector<std::uint32_t> bits;
    for (float f : Floats(r))
        bits.push_back(std::isnan(f) ? 0x7FC00000u : math::Bits(f));
    return bits;
}

// The slerp as written down, with the C library's double-precision sine and arc tangent rounded once.
ZolkQuaternion LibrarySlerp(const ZolkQuaternion& q1, const ZolkQuaternion& q2, float t)
{
    const float d = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    const float sign = d < 0.0f ? -1.0f : 1.0f;
    const float c = sign * d;
    float k0 = 1.0f - t, k1 = t;
    if (1.0f - c > 1.1920929e-7f) {
        const float sn = std::sqrt(1.0f - c * c);
        const float theta = static_cast<float>(std::atan2(static_cast<double>(sn), static_cast<double>(c)));
        const float r = 1.0f / sn;
        k0 = static_cast<float>(std::sin(static_cast<double>((1.0f - t) * theta))) * r;
        k1 = static_cast<float>(std::sin(static_cast<double>(t * theta))) * r;
    }
    k1 = k1 * sign;
    return {k0 * q1.x + k1 * q2.x, k0 * q1.y + k1 * q2.y, k0 * q1.z + k1 * q2.z, k0 * q1.w + k1 * q2.w};
}

// The slerp evaluates its sine and arc tangent with the once-rounded kernels: the library's bits on
// every input, the linear branch, the library fallbacks (extrapolating t, non-finite values) included.
TEST_F(PrecisionTest, SlerpGivesTheLibraryBits)
{
    std::mt19937 rng(35);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), wide(-4.0f, 4.0f);
    std::uniform_int_distribution<std::uint32_t> anyBits;
    const float inf = INFINITY, nan = NAN;
    const float kTs[] = {0.0f, -0.0f, 1.0f, 0.5f, 0.3f, 1e-30f, 2.0f, -1.5f, 40.0f, inf, -inf, nan};
    const auto check = [](const ZolkQuaternion& a, const ZolkQuaternion& b, float t) {
        const ZolkQuaternion expected = LibrarySlerp(a, b, t);
        ZolkQuaternion actual;
        PlainMathTable.QuaternionSlerp(&actual, &a, &b, t);
        ASSERT_EQ(BitsUpToNaN(actual), BitsUpToNaN(expected))
            << "t " << t << " a " << a.x << " " << a.y << " " << a.z << " " << a.w << " b " << b.x << " " << b.y << " "
            << b.z << " " << b.w;
    };
    for (int i = 0; i < 100000; ++i) {
        SlotInputs in = RandomInputs(rng);
        const ZolkQuaternion opposite = -in.q2;
        check(in.q1, in.q2, in.s);
        check(in.q1, opposite, in.s);
        check(in.q1, in.q2, wide(rng));
        check(in.q1, in.q1, in.s);  // parallel: linear branch
        ZolkQuaternion near = in.q1;
        near.x += unit(rng) * 1e-3f;
        check(in.q1, near, in.s);
        const ZolkQuaternion loose = {unit(rng), unit(rng), unit(rng), unit(rng)};  // not unit length
        check(in.q1, loose, in.s);
        const ZolkQuaternion bits = {math::FromBits(anyBits(rng)), math::FromBits(anyBits(rng)),
                                     math::FromBits(anyBits(rng)), math::FromBits(anyBits(rng))};
        check(bits, in.q2, math::FromBits(anyBits(rng)));
        check(in.q1, in.q2, kTs[i % std::size(kTs)]);
    }
    const ZolkQuaternion zero = {0, 0, 0, 0}, identity = {0, 0, 0, 1}, huge = {3e38f, 0, 0, 3e38f};
    for (float t : kTs) {
        check(zero, identity, t);
        check(identity, {0, 0, 1, 0}, t);  // a right angle apart: c = 0
        check(huge, identity, t);
    }
}

// Each 3DNow! routine reads all of its inputs before it writes: an output that is also its first input
// of the same record type gives the separate output's bits.
TEST_F(PrecisionTest, ThreeDNowRoutinesAllowTheOutputToBeAnInput)
{
    std::mt19937 rng(31);
    const SlotInputs in = RandomInputs(rng);
    const MathImplementationSet& s = ThreeDNowSet;
    const auto check = [](const char* name, auto separate, auto aliased) {
        EXPECT_EQ(Floats(separate), Floats(aliased)) << name;
    };
    {
        ZolkVector4 o, a = in.a4;
        s.Vec4Cross(&o, &in.a4, &in.b4, &in.c4);
        s.Vec4Cross(&a, &a, &in.b4, &in.c4);
        check("Vec4Cross", o, a);
    }
    {
        ZolkVector3 o, a = in.a3;
        s.Vec3Hermite(&o, &in.a3, &in.b3, &in.c3, &in.d3, 0.3f);
        s.Vec3Hermite(&a, &a, &in.b3, &in.c3, &in.d3, 0.3f);
        check("Vec3Hermite", o, a);
    }
    {
        ZolkVector4 o, a = in.a4;
        s.Vec4CatmullRom(&o, &in.a4, &in.b4, &in.c4, &in.d4, 0.6f);
        s.Vec4CatmullRom(&a, &a, &in.b4, &in.c4, &in.d4, 0.6f);
        check("Vec4CatmullRom", o, a);
    }
    {
        ZolkVector2 o, a = in.a2;
        s.Vec2BaryCentric(&o, &in.a2, &in.b2, &in.c2, 0.25f, 0.5f);
        s.Vec2BaryCentric(&a, &a, &in.b2, &in.c2, 0.25f, 0.5f);
        check("Vec2BaryCentric", o, a);
    }
    {
        ZolkQuaternion o, a = in.q1, b = in.q2;
        s.QuaternionMultiply(&o, &in.q1, &in.q2);
        s.QuaternionMultiply(&a, &a, &in.q2);
        check("QuaternionMultiply", o, a);
        s.QuaternionMultiply(&b, &in.q1, &b);
        check("QuaternionMultiply second", o, b);
        s.QuaternionSlerp(&o, &in.q1, &in.q2, 0.4f);
        a = in.q1;
        s.QuaternionSlerp(&a, &a, &in.q2, 0.4f);
        check("QuaternionSlerp", o, a);
        s.QuaternionLn(&o, &in.q1);
        a = in.q1;
        s.QuaternionLn(&a, &a);
        check("QuaternionLn", o, a);
        s.QuaternionExp(&o, &in.q1);
        a = in.q1;
        s.QuaternionExp(&a, &a);
        check("QuaternionExp", o, a);
    }
    {
        ZolkPlane o, a = in.plane;
        s.PlaneTransform(&o, &in.plane, &in.m1);
        s.PlaneTransform(&a, &a, &in.m1);
        check("PlaneTransform", o, a);
    }
}

TEST_F(PrecisionTest, InverseSingularRulesOfEachSet)
{
    const ZolkMatrix zeroRow = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3};
    const ZolkMatrix untouched = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    for (const SetCase& s : kSets) {
        if (s.set->MatrixInverse == nullptr)
            continue;
        SCOPED_TRACE(s.name);
        ZolkMatrix out = untouched;
        float det = 42.0f;
        EXPECT_EQ(s.set->MatrixInverse(&out, &det, &zeroRow), nullptr);
        EXPECT_EQ(Floats(out), Floats(untouched));
        // SSE and SSE2 store the determinant only after the singular test has passed.
        const bool storesFirst = s.set != &SseSet && s.set != &Sse2Set;
        EXPECT_EQ(det, storesFirst ? 0.0f : 42.0f);
    }
    ZolkMatrix out = untouched;
    float det = 42.0f;
    EXPECT_EQ(PlainMathTable.MatrixInverse(&out, &det, &zeroRow), nullptr);
    EXPECT_EQ(det, 0.0f);
}

TEST_F(PrecisionTest, SubnormalDeterminantIsSingularInEverySet)
{
    const ZolkMatrix tiny = {1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f};  // det 1e-40
    for (const MathImplementationSet* s : {&PlainMathTable, &SseSet, &Sse2Set, &ThreeDNowSet, &AthlonSet}) {
        ZolkMatrix out;
        EXPECT_EQ(s->MatrixInverse(&out, nullptr, &tiny), nullptr);
    }
}

// The x87 products and transforms sum in extended precision and round once: 1e8 + 1 - 1e8 keeps its 1,
// which a float sum loses. Output aliasing an input is allowed as well.
TEST_F(PrecisionTest, X87SetRoundsEachSumOnce)
{
    const ZolkMatrix a = {1e8f, 1, -1e8f, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const ZolkMatrix ones = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1};
    ZolkMatrix wide, narrow;
    X87Set.MatrixMultiply(&wide, &a, &ones);
    PlainMathTable.MatrixMultiply(&narrow, &a, &ones);
    EXPECT_EQ(wide.m[0][0], 1.0f);
    EXPECT_EQ(narrow.m[0][0], 0.0f);
    ZolkMatrix transposed, aliased = a;
    X87Set.MatrixMultiplyTranspose(&transposed, &a, &ones);
    X87Set.MatrixMultiply(&aliased, &aliased, &ones);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(transposed.m[j][i], wide.m[i][j]) << i << j;
            EXPECT_EQ(aliased.m[i][j], wide.m[i][j]) << i << j;
        }
    const ZolkVector4 v = {1e8f, 1, -1e8f, 0};
    ZolkVector4 out;
    X87Set.Vec4Transform(&out, &v, &ones);
    EXPECT_EQ(out.x, 1.0f);
}

// --- The x87 table ------------------------------------------------------------------------------------

TEST(InvSqrtTableTest, GivenRowsAreExact)
{
    struct Row {
        int index;
        float slope, intercept;
    };
    const Row rows[] = {{0, -1.41009521484375f, 2.1192612648010254f},
                        {255, -0.500732421875f, 1.500732421875f},
                        {256, -0.49853515625f, 1.49853515625f},
                        {511, -0.177032470703125f, 1.0611717700958252f}};
    for (const Row& r : rows) {
        EXPECT_EQ(InvSqrtTable[r.index].slope, r.slope) << r.index;
        EXPECT_EQ(InvSqrtTable[r.index].intercept, r.intercept) << r.index;
    }
}

TEST(InvSqrtTableTest, EveryReducedMantissaIsWithinTheBound)
{
    double worst = 0;
    for (std::uint32_t bits = 0x3F000000u; bits < 0x40000000u; ++bits) {  // every float in [0.5, 2)
        const float m = math::FromBits(bits);
        const InvSqrtRow& row = InvSqrtTable[(bits >> 15) & 0x1FF];
        const double approx = double(m) * row.slope + row.intercept;
        worst = std::max(worst, std::fabs(approx * std::sqrt(double(m)) - 1.0));
    }
    EXPECT_LE(worst, 1.5e-6);
}

// --- The polynomial sine and cosine -------------------------------------------------------------------

TEST(SimdSinCosTest, SinglePrecisionAccuracyOverSeveralTurns)
{
    double worst = 0;
    for (int i = -200000; i <= 200000; ++i) {
        const float a = i * 1e-4f;
        const math::SinCos4 r = math::SinCosPs(_mm_set1_ps(a));
        worst = std::max(worst, std::fabs(_mm_cvtss_f32(r.sin) - std::sin(double(a))));
        worst = std::max(worst, std::fabs(_mm_cvtss_f32(r.cos) - std::cos(double(a))));
    }
    EXPECT_LE(worst, 2.5e-7);
}

// The SSE set finds the quadrant in float lanes; it must give the SSE2 form's bits, signs of zero included.
TEST(SimdSinCosTest, SseOnlyFormGivesTheSse2FormsBits)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> wide(-6.0e6f, 6.0e6f), narrow(-20.0f, 20.0f);
    std::vector<float> angles = {0.0f,      -0.0f,      0.78539819f, -0.78539819f, 1.5707964f, 3.1415927f, -3.1415927f,
                                 4.712389f, 6.2831855f, -6.2831855f, 1e-30f,       -1e-30f,    0x1p-149f};
    for (int i = -64; i <= 64; ++i)  // the quadrant boundaries and the ties of q / 4 on both sides of zero
        for (float nudge : {-1e-6f, 0.0f, 1e-6f})
            angles.push_back(i * 0.78539819f + nudge);
    for (int i = 0; i < 200000; ++i)
        angles.push_back(i % 2 ? wide(rng) : narrow(rng));
    for (std::size_t i = 0; i + 4 <= angles.size(); i += 4) {
        const __m128 a = _mm_loadu_ps(&angles[i]);
        const math::SinCos4 sse2 = math::SinCosPs(a), sse = math::SinCosPsSseOnly(a);
        alignas(16) std::uint32_t s2[4], s1[4], c2[4], c1[4];
        _mm_store_ps(reinterpret_cast<float*>(s2), sse2.sin);
        _mm_store_ps(reinterpret_cast<float*>(s1), sse.sin);
        _mm_store_ps(reinterpret_cast<float*>(c2), sse2.cos);
        _mm_store_ps(reinterpret_cast<float*>(c1), sse.cos);
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(s1[k], s2[k]) << "sine of " << angles[i + k];
            ASSERT_EQ(c1[k], c2[k]) << "cosine of " << angles[i + k];
        }
    }
}

}  // namespace
}  // namespace zolk::test
