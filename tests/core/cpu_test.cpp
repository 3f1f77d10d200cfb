// The one processor answer reaches every kernel chosen at run time: the maths (see
// tests/math/dispatch_test.cpp), the fused and fast rows, the box filter's halving and the
// rasteriser's texel rows; substituted processors and the Direct3D switches change it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/raster/texel_rows.h"
#include "platform/registry/registry.h"
#include "platform/win32/processor.h"
#include "zolk/blit/box_halving.h"
#include "zolk/core/cpu.h"
#include "zolk/format/fast_rows.h"
#include "zolk/format/fused_rows.h"

namespace zolk {
namespace {

// The key under HKEY_LOCAL_MACHINE where the DisablePSGP, DisableZOLKPSGP and DisableMMX switches
// are read.
constexpr const char* kDirect3DKey = "Software\\Microsoft\\Direct3D";

// CPUID feature bits: MMX, SSE and SSE2 in leaf 1 EDX; SSSE3, OSXSAVE and AVX in leaf 1 ECX; AVX2
// in leaf 7 EBX.
constexpr DWORD kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26;
constexpr DWORD kSsse3 = 1u << 9, kOsxsave = 1u << 27, kAvx = 1u << 28;
constexpr DWORD kAvx2 = 1u << 5;
// Each made-up processor has this EDX, so SSE2 is present in every one.
constexpr DWORD kBaseEdx = kMmx | kSse | kSse2;

struct Processor {
    const char* name;
    std::vector<CpuidLeaf> leaves;
};

// Leaves are written as leaf, EAX, EBX, ECX, EDX; leaf 0's EAX is the highest standard leaf, which
// decides whether leaf 7 is consulted at all.
Processor MakeProcessor(const char* name, DWORD highestLeaf, DWORD leaf1Ecx, DWORD leaf7Ebx)
{
    return {name, {{0, highestLeaf, 0, 0, 0}, {1, 0, 0, leaf1Ecx, kBaseEdx}, {7, 0, leaf7Ebx, 0, 0}}};
}

const Processor kSse2Only = MakeProcessor("SSE2 only", 7, 0, 0);
const Processor kSsse3Processor = MakeProcessor("SSSE3", 7, kSsse3, 0);
const Processor kAvx2Processor = MakeProcessor("AVX2", 7, kSsse3 | kOsxsave | kAvx, kAvx2);
// The processor has AVX2, but the operating system does not save the YMM registers.
const Processor kAvx2WithoutOsSupport = MakeProcessor("AVX2 without OSXSAVE", 7, kSsse3 | kAvx, kAvx2);
// The AVX2 bit lies in a leaf beyond the highest one the processor answers.
const Processor kAvx2BeyondHighestLeaf = MakeProcessor("AVX2 beyond leaf 1", 1, kSsse3 | kOsxsave | kAvx, kAvx2);

// Installs the leaf table in place of the real processor until ZolkPlatformRestoreProcessor runs.
void Use(const Processor& p) { ASSERT_TRUE(ZolkPlatformSubstituteProcessor(p.leaves.data(), p.leaves.size())); }

// Four bytes of REG_DWORD, the type a switch must have to count.
void SetDword(const char* name, DWORD value)
{
    ASSERT_EQ(ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, name, REG_DWORD, &value, 4),
              ERROR_SUCCESS);
}

// What each kernel chosen at run time would pick now.
struct KernelAnswers {
    bool fusedAvx2;
    bool fusedSsse3;
    bool fastAvx2;
    bool halvingAvx2;
};

// Each dispatcher is asked with no arguments, so each must derive its answer from the same
// processor and switches.
KernelAnswers AskKernels()
{
    return {FusedInstructionSetAvailable(FusedInstructionSet::Avx2),
            FusedInstructionSetAvailable(FusedInstructionSet::Ssse3), Avx2RowsAvailable(), CanHalveWithAvx2()};
}

class CpuTest : public ::testing::Test {
protected:
    // Restoring before and after each test keeps a substituted processor, a registry value or a
    // cached tier from leaking into the next test.
    void SetUp() override { Restore(); }
    void TearDown() override { Restore(); }

