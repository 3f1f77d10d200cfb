#include "platform/win32/processor.h"

#include <cpuid.h>

#include <algorithm>
#include <array>

namespace {

struct SubstitutedProcessor {
    bool active = false;
    bool faults = false;
    std::array<CpuidLeaf, 16> leaves{};
    SIZE_T count = 0;
};

// Process-wide and unsynchronised, like the platform's own answers: only tests change it.
SubstitutedProcessor g_substitute;

enum class Reg { Ecx, Edx };

// Where each feature lives in the identification leaves; absent codes are not present.
struct FeatureBit {
    DWORD feature;
    DWORD leaf;
    Reg reg;
    unsigned bit;
};

constexpr FeatureBit kFeatureBits[] = {
    {PF_COMPARE_EXCHANGE_DOUBLE, 1, Reg::Edx, 8},      {PF_MMX_INSTRUCTIONS_AVAILABLE, 1, Reg::Edx, 23},
    {PF_XMMI_INSTRUCTIONS_AVAILABLE, 1, Reg::Edx, 25}, {PF_3DNOW_INSTRUCTIONS_AVAILABLE, 0x80000001u, Reg::Edx, 31},
    {PF_RDTSC_INSTRUCTION_AVAILABLE, 1, Reg::Edx, 4},  {PF_XMMI64_INSTRUCTIONS_AVAILABLE, 1, Reg::Edx, 26},
    {PF_SSE3_INSTRUCTIONS_AVAILABLE, 1, Reg::Ecx, 0},
};

// The highest leaf of the leaf's range (standard or extended) that the processor answers.
bool LeafSupported(DWORD leaf)
{
    DWORD regs[4];
    const DWORD base = leaf & 0x80000000u;
    return ExecuteCpuid(base, regs) && regs[0] >= leaf;
}

}  // namespace

BOOL ExecuteCpuid(DWORD leaf, DWORD registers[4])
{
    if (!g_substitute.active) {
        __cpuid_count(leaf, 0, registers[0], registers[1], registers[2], registers[3]);
        return TRUE;
    }
    if (g_substitute.faults)
        return FALSE;
    const auto end = g_substitute.leaves.begin() + g_substitute.count;
    const auto found =
        std::find_if(g_substitute.leaves.begin(), end, [&](const CpuidLeaf& l) { return l.leaf == leaf; });
    if (found == end) {
        std::fill_n(registers, 4, 0u);
    } else {
        registers[0] = found->eax;
        registers[1] = found->ebx;
        registers[2] = found->ecx;
        registers[3] = found->edx;
    }
    return TRUE;
}

BOOL WINAPI IsProcessorFeaturePresent(DWORD ProcessorFeature)
{
    for (const FeatureBit& f : kFeatureBits) {
        if (f.feature != ProcessorFeature)
            continue;
        DWORD regs[4];
        if (!LeafSupported(f.leaf) || !ExecuteCpuid(f.leaf, regs))
            return FALSE;
        const DWORD value = f.reg == Reg::Ecx ? regs[2] : regs[3];
        return (value >> f.bit) & 1u;
    }
    return FALSE;
}

BOOL ZolkPlatformSubstituteProcessor(const CpuidLeaf* leaves, SIZE_T count)
{
    if (count > g_substitute.leaves.size() || (count != 0 && leaves == nullptr))
        return FALSE;
    g_substitute = {};
    g_substitute.active = true;
    std::copy_n(leaves, count, g_substitute.leaves.begin());
    g_substitute.count = count;
    return TRUE;
}

void ZolkPlatformSubstituteFaultingCpuid()
{
    g_substitute = {};
    g_substitute.active = true;
    g_substitute.faults = true;
}

void ZolkPlatformRestoreProcessor() { g_substitute = {}; }
