// The maths entry points per implementation tier against glm's equivalents, measured in the same run.
// Each benchmark runs over an array of records; the ratio to glm is the figure that matters, and the
// ratios are printed after the table (processor time, steadier than wall time on a shared machine).
// Run with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true for ratios of the
// medians and of the fastest repetitions.
#define GLM_FORCE_INTRINSICS
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/win32/processor.h"
#include "zolk/math/dispatch.h"
#include "zolk/math/once_rounded_trig.h"

namespace {

// Records per array; each timed iteration walks all 1024, and Finish counts each one as an item.
constexpr int kCount = 1024;

// Holds the same random inputs twice, once in zolk types and once in glm types, with output arrays
// beside them, so each pair of benchmarks works on equal values; the fixed seed makes the values
// repeat from run to run.
struct Data {
    std::vector<ZolkMatrix> a, b, out;
    std::vector<ZolkVector3> v, vOut;
    std::vector<ZolkQuaternion> q1, q2, qOut;
    std::vector<glm::mat4> ga, gb, gOut;
    std::vector<glm::vec3> gv, gvOut;
    std::vector<glm::quat> gq1, gq2, gqOut;
    std::vector<float> yaw, pitch, roll;

    Data()
    {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        for (int i = 0; i < kCount; ++i) {
            ZolkMatrix m;
            for (auto& row : m.m)
                for (float& x : row)
                    x = d(rng);
            // Uniform values lie in [-1, 1), so after adding 4 each diagonal entry is at least 3
            // while the other three entries in its row sum to less than 3 in magnitude: every
            // matrix is strictly diagonally dominant and so invertible, which keeps both inverse
            // benchmarks off singular input.
            m.m[0][0] += 4;
            m.m[1][1] += 4;
            m.m[2][2] += 4;
            m.m[3][3] += 4;
            a.push_back(m);
            // b holds the same matrices as a, so the multiplies square each matrix.
            b.push_back(m);
            v.push_back({d(rng), d(rng), d(rng)});
            ZolkQuaternion p = {d(rng), d(rng), d(rng), d(rng)}, r = {d(rng), d(rng), d(rng), d(rng)};
            // Dividing by the length makes both quaternions unit length before either side's slerp
            // sees them.
            p = p / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w);
            r = r / std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
            q1.push_back(p);
            q2.push_back(r);
            // Each angle is drawn on its own, spread over [-3, 3) radians.
            yaw.push_back(d(rng) * 3);
            pitch.push_back(d(rng) * 3);
            roll.push_back(d(rng) * 3);
            glm::mat4 g;
            // glm's first index selects a column, so zolk's row r lands in glm's column r: the glm
            // matrix is the transpose on the same memory layout, which is why the glm multiplies
            // reverse their operands.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    g[r][c] = m.m[r][c];
            ga.push_back(g);
            gb.push_back(g);
            gv.push_back({v.back().x, v.back().y, v.back().z});
            // glm::quat's constructor takes w first, so the components are reordered to hold the
            // same values as p and r.
            gq1.push_back(glm::quat(p.w, p.x, p.y, p.z));
            gq2.push_back(glm::quat(r.w, r.x, r.y, r.z));
        }
        // Outputs are sized once here, so the timed loops only overwrite existing elements.
        out.resize(kCount);
        vOut.resize(kCount);
        qOut.resize(kCount);
        gOut.resize(kCount);
        gvOut.resize(kCount);
        gqOut.resize(kCount);
    }
};

Data& TheData()
{
    // Built on first call, which happens before any timed loop starts, and shared by all
    // benchmarks afterwards.
    static Data data;
    return data;
}