    static void Restore()
    {
        ZolkPlatformResetRegistry();
        ZolkPlatformRestoreProcessor();
        ForgetRowSimdTierForTesting();
    }
};

TEST_F(CpuTest, TheRealProcessorAnswersAsTheCompilerSees)
{
    const CpuFeatures f = QueryCpuFeatures();
    EXPECT_EQ(f.ssse3, __builtin_cpu_supports("ssse3") != 0);
    EXPECT_EQ(f.avx2, __builtin_cpu_supports("avx2") != 0);
    EXPECT_TRUE(f.sse2);  // the architecture's baseline
    // The tier is AVX2 if available, else SSSE3, else SSE2.
    EXPECT_EQ(UsableRowSimdTier(), f.avx2 ? RowSimdTier::Avx2 : f.ssse3 ? RowSimdTier::Ssse3 : RowSimdTier::Sse2);
}

TEST_F(CpuTest, SubstitutedProcessorsReachEveryRowKernel)
{
    struct Case {
        const Processor* processor;
        RowSimdTier tier;
        bool platformAvx2;
    };
    // AVX2 needs both the OSXSAVE bit and a highest leaf of at least 7; lacking either leaves
    // SSSE3, which is read from leaf 1.
    const Case cases[] = {
        {&kSse2Only, RowSimdTier::Sse2, false},
        {&kSsse3Processor, RowSimdTier::Ssse3, false},
        {&kAvx2Processor, RowSimdTier::Avx2, true},
        {&kAvx2WithoutOsSupport, RowSimdTier::Ssse3, false},
        {&kAvx2BeyondHighestLeaf, RowSimdTier::Ssse3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.processor->name);
        Use(*c.processor);
        // The tier is cached, so it must be forgotten after each substitution for the new
        // processor to count.
        ForgetRowSimdTierForTesting();
        EXPECT_EQ(UsableRowSimdTier(), c.tier);
        const bool avx2 = c.tier == RowSimdTier::Avx2;
        const KernelAnswers k = AskKernels();
        EXPECT_EQ(k.fusedAvx2, avx2);
        EXPECT_EQ(k.fusedSsse3, c.tier != RowSimdTier::Sse2);
        EXPECT_EQ(k.fastAvx2, avx2);
        EXPECT_EQ(k.halvingAvx2, avx2);
        // The platform's IsProcessorFeaturePresent and the rasteriser's level follow the
        // substituted processor too; the rasteriser offers only AVX2 or SSE2 here.
        EXPECT_EQ(IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != 0, c.platformAvx2);
        EXPECT_EQ(platform::raster::BestSimdLevel(),
                  c.platformAvx2 ? platform::raster::SimdLevel::Avx2 : platform::raster::SimdLevel::Sse2);
    }
}

TEST_F(CpuTest, TheSwitchesTurnTheRowKernelsOffAsTheyTurnOffTheMathsSets)
{
    struct Case {
        const char* name;
        DWORD disablePsgp;  // ~0u: absent
        DWORD disableOwn;  // ~0u: absent
        bool disabled;
    };
    // Only DisablePSGP = 1 disables; DisableZOLKPSGP, when present, decides on its own, so 0 there
    // overrides DisablePSGP = 1.
    const Case cases[] = {
        {"no switch", ~0u, ~0u, false},
        {"DisablePSGP 1", 1, ~0u, true},
        {"DisablePSGP 2 (only 1 disables)", 2, ~0u, false},
        {"DisableZOLKPSGP 1", ~0u, 1, true},
        {"DisableZOLKPSGP 0 overrides DisablePSGP 1", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZolkPlatformResetRegistry();
        if (c.disablePsgp != ~0u)
            SetDword("DisablePSGP", c.disablePsgp);
        if (c.disableOwn != ~0u)
            SetDword("DisableZOLKPSGP", c.disableOwn);
        Use(kAvx2Processor);
        ForgetRowSimdTierForTesting();
        EXPECT_EQ(SimdDisabledBySwitch(), c.disabled);
        // Disabling drops straight to SSE2, turning off the SSSE3 fused rows as well as every AVX2
        // kernel.
        EXPECT_EQ(UsableRowSimdTier(), c.disabled ? RowSimdTier::Sse2 : RowSimdTier::Avx2);
        const KernelAnswers k = AskKernels();
        EXPECT_EQ(k.fusedAvx2, !c.disabled);
        EXPECT_EQ(k.fusedSsse3, !c.disabled);
        EXPECT_EQ(k.fastAvx2, !c.disabled);
        EXPECT_EQ(k.halvingAvx2, !c.disabled);
    }
}

TEST_F(CpuTest, ASwitchOfTheWrongTypeIsIgnored)
{
    // A REG_SZ "1" of two bytes, the digit and its terminator, is not read as a switch.
    ASSERT_EQ(ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, "DisablePSGP", REG_SZ, "1", 2),
              ERROR_SUCCESS);
    EXPECT_FALSE(SimdDisabledBySwitch());
    ASSERT_EQ(ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, "DisableMMX", REG_SZ, "1", 2),
              ERROR_SUCCESS);
    EXPECT_FALSE(MmxDisabledBySwitch());
    // Unlike DisablePSGP, where 2 leaves SIMD on, a DisableMMX DWORD of 3 counts.
    SetDword("DisableMMX", 3);
    EXPECT_TRUE(MmxDisabledBySwitch());
}

