/*
 * Binds the dispatched maths entry points to implementation sets chosen from the processor's
 * features. The table starts with one first-call stub per slot. The first call through any slot
 * runs InitMathDispatch(true), and its Bind lays the plain set, then the x87 set, then at most one
 * SIMD family over the table before the stub re-reads its own slot. g_tier keeps the chosen tier,
 * so later calls return it without detecting again. Each install overwrites only the slots its set
 * fills, so the order of installs decides which implementation wins.
 */
#include "zolk/math/dispatch.h"

#include <atomic>
#include <cstddef>

#include "zolk/math/dispatch_table.h"

#include "platform/win32/processor.h"
#include "zolk/core/cpu.h"

namespace zolk {

namespace {

// Fails the build unless each slot number times the pointer size is the member's offset in both
// structs, so a set and the table share one layout.
#define ZOLK_CHECK_SLOT_ORDER(slot, Name)                                                                              \
    static_assert(offsetof(MathImplementationSet, Name) == (slot) * sizeof(void*), "slot order");                      \
    static_assert(offsetof(MathDispatchTable, Name) == (slot) * sizeof(void*), "slot order");
ZOLK_MATH_SLOTS(ZOLK_CHECK_SLOT_ORDER)
#undef ZOLK_CHECK_SLOT_ORDER
static_assert(sizeof(MathImplementationSet) == kMathSlotCount * sizeof(void*));

template <auto Slot, class F>
struct FirstCallStub;

// Binds the whole table, then calls whatever this slot now holds.
template <auto Slot, class R, class... A>
struct FirstCallStub<Slot, R (*)(A...)> {
    static R Call(A... args)
    {
        InitMathDispatch(true);
        // Re-reads the slot after binding, so the arguments reach whatever implementation was
        // installed for it.
        return (g_mathDispatchTable.*Slot).load(std::memory_order_relaxed)(args...);
    }
};

#define ZOLK_STUB(Name) &FirstCallStub<&MathDispatchTable::Name, decltype(&::Zolk##Name)>::Call
// Written before any slot, so that a racing caller returns from InitMathDispatch at once.
std::atomic<MathTier> g_tier{MathTierUndetected};

void Install(const MathImplementationSet& set)
{
#define ZOLK_INSTALL_SLOT(slot, Name)                                                                                  \
    if (set.Name != nullptr)                                                                                           \
        g_mathDispatchTable.Name.store(set.Name, std::memory_order_relaxed);
    ZOLK_MATH_SLOTS(ZOLK_INSTALL_SLOT)
#undef ZOLK_INSTALL_SLOT
}

void InstallThreeDNow()
{
    const DWORD word = QueryAmdFeatureWord();
    // Example: a word of 0x3A1 has all four bits, so the 3DNow! set goes in with the Athlon set
    // over it, while 0xA1 gets the 3DNow! set alone.
    constexpr DWORD kMmx = 0x20, k3DNow = 0x80, kExtended3DNow = 0x100, kMmxExtensions = 0x200;
    if ((word & (kMmx | k3DNow)) != (kMmx | k3DNow))
        return;
    Install(ThreeDNowSet);
    if ((word & (kExtended3DNow | kMmxExtensions)) == (kExtended3DNow | kMmxExtensions))
        Install(AthlonSet);
}

MathTier Bind()
{
    g_tier.store(MathTierPlain, std::memory_order_relaxed);
    Install(PlainMathTable);
    // The x87 set goes over the plain one, and a SIMD set installed below replaces only the slots
    // it fills.
    Install(X87Set);
    if (SimdDisabledBySwitch())
        return MathTierPlain;

    MathTier tier = MathTierPlain;
    // 3DNow! is tried first, so a processor that reports it never gets the SSE2 or SSE sets here,
    // even if it has them.
    if (IsProcessorFeatureUsable(PF_3DNOW_INSTRUCTIONS_AVAILABLE)) {
        InstallThreeDNow();
        tier = MathTier3DNow;
    } else if (IsProcessorFeatureUsable(PF_XMMI64_INSTRUCTIONS_AVAILABLE)) {
        Install(Sse2Set);
        tier = MathTierSse2;
    } else if (IsProcessorFeatureUsable(PF_XMMI_INSTRUCTIONS_AVAILABLE)) {
        Install(SseSet);
        tier = MathTierSse;
    }
    g_tier.store(tier, std::memory_order_relaxed);
    return tier;
}

}  // namespace

#define ZOLK_MATH_TABLE_STUB(slot, Name) {ZOLK_STUB(Name)},
constinit MathDispatchTable g_mathDispatchTable = {ZOLK_MATH_SLOTS(ZOLK_MATH_TABLE_STUB)};
#undef ZOLK_MATH_TABLE_STUB

MathTier InitMathDispatch(bool enable)
{
    // Installing the plain set replaces only the slots it fills, and the rest keep what they held.
    if (!enable) {
        Install(PlainMathTable);
        g_tier.store(MathTierUndetected, std::memory_order_relaxed);
        return MathTierUndetected;
    }
    const MathTier tier = g_tier.load(std::memory_order_relaxed);
    if (tier != MathTierUndetected)
        return tier;
    return Bind();
}

MathImplementationSet CurrentMathTable()
{
    MathImplementationSet set;
#define ZOLK_READ_SLOT(slot, Name) set.Name = g_mathDispatchTable.Name.load(std::memory_order_relaxed);
    ZOLK_MATH_SLOTS(ZOLK_READ_SLOT)
#undef ZOLK_READ_SLOT
    return set;
}

MathImplementationSet FirstCallStubs()
{
    MathImplementationSet set;
#define ZOLK_STUB_SLOT(slot, Name) set.Name = ZOLK_STUB(Name);
    ZOLK_MATH_SLOTS(ZOLK_STUB_SLOT)
#undef ZOLK_STUB_SLOT
    return set;
}

void ResetMathDispatchForTesting()
{
    // Every stub pointer is non-null, so this overwrites all 57 slots.
    Install(FirstCallStubs());
    g_tier.store(MathTierUndetected, std::memory_order_relaxed);
}

}  // namespace zolk