// Binds the tier: 0 plain (with x87), 1 3DNow! (emulated), 2 SSE2, 3 SSE.
void BindTier(int tier)
{
    // One row per tier, in the order of kTierNames, each row four CPUID leaves handed to the
    // substitute processor; the tier must stay within 0..3.
    static const CpuidLeaf processors[4][4] = {
        {{0, 1, 0, 0, 0}, {1, 0, 0, 0, 1u << 23}, {0x80000000u, 0x80000001u, 0, 0, 0}, {0x80000001u, 0, 0, 0, 0}},
        {{0, 1, 0, 0, 0},
         {1, 0, 0, 0, 1u << 23},
         {0x80000000u, 0x80000001u, 0, 0, 0},
         {0x80000001u, 0, 0, 0, (1u << 31) | (1u << 30) | (1u << 22)}},
        {{0, 1, 0, 0, 0},
         {1, 0, 0, 0, (1u << 23) | (1u << 25) | (1u << 26)},
         {0x80000000u, 0x80000001u, 0, 0, 0},
         {0x80000001u, 0, 0, 0, 0}},
        {{0, 1, 0, 0, 0},
         {1, 0, 0, 0, (1u << 23) | (1u << 25)},
         {0x80000000u, 0x80000001u, 0, 0, 0},
         {0x80000001u, 0, 0, 0, 0}},
    };
    // Both InitMathDispatch calls run while the substitute processor is in place, and the real one
    // is restored only after them, so the binding follows the table row rather than the machine
    // running the benchmark.
    ZolkPlatformSubstituteProcessor(processors[tier], 4);
    zolk::InitMathDispatch(false);
    zolk::InitMathDispatch(true);
    ZolkPlatformRestoreProcessor();
}

// Indexed by the same tier number as BindTier's table; the label appears next to each run in the
// console table.
const char* const kTierNames[] = {"plain", "3dnow", "sse2", "sse"};

void SetTier(benchmark::State& state)
{
    // range(0) is the argument given at registration by ZOLK_TIERS or ->Arg(2), so it is within
    // 0..3 here.
    BindTier(static_cast<int>(state.range(0)));
    state.SetLabel(kTierNames[state.range(0)]);
}

// Items per second then counts records, 1024 per iteration.
void Finish(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kCount); }

// --- Zolk -------------------------------------------------------------------------------------------

