/*
 * Decides which SIMD instruction sets the library may use, from the platform's feature queries and
 * identification leaves less the Direct3D registry switches. QueryCpuFeatures asks the platform on
 * each call. UsableRowSimdTier keeps the tier chosen by DecideRowSimdTier in g_rowTier.
 * ForgetRowSimdTierForTesting puts -1 back so that the next call decides again.
 */
#include "zolk/core/cpu.h"

#include <atomic>

#include "platform/registry/registry.h"
#include "platform/win32/processor.h"
#include "zolk/core/direct3d_registry.h"

namespace zolk {

namespace {

constexpr DWORD kExtendedBase = 0x80000000u;
constexpr DWORD kAmdFeatureLeaf = 0x80000001u;

// -1 until first asked; racing threads all store the same answer, so no lock is needed.
std::atomic<int> g_rowTier{-1};

RowSimdTier DecideRowSimdTier()
{
    // When the switch turns SIMD off, the baseline SSE2 tier is returned without asking the
    // processor at all.
    if (SimdDisabledBySwitch())
        return RowSimdTier::Sse2;
    const CpuFeatures features = QueryCpuFeatures();
    // The widest set reported wins: a processor with SSSE3 but no AVX2 gets Ssse3, and one with
    // neither gets Sse2.
    return features.avx2 ? RowSimdTier::Avx2 : features.ssse3 ? RowSimdTier::Ssse3 : RowSimdTier::Sse2;
}

}  // namespace

CpuFeatures QueryCpuFeatures()
{
    CpuFeatures f{};
    DWORD regs[4];
    // Leaf 0 returns the highest standard leaf in regs[0], so zero means no feature leaf exists.
    f.standardLeaves = ExecuteCpuid(0, regs) && regs[0] != 0;
    f.mmx = IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE) != 0;
    f.sse = IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE) != 0;
    f.sse2 = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != 0;
    f.ssse3 = IsProcessorFeaturePresent(PF_SSSE3_INSTRUCTIONS_AVAILABLE) != 0;
    f.avx2 = IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != 0;
    f.amd3dnow = IsProcessorFeaturePresent(PF_3DNOW_INSTRUCTIONS_AVAILABLE) != 0;
    // The Athlon extensions have no feature code of the platform's: their bits of the AMD leaf.
    f.extendedLeaves = f.standardLeaves && ExecuteCpuid(kExtendedBase, regs) && regs[0] > kExtendedBase;
    // The AMD leaf is read only when extended leaves exist; otherwise both AMD extension flags
    // stay false from the zeroed initialisation.
    if (f.extendedLeaves && ExecuteCpuid(kAmdFeatureLeaf, regs)) {
        f.amd3dnowExtensions = (regs[3] & (1u << 30)) != 0;
        f.amdMmxExtensions = (regs[3] & (1u << 22)) != 0;
    }
    return f;
}

bool MmxDisabledBySwitch()
{
    DWORD disabled = 0;
    return ReadDirect3DDword(REG_DWORD, "DisableMMX", &disabled, sizeof(disabled)) && disabled != 0;
}

bool SimdDisabledBySwitch()
{
    DWORD off = 1;
    // A missing or non-DWORD DisablePSGP counts as 0, even if the failed read had already copied
    // bytes into off.
    if (!ReadDirect3DDword(REG_DWORD, "DisablePSGP", &off, sizeof(off)))
        off = 0;
    DWORD own = 0;
    // When present, the own switch replaces DisablePSGP entirely, so DisableZOLKPSGP = 0
    // re-enables SIMD despite DisablePSGP = 1, and a value such as 2 counts as not disabled.
    if (ReadDirect3DDword(REG_DWORD, "DisableZOLKPSGP", &own, sizeof(own)))
        off = own;
    return off == 1;
}

RowSimdTier UsableRowSimdTier()
{
    // Relaxed ordering is enough because the int itself is the only data shared between threads.
    int tier = g_rowTier.load(std::memory_order_relaxed);
    if (tier < 0) {
        tier = int(DecideRowSimdTier());
        g_rowTier.store(tier, std::memory_order_relaxed);
    }
    return RowSimdTier(tier);
}

void ForgetRowSimdTierForTesting() { g_rowTier.store(-1, std::memory_order_relaxed); }

}  // namespace zolk
