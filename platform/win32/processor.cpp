#include "platform/win32/processor.h"

#include <cpuid.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace {

struct SubstitutedProcessor {
    bool active = false;
    bool faults = false;
    std::array<CpuidLeaf, 16> leaves{};
    SIZE_T count = 0;
};

// Process-wide and unsynchronised, like the platform's own answers: only tests change it.
SubstitutedProcessor g_substitute;

enum class Reg { Ebx, Ecx, Edx };

// Where each feature lives in the identification leaves; absent codes are not present. Features
// with `ymm` set also need the operating system to save the YMM registers.
struct FeatureBit {
    DWORD feature;
    DWORD leaf;
    Reg reg;
    unsigned bit;
    bool ymm;
};

// clang-format off
constexpr FeatureBit kFeatureBits[] = {
    // feature                          leaf         register  bit  ymm
    {PF_COMPARE_EXCHANGE_DOUBLE,        1,           Reg::Edx,   8, false},
    {PF_MMX_INSTRUCTIONS_AVAILABLE,     1,           Reg::Edx,  23, false},
    {PF_XMMI_INSTRUCTIONS_AVAILABLE,    1,           Reg::Edx,  25, false},
    {PF_3DNOW_INSTRUCTIONS_AVAILABLE,   0x80000001u, Reg::Edx,  31, false},
    {PF_RDTSC_INSTRUCTION_AVAILABLE,    1,           Reg::Edx,   4, false},
    {PF_XMMI64_INSTRUCTIONS_AVAILABLE,  1,           Reg::Edx,  26, false},
    {PF_SSE3_INSTRUCTIONS_AVAILABLE,    1,           Reg::Ecx,   0, false},
    {PF_SSSE3_INSTRUCTIONS_AVAILABLE,   1,           Reg::Ecx,   9, false},
    {PF_AVX_INSTRUCTIONS_AVAILABLE,     1,           Reg::Ecx,  28, true},
    {PF_AVX2_INSTRUCTIONS_AVAILABLE,    7,           Reg::Ebx,   5, true},
};
// clang-format on
static_assert(std::size(kFeatureBits) <= 32, "the real processor's answers are kept as one bit each");

constexpr DWORD kOsxsaveBit = 1u << 27;
constexpr unsigned kXcr0SseAndYmm = 0x6;

// The highest leaf of the leaf's range (standard or extended) that the processor answers.
bool LeafSupported(DWORD leaf)
{
    DWORD regs[4];
    const DWORD base = leaf & 0x80000000u;
    return ExecuteCpuid(base, regs) && regs[0] >= leaf;
}

// Whether the operating system saves the YMM registers: OSXSAVE, and XCR0 enabling the SSE and
// YMM state. A substituted processor has no XCR0 to read, so OSXSAVE stands for both.
bool YmmStateSaved()
{
    DWORD regs[4];
    if (!LeafSupported(1) || !ExecuteCpuid(1, regs) || (regs[2] & kOsxsaveBit) == 0)
        return false;
    if (g_substitute.active)
        return true;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & kXcr0SseAndYmm) == kXcr0SseAndYmm;
}

bool FeaturePresent(const FeatureBit& f)
{
    DWORD regs[4];
    if (!LeafSupported(f.leaf) || !ExecuteCpuid(f.leaf, regs))
        return false;
    const DWORD value = f.reg == Reg::Ebx ? regs[1] : f.reg == Reg::Ecx ? regs[2] : regs[3];
    return ((value >> f.bit) & 1u) != 0 && (!f.ymm || YmmStateSaved());
}

// The real processor's answers, one bit per row of kFeatureBits; identification is slow under
// a hypervisor, and the answers cannot change.
std::uint32_t RealProcessorFeatures()
{
    static const std::uint32_t bits = [] {
        std::uint32_t b = 0;
        for (std::size_t i = 0; i < std::size(kFeatureBits); ++i)
            if (FeaturePresent(kFeatureBits[i]))
                b |= 1u << i;
        return b;
    }();
    return bits;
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
    for (std::size_t i = 0; i < std::size(kFeatureBits); ++i) {
        if (kFeatureBits[i].feature != ProcessorFeature)
            continue;
        if (g_substitute.active)
            return FeaturePresent(kFeatureBits[i]);
        return (RealProcessorFeatures() >> i) & 1u;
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