void ZolkMultiply(benchmark::State& state)
{
    SetTier(state);
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            ZolkMatrixMultiply(&d.out[i], &d.a[i], &d.b[i]);
        // Makes the stores to the output arrays count as observed, so the compiler cannot drop a
        // loop whose results nothing reads.
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void ZolkInverse(benchmark::State& state)
{
    SetTier(state);
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            ZolkMatrixInverse(&d.out[i], nullptr, &d.a[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void ZolkTranspose(benchmark::State& state)
{
    SetTier(state);
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            ZolkMatrixTranspose(&d.out[i], &d.a[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void ZolkNormalize(benchmark::State& state)
{
    SetTier(state);
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            ZolkVec3Normalize(&d.vOut[i], &d.v[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void ZolkTransformCoord(benchmark::State& state)
{
    SetTier(state);
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            ZolkVec3TransformCoord(&d.vOut[i], &d.v[i], &d.a[0]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void ZolkSlerp(benchmark::State& state)
{
    SetTier(state);
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            ZolkQuaternionSlerp(&d.qOut[i], &d.q1[i], &d.q2[i], 0.3f);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void ZolkYawPitchRoll(benchmark::State& state)
{
    SetTier(state);
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            ZolkMatrixRotationYawPitchRoll(&d.out[i], d.yaw[i], d.pitch[i], d.roll[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

// The cost of the dispatch itself: the bound implementations called directly.
void DirectNormalize(benchmark::State& state)
{
    SetTier(state);
    Data& d = TheData();
    // The pointer is read once, after SetTier bound tier 2, so the loop calls the SSE2 routine
    // without the entry point; main divides ZolkNormalize/2 by this run to show what the entry
    // point adds.
    const auto normalize = zolk::CurrentMathTable().Vec3Normalize;
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            normalize(&d.vOut[i], &d.v[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void DirectMultiply(benchmark::State& state)
{
    SetTier(state);
    Data& d = TheData();
    const auto multiply = zolk::CurrentMathTable().MatrixMultiply;
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            multiply(&d.out[i], &d.a[i], &d.b[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

// --- glm ---------------------------------------------------------------------------------------------

void GlmMultiply(benchmark::State& state)
{
    Data& d = TheData();
    // Row vectors on the left: zolk's a * b is glm's b * a on the same memory.
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            d.gOut[i] = d.gb[i] * d.ga[i];
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void GlmInverse(benchmark::State& state)
{
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            d.gOut[i] = glm::inverse(d.ga[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void GlmTranspose(benchmark::State& state)
{
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            d.gOut[i] = glm::transpose(d.ga[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void GlmNormalize(benchmark::State& state)
{
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            d.gvOut[i] = glm::normalize(d.gv[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void GlmTransformCoord(benchmark::State& state)
{
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // Appending w = 1 brings in the matrix's translation row, and the division by the
            // resulting w follows, as in the per-vector version below.
            const glm::vec4 r = d.ga[0] * glm::vec4(d.gv[i], 1.0f);
            d.gvOut[i] = glm::vec3(r) / r.w;
        }
        benchmark::ClobberMemory();
    }
    Finish(state);
}

// glm's transform behind a call per vector, as every zolk entry point is: the inlined loop above keeps
// the matrix in registers across vectors, which no per-vector entry point can.
[[gnu::noinline]] glm::vec3 GlmTransformCoordCall(const glm::mat4& m, const glm::vec3& v)
{
    const glm::vec4 r = m * glm::vec4(v, 1.0f);
    return glm::vec3(r) / r.w;
}

void GlmTransformCoordCalled(benchmark::State& state)
{
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            d.gvOut[i] = GlmTransformCoordCall(d.ga[0], d.gv[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

// The multiply and the normalisation behind a call per item as well, for the same reason.
[[gnu::noinline]] void GlmMultiplyCall(glm::mat4& out, const glm::mat4& a, const glm::mat4& b) { out = b * a; }

void GlmMultiplyCalled(benchmark::State& state)
{
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            GlmMultiplyCall(d.gOut[i], d.ga[i], d.gb[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

[[gnu::noinline]] void GlmNormalizeCall(glm::vec3& out, const glm::vec3& v) { out = glm::normalize(v); }

void GlmNormalizeCalled(benchmark::State& state)
{
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            GlmNormalizeCall(d.gvOut[i], d.gv[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void GlmSlerp(benchmark::State& state)
{
    Data& d = TheData();
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            d.gqOut[i] = glm::slerp(d.gq1[i], d.gq2[i], 0.3f);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void GlmYawPitchRoll(benchmark::State& state)
{
    Data& d = TheData();
    // Every angle varies: with constant pitch and roll the inlined glm call would take four of its six
    // sines and cosines at compile time, which no entry point can.
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            d.gOut[i] = glm::yawPitchRoll(d.yaw[i], d.pitch[i], d.roll[i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

// --- The slerp's trigonometry: the once-rounded kernels against the C library's double functions --------

// The arguments slerp hands them: the cosine of the angle between two random unit quaternions,
// and (1 - t) and t times that angle.
struct SlerpAngles {
    // cosine holds |dot| for each quaternion pair, in [0, 1]; angle holds acos of it scaled by 0.7
    // for even i and 0.3 for odd i, so each angle lies in [0, 0.7·π/2].
    std::vector<float> cosine, angle;

    SlerpAngles()
    {
        const Data& d = TheData();
        for (int i = 0; i < kCount; ++i) {
            const ZolkQuaternion &p = d.q1[i], &q = d.q2[i];
            // The absolute value keeps the cosine non-negative, so acos gives at most π/2.
            const float c = std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w);
            cosine.push_back(c);
            angle.push_back(std::acos(c) * (i % 2 ? 0.3f : 0.7f));
        }
    }
};

const SlerpAngles& TheAngles()
{
    static const SlerpAngles angles;
    return angles;
}

// The angle from the cosine, the square root included on both sides.
void KernelSlerpAngle(benchmark::State& state)
{
    const SlerpAngles& a = TheAngles();
    std::vector<float> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // Each item loads one cosine c, forms c·c and x = 1 − c·c, and passes x's square root
            // too, so the kernel's time includes the square root as the library side's does.
            const __m128 c = _mm_set_ss(a.cosine[i]), cc = _mm_mul_ss(c, c), x = _mm_sub_ss(_mm_set_ss(1.0f), cc);
            out[i] = _mm_cvtss_f32(zolk::math::SlerpAngleRoundedOnce(c, cc, x, _mm_sqrt_ss(x)));
        }
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void LibrarySlerpAngle(benchmark::State& state)
{
    const SlerpAngles& a = TheAngles();
    std::vector<float> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            const float c = a.cosine[i];
            // For c in [0, 1], atan2(sqrt(1 − c²), c) is the angle whose cosine is c.
            out[i] = zolk::math::LibraryAtan2(std::sqrt(1.0f - c * c), c);
        }
        benchmark::ClobberMemory();
    }
    Finish(state);
}

// Two sines per item, as slerp takes them.
void KernelSinPair(benchmark::State& state)
{
    const SlerpAngles& a = TheAngles();
    std::vector<zolk::math::SinPair> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            out[i] = zolk::math::SinRoundedOnce(a.angle[i], a.angle[kCount - 1 - i]);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void LibrarySinPair(benchmark::State& state)
{
    const SlerpAngles& a = TheAngles();
    std::vector<zolk::math::SinPair> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            out[i] = {static_cast<float>(std::sin(static_cast<double>(a.angle[i]))),
                      static_cast<float>(std::sin(static_cast<double>(a.angle[kCount - 1 - i])))};
        benchmark::ClobberMemory();
    }
    Finish(state);
}

// With repetitions, the fastest repetition as well as the median: on a shared machine other work only
// ever adds time, so the minimum is the steadier estimate of what the code itself costs.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Adds an aggregate named "min", computed with Fastest, beside the built-in ones; RatioReporter
// looks it up by that name.
#define ZOLK_BENCHMARK(f) BENCHMARK(f)->ComputeStatistics("min", Fastest)
// Registers one run per tier, named with the suffixes /0 to /3 that main appends when pairing
// results.
#define ZOLK_TIERS ->Arg(0)->Arg(1)->Arg(2)->Arg(3)

ZOLK_BENCHMARK(GlmMultiply);
ZOLK_BENCHMARK(GlmMultiplyCalled);
ZOLK_BENCHMARK(ZolkMultiply) ZOLK_TIERS;
// Only the SSE2 tier is registered for the direct calls, matching the "/2" names main asks for.
ZOLK_BENCHMARK(DirectMultiply)->Arg(2);
ZOLK_BENCHMARK(GlmInverse);
ZOLK_BENCHMARK(ZolkInverse) ZOLK_TIERS;
ZOLK_BENCHMARK(GlmTranspose);
ZOLK_BENCHMARK(ZolkTranspose) ZOLK_TIERS;
ZOLK_BENCHMARK(GlmNormalize);
ZOLK_BENCHMARK(GlmNormalizeCalled);
ZOLK_BENCHMARK(ZolkNormalize) ZOLK_TIERS;
ZOLK_BENCHMARK(DirectNormalize)->Arg(2);
ZOLK_BENCHMARK(GlmTransformCoord);
ZOLK_BENCHMARK(GlmTransformCoordCalled);
ZOLK_BENCHMARK(ZolkTransformCoord) ZOLK_TIERS;
ZOLK_BENCHMARK(GlmSlerp);
ZOLK_BENCHMARK(ZolkSlerp) ZOLK_TIERS;
ZOLK_BENCHMARK(GlmYawPitchRoll);
ZOLK_BENCHMARK(ZolkYawPitchRoll) ZOLK_TIERS;
ZOLK_BENCHMARK(LibrarySlerpAngle);
ZOLK_BENCHMARK(KernelSlerpAngle);
ZOLK_BENCHMARK(LibrarySinPair);
ZOLK_BENCHMARK(KernelSinPair);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // With repetitions the median and the fastest repetition stand for the benchmark; without them,
    // the single run stands for both.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            // With repetitions only the median and min aggregates are kept and the per-repetition
            // runs fall through; without them the single iteration run fills both maps. Keys carry
            // any argument suffix, such as "ZolkMultiply/2".
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_median[name] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                m_fastest[name] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                m_median[name] = m_fastest[name] = run.GetAdjustedCPUTime();
        }
        // Forwarding keeps the usual console table printed as well.
        ConsoleReporter::ReportRuns(runs);
    }

    // 55 is the width of a ratio line's two names: 28, the " / " separator and 24.
    void PrintHeading(const char* title) const { std::printf("\n%-55s %6s %7s\n", title, "median", "fastest"); }

    void PrintRatio(const std::string& measured, const std::string& baseline) const
    {
        // Either name may be missing, for instance when a filter left its benchmark out; that pair
        // then prints nothing.
        const auto a = m_median.find(measured), b = m_median.find(baseline);
        if (a == m_median.end() || b == m_median.end())
            return;
        // Ratios of CPU time per iteration; every benchmark here keeps the default time unit, so
        // the units cancel, and above 1 means the measured run is slower.
        std::printf("%-28s / %-24s %6.2f %7.2f\n", measured.c_str(), baseline.c_str(), a->second / b->second,
                    m_fastest.at(measured) / m_fastest.at(baseline));
    }

private:
    std::map<std::string, double> m_median, m_fastest;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter collects times while the benchmarks run; the ratio tables below print only
    // after all of them finish.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading("Time ratios against glm (goal on the SSE2 tier, /2: at most 1)");
    // Only the operation name is stored; the loop adds the "Zolk" prefix and each tier suffix,
    // giving for example "ZolkMultiply/2" against "GlmMultiply".
    const char* const pairs[][2] = {{"Multiply", "GlmMultiply"},
                                    {"Multiply", "GlmMultiplyCalled"},
                                    {"Inverse", "GlmInverse"},
                                    {"Transpose", "GlmTranspose"},
                                    {"Normalize", "GlmNormalize"},
                                    {"Normalize", "GlmNormalizeCalled"},
                                    {"TransformCoord", "GlmTransformCoord"},
                                    {"TransformCoord", "GlmTransformCoordCalled"},
                                    {"Slerp", "GlmSlerp"},
                                    {"YawPitchRoll", "GlmYawPitchRoll"}};
    for (const auto& [what, glm] : pairs)
        for (const char* tier : {"/2", "/3", "/1", "/0"})
            reporter.PrintRatio(std::string("Zolk") + what + tier, glm);
    reporter.PrintHeading("SSE2 routines called past the entry point; what it adds");
    for (const char* what : {"Multiply", "Normalize"}) {
        const std::string direct = std::string("Direct") + what + "/2";
        reporter.PrintRatio(direct, std::string("Glm") + what);
        reporter.PrintRatio(direct, std::string("Glm") + what + "Called");
        // The entry point against the same routine called directly: the amount above 1 is what
        // dispatch costs.
        reporter.PrintRatio(std::string("Zolk") + what + "/2", direct);
    }
    reporter.PrintHeading("The slerp's trigonometry against the C library (same bits)");
    reporter.PrintRatio("KernelSlerpAngle", "LibrarySlerpAngle");
    reporter.PrintRatio("KernelSinPair", "LibrarySinPair");
    // Slerp on the SSE2 tier against the plain tier.
    reporter.PrintRatio("ZolkSlerp/2", "ZolkSlerp/0");
    benchmark::Shutdown();
    return 0;
}