TEST_F(CpuTest, TheTierIsKeptUntilForgotten)
{
    Use(kAvx2Processor);
    EXPECT_EQ(UsableRowSimdTier(), RowSimdTier::Avx2);
    Use(kSse2Only);
    SetDword("DisablePSGP", 1);
    // Still AVX2: the tier from the first ask outlives both the new processor and the switch until
    // it is forgotten.
    EXPECT_EQ(UsableRowSimdTier(), RowSimdTier::Avx2);
    ForgetRowSimdTierForTesting();
    EXPECT_EQ(UsableRowSimdTier(), RowSimdTier::Sse2);
}

TEST_F(CpuTest, AFaultingIdentificationOffersNothing)
{
    ZolkPlatformSubstituteFaultingCpuid();
    const CpuFeatures f = QueryCpuFeatures();
    EXPECT_FALSE(f.standardLeaves || f.extendedLeaves || f.mmx || f.sse || f.sse2 || f.ssse3 || f.avx2 || f.amd3dnow ||
                 f.amd3dnowExtensions || f.amdMmxExtensions);
    // Even with sse2 reported false, the tier does not go below SSE2.
    EXPECT_EQ(UsableRowSimdTier(), RowSimdTier::Sse2);
}

TEST_F(CpuTest, TheAthlonExtensionsComeFromTheAmdLeaf)
{
    constexpr DWORD k3DNow = 1u << 31, kExt3DNow = 1u << 30, kExtMmx = 1u << 22;
    // Highest standard leaf 1 and highest extended leaf 0x80000001; bits 31, 30 and 22 of leaf
    // 0x80000001 EDX feed amd3dnow, amd3dnowExtensions and amdMmxExtensions.
    const CpuidLeaf athlon[] = {{0, 1, 0, 0, 0},
                                {1, 0, 0, 0, kMmx | kSse},
                                {0x80000000u, 0x80000001u, 0, 0, 0},
                                {0x80000001u, 0, 0, 0, k3DNow | kExt3DNow | kExtMmx}};
    ASSERT_TRUE(ZolkPlatformSubstituteProcessor(athlon, std::size(athlon)));
    CpuFeatures f = QueryCpuFeatures();
    EXPECT_TRUE(f.standardLeaves && f.extendedLeaves && f.mmx && f.sse && f.amd3dnow && f.amd3dnowExtensions &&
                f.amdMmxExtensions);
    // Leaf 1 sets only MMX and SSE, and leaf 7 lies beyond the highest leaf, so sse2, ssse3 and
    // avx2 stay off.
    EXPECT_FALSE(f.sse2 || f.ssse3 || f.avx2);

    // Extended leaves that stop at 0x80000000 hold no AMD feature bits.
    const CpuidLeaf noAmdLeaf[] = {{0, 1, 0, 0, 0},
                                   {1, 0, 0, 0, kMmx},
                                   {0x80000000u, 0x80000000u, 0, 0, 0},
                                   {0x80000001u, 0, 0, 0, k3DNow | kExt3DNow | kExtMmx}};
    // Leaf 0x80000001 is in the table but beyond the highest extended leaf, so its bits are
    // ignored and extendedLeaves is false.
    ASSERT_TRUE(ZolkPlatformSubstituteProcessor(noAmdLeaf, std::size(noAmdLeaf)));
    f = QueryCpuFeatures();
    EXPECT_TRUE(f.standardLeaves && f.mmx);
    EXPECT_FALSE(f.extendedLeaves || f.amd3dnow || f.amd3dnowExtensions || f.amdMmxExtensions);
}

}  // namespace
}  // namespace zolk
