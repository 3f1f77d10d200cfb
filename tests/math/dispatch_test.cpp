/*
 * Tests the math dispatch, which fills a table of slots from implementation sets chosen by
 * processor, platform version and registry switches. A MathStateTest fixture and helpers
 * substitute the processor, version and registry values, and reset the dispatch between cases. The
 * tests cover stubs that bind on their first call, binding that stays until
 * InitMathDispatch(false), the tier and set overlay for each processor, and the slot counts of
 * each set. They also cover 9x version limits on SSE, feature queries, the AMD feature word, the
 * two PSGP switches, and the cached MMX answer with its DisableMMX override.
 */
#include <string>
#include <vector>

#include "math_test_support.h"
#include "slot_calls.h"
#include "zolk/core/direct3d_registry.h"
#include "zolk/math/mmx.h"

namespace zolk::test {
namespace {

const Processor kPentium4 = MakeProcessor("Pentium4", kMmx | kSse | kSse2, 0);
const Processor kPentium3 = MakeProcessor("Pentium3", kMmx | kSse, 0);
const Processor kK6 = MakeProcessor("K6-2", kMmx, k3DNow);
const Processor kAthlonXp = MakeProcessor("AthlonXP", kMmx | kSse, kExtMmx | kExt3DNow | k3DNow);
// An artificial processor that reports 3DNow! but not MMX, used to separate tier detection from
// set selection.
const Processor k3DNowWithoutMmx = MakeProcessor("3DNowWithoutMmx", 0, k3DNow);
const Processor kPentium = MakeProcessor("Pentium", kMmx, 0);

using DispatchTest = MathStateTest;

// --- The first call binds ---------------------------------------------------------------------------

TEST_F(DispatchTest, EveryEntryPointBindsOnItsFirstCallAndAnswersLikeTheBoundSet)
{
    // Both calls get the same fixed inputs, so their outputs can be compared exactly.
    const SlotInputs in = FixedInputs();
    UseProcessor(kPentium4);
    for (const SlotCase& c : AllSlotCases()) {
        SCOPED_TRACE(c.name);
        // Each case starts from the first-call stubs so that its own entry point does the binding.
        ResetMathDispatchForTesting();
        ASSERT_EQ(CurrentMathTable(), FirstCallStubs());
        const std::vector<float> first = c.call(nullptr, in);
        const MathImplementationSet bound = CurrentMathTable();
        // Overlay lays sets in order, each later set replacing the slots it fills. On a Pentium 4
        // this gives plain, then x87, then SSE2.
        EXPECT_EQ(bound, Overlay({&PlainMathTable, &X87Set, &Sse2Set}));
        // Once bound, the call reports the tier without detecting again.
        EXPECT_EQ(InitMathDispatch(true), MathTierSse2);
        // The stub's answer is the bound implementation's answer.
        EXPECT_EQ(first, c.call(&bound, in));
    }
}

TEST_F(DispatchTest, BindingHappensOnceUntilDisabled)
{
    UseProcessor(kPentium4);
    EXPECT_EQ(InitMathDispatch(true), MathTierSse2);
    UseProcessor(kPentium);
    // The dispatch was already bound to SSE2, so switching to an MMX-only processor does not
    // change the answer.
    EXPECT_EQ(InitMathDispatch(true), MathTierSse2);  // no second detection

    // Passing false unbinds and leaves the plain table. The next true call detects again and finds
    // the MMX-only processor, which still gets the x87 overlay.
    EXPECT_EQ(InitMathDispatch(false), MathTierUndetected);
    EXPECT_EQ(CurrentMathTable(), PlainMathTable);
    EXPECT_EQ(InitMathDispatch(true), MathTierPlain);
    EXPECT_EQ(CurrentMathTable(), Overlay({&PlainMathTable, &X87Set}));
}

// --- Tiers by processor -------------------------------------------------------------------------------

struct TierCase {
    const Processor* processor;
    MathTier tier;
    std::vector<const MathImplementationSet*> sets;
};

TEST_F(DispatchTest, EachProcessorGetsItsTier)
{
    // The Athlon XP has SSE but lands on the 3DNow! tier with the extra Athlon set on top. The K6
    // gets only the 3DNow! set.
    const TierCase cases[] = {
        {&kPentium4, MathTierSse2, {&PlainMathTable, &X87Set, &Sse2Set}},
        {&kPentium3, MathTierSse, {&PlainMathTable, &X87Set, &SseSet}},
        {&kK6, MathTier3DNow, {&PlainMathTable, &X87Set, &ThreeDNowSet}},
        {&kAthlonXp, MathTier3DNow, {&PlainMathTable, &X87Set, &ThreeDNowSet, &AthlonSet}},
        // 3DNow! is usable but the set needs MMX: the tier is recorded, no slot changes.
        {&k3DNowWithoutMmx, MathTier3DNow, {&PlainMathTable, &X87Set}},
        {&kPentium, MathTierPlain, {&PlainMathTable, &X87Set}},
    };
    for (const TierCase& c : cases) {
        SCOPED_TRACE(c.processor->name);
        ResetMathDispatchForTesting();
        UseProcessor(*c.processor);
        EXPECT_EQ(InitMathDispatch(true), c.tier);
        // Starts from an empty set and overlays each listed set in turn, the same way the dispatch
        // stacks them.
        MathImplementationSet expected;
        for (const MathImplementationSet* s : c.sets)
            expected = Overlay({&expected, s});
        EXPECT_EQ(CurrentMathTable(), expected);
    }
}

TEST_F(DispatchTest, ProcessorWithoutIdentificationInstructionStaysPlain)
{
    // When the identification instruction faults, the tier is plain but the x87 set is still
    // applied.
    ZolkPlatformSubstituteFaultingCpuid();
    EXPECT_EQ(InitMathDispatch(true), MathTierPlain);
    EXPECT_EQ(CurrentMathTable(), Overlay({&PlainMathTable, &X87Set}));
}

TEST_F(DispatchTest, SetsReplaceTheSlotsTheyClaim)
{
    auto count = [](const MathImplementationSet& s) {
        int n = 0;
// ZOLK_MATH_SLOTS expands the macro once per slot, so this counts the non-null slots of a set.
#define ZOLK_COUNT_SLOT(slot, Name) n += s.Name != nullptr;
        ZOLK_MATH_SLOTS(ZOLK_COUNT_SLOT)
#undef ZOLK_COUNT_SLOT
        return n;
    };
    // There are 57 slots in all, and the plain table fills each of them. The 3DNow! set also fills
    // all 57, while the other sets fill only some.
    EXPECT_EQ(count(PlainMathTable), 57);
    EXPECT_EQ(count(X87Set), 8);
    EXPECT_EQ(count(SseSet), 33);
    EXPECT_EQ(count(Sse2Set), 34);
    EXPECT_EQ(Sse2Set.QuaternionSlerp, nullptr);
    EXPECT_EQ(Sse2Set.MatrixRotationYawPitchRoll, nullptr);
    EXPECT_EQ(count(ThreeDNowSet), 57);
    EXPECT_EQ(count(AthlonSet), 5);
    // The SSE2 set keeps the SSE routines where SSE2 adds nothing, and leaves the quaternion inverse alone.
    EXPECT_EQ(Sse2Set.Vec2Transform, SseSet.Vec2Transform);
    EXPECT_EQ(Sse2Set.Vec4BaryCentric, SseSet.Vec4BaryCentric);
    EXPECT_NE(Sse2Set.MatrixInverse, SseSet.MatrixInverse);
    EXPECT_EQ(Sse2Set.QuaternionInverse, nullptr);
    EXPECT_NE(SseSet.QuaternionInverse, nullptr);
    // The 3DNow! set has routines of its own except where a slot only combines other entry points.
    std::vector<std::string> plainIn3DNow;
// Collects the names of slots where the 3DNow! set reuses the plain routine. The test expects
// exactly these eight.
#define ZOLK_PLAIN_IN_3DNOW(slot, Name)                                                                                \
    if (ThreeDNowSet.Name == PlainMathTable.Name)                                                                      \
        plainIn3DNow.push_back(#Name);
    ZOLK_MATH_SLOTS(ZOLK_PLAIN_IN_3DNOW)
#undef ZOLK_PLAIN_IN_3DNOW
    EXPECT_EQ(plainIn3DNow,
              (std::vector<std::string>{"Vec3Project", "Vec3Unproject", "QuaternionBaryCentric", "MatrixTransformation",
                                        "MatrixRotationYawPitchRoll", "MatrixAffineTransformation", "QuaternionSquad",
                                        "QuaternionSquadSetup"}));
}

// --- The 9x platform ----------------------------------------------------------------------------------

struct VersionCase {
    const char* name;
    DWORD platform, major, minor, build;
    const Processor* processor;
    MathTier tier;
};

TEST_F(DispatchTest, NineXPlatformUsesSseOnlyWhenItSavesTheRegisters)
{
    // On the Windows (9x) platform, SSE and SSE2 tiers are refused on 4.0 and on 4.10 build 1372,
    // and allowed from 4.10 build 1373 onward and on 4.90. Having 4.10 in the build number's high
    // word does not stop build 1373 qualifying. 3DNow! stays usable on 4.0. NT 4 gets SSE, and
    // Win32s stays plain even with SSE2.
    const VersionCase cases[] = {
        {"95 with SSE2", VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950, &kPentium4, MathTierPlain},
        {"95 with SSE", VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950, &kPentium3, MathTierPlain},
        {"95 with 3DNow!", VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950, &kK6, MathTier3DNow},
        {"98 beta", VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1372, &kPentium4, MathTierPlain},
        {"98", VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1998, &kPentium4, MathTierSse2},
        {"98 build in low word", VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A0000u | 1373, &kPentium3, MathTierSse},
        {"Me", VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000, &kPentium3, MathTierSse},
        {"NT 4", VER_PLATFORM_WIN32_NT, 4, 0, 1381, &kPentium3, MathTierSse},
        {"Win32s", VER_PLATFORM_WIN32s, 3, 10, 0, &kPentium4, MathTierPlain},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMathDispatchForTesting();
        UseProcessor(*c.processor);
        OSVERSIONINFOA v{};
        v.dwPlatformId = c.platform;
        v.dwMajorVersion = c.major;
        v.dwMinorVersion = c.minor;
        v.dwBuildNumber = c.build;
        ZolkPlatformSubstituteVersion(&v);
        EXPECT_EQ(InitMathDispatch(true), c.tier);
    }
}

TEST_F(DispatchTest, FailingVersionQueryMakesEveryFeatureUnusable)
{
    // A null version stands for a failed query. All four features then read as unusable, MMX
    // included, and the tier is plain.
    ZolkPlatformSubstituteVersion(nullptr);
    for (DWORD feature : {PF_XMMI_INSTRUCTIONS_AVAILABLE, PF_3DNOW_INSTRUCTIONS_AVAILABLE,
                          PF_XMMI64_INSTRUCTIONS_AVAILABLE, PF_MMX_INSTRUCTIONS_AVAILABLE})
        EXPECT_EQ(IsProcessorFeatureUsable(feature), 0u) << feature;
    EXPECT_EQ(InitMathDispatch(true), MathTierPlain);
}

TEST_F(DispatchTest, NtAsksThePlatformForOtherFeatures)
{
    // On the default platform each answer follows the substituted processor's feature bits.
    UseProcessor(kPentium4);
    EXPECT_NE(IsProcessorFeatureUsable(PF_MMX_INSTRUCTIONS_AVAILABLE), 0u);
    EXPECT_EQ(IsProcessorFeatureUsable(PF_3DNOW_INSTRUCTIONS_AVAILABLE), 0u);
    UseProcessor(kK6);
    EXPECT_NE(IsProcessorFeatureUsable(PF_3DNOW_INSTRUCTIONS_AVAILABLE), 0u);
    EXPECT_EQ(IsProcessorFeatureUsable(PF_XMMI64_INSTRUCTIONS_AVAILABLE), 0u);
}

TEST_F(DispatchTest, AmdFeatureWordFollowsTheIdentificationLeaves)
{
    UseProcessor(kAthlonXp);
    // The results are 0x3A7 for the Athlon XP, 0xA7 for the K6, 0x23 when leaf 0x80000000 reports
    // no feature leaf beyond itself, and 0x1 when the identification instruction faults.
    EXPECT_EQ(QueryAmdFeatureWord(), 0x1u | 0x2 | 0x20 | 0x4 | 0x80 | 0x100 | 0x200);
    UseProcessor(kK6);
    EXPECT_EQ(QueryAmdFeatureWord(), 0x1u | 0x2 | 0x20 | 0x4 | 0x80);
    const std::vector<CpuidLeaf> noExtendedLeaves = {
        {0, 1, 0, 0, 0}, {1, 0, 0, 0, kMmx}, {0x80000000u, 0x80000000u, 0, 0, 0}};
    ASSERT_TRUE(ZolkPlatformSubstituteProcessor(noExtendedLeaves.data(), noExtendedLeaves.size()));
    EXPECT_EQ(QueryAmdFeatureWord(), 0x1u | 0x2 | 0x20);
    ZolkPlatformSubstituteFaultingCpuid();
    EXPECT_EQ(QueryAmdFeatureWord(), 0x1u);
}

// --- Registry switches --------------------------------------------------------------------------------

enum class Value { Absent, Zero, One, Two, StringOne };

struct SwitchCase {
    Value disablePsgp, disableOwn;
    bool simdAllowed;
};

// Absent writes nothing. StringOne writes "1" as REG_SZ instead of a DWORD.
void Apply(const char* name, Value v)
{
    switch (v) {
    case Value::Absent:
        break;
    case Value::Zero:
        SetDword(name, 0);
        break;
    case Value::One:
        SetDword(name, 1);
        break;
    case Value::Two:
        SetDword(name, 2);
        break;
    case Value::StringOne:
        SetString(name, "1");
        break;
    }
}

TEST_F(DispatchTest, RegistrySwitchesDecideWhetherSimdSetsAreAllowed)
{
    // Only a DWORD 1 disables SIMD. 2, 0 and the string "1" do not. A DWORD 1 in DisableZOLKPSGP
    // disables it whatever DisablePSGP says, while a DWORD 0 there overrides a DisablePSGP of 1.
    const SwitchCase cases[] = {
        // clang-format off
        {Value::Absent, Value::Absent, true},   {Value::One, Value::Absent, false},
        {Value::Two, Value::Absent, true},      {Value::Zero, Value::Absent, true},
        {Value::One, Value::Zero, true},        {Value::Zero, Value::One, false},
        {Value::Absent, Value::One, false},     {Value::StringOne, Value::Absent, true},
        {Value::One, Value::StringOne, false},  {Value::Absent, Value::Two, true},
        // clang-format on
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.disablePsgp) << "/" << int(c.disableOwn));
        // Clears the registry so that the previous case's values do not carry over.
        ZolkPlatformResetRegistry();
        ResetMathDispatchForTesting();
        UseProcessor(kPentium4);
        Apply("DisablePSGP", c.disablePsgp);
        Apply("DisableZOLKPSGP", c.disableOwn);
        EXPECT_EQ(InitMathDispatch(true), c.simdAllowed ? MathTierSse2 : MathTierPlain);
    }
}

TEST_F(DispatchTest, DisabledSimdStillUsesTheX87Normalisation)
{
    SetDword("DisablePSGP", 1);
    const ZolkVector3 v = {1.0f, 2.0f, 3.0f};
    ZolkVector3 out;
    // This first call binds the table with SIMD disabled. The Vec3 slot still gets the x87
    // routine, while the Vec4 slot stays plain.
    ZolkVec3Normalize(&out, &v);
    EXPECT_EQ(CurrentMathTable().Vec3Normalize, X87Set.Vec3Normalize);
    EXPECT_EQ(CurrentMathTable().Vec4Normalize, PlainMathTable.Vec4Normalize);
    ZolkVector3 expected;
    X87Set.Vec3Normalize(&expected, &v);
    EXPECT_EQ(Floats(out), Floats(expected));
}

TEST_F(DispatchTest, ReadDirect3DDwordChecksPresenceSizeAndType)
{
    DWORD value = 77;
    // No value is stored yet, so the read fails.
    EXPECT_EQ(ReadDirect3DDword(REG_DWORD, "DisablePSGP", &value, 4), 0);
    SetDword("DisablePSGP", 5);
    EXPECT_EQ(ReadDirect3DDword(REG_DWORD, "DisablePSGP", &value, 4), 1);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(ReadDirect3DDword(REG_SZ, "DisablePSGP", &value, 4), 0);
    WORD small = 0;
    // A 2-byte buffer is too small for the 4-byte DWORD, so the read is refused.
    EXPECT_EQ(ReadDirect3DDword(REG_DWORD, "DisablePSGP", &small, 2), 0);
    SetString("DisablePSGP", "1");
    char text[8] = {};
    EXPECT_EQ(ReadDirect3DDword(REG_SZ, "DisablePSGP", text, sizeof(text)), 1);
    EXPECT_STREQ(text, "1");
}

// --- MMX ------------------------------------------------------------------------------------------------

TEST_F(DispatchTest, MmxAvailableOnAProcessorWithMmx)
{
    // The fixture's processor has MMX. The first answer is cached, so changing the processor has
    // no effect until ResetMmxAnswerForTesting clears it.
    EXPECT_EQ(IsMmxAvailable(), 1);
    UseProcessor(MakeProcessor("no MMX", 0, 0));
    EXPECT_EQ(IsMmxAvailable(), 1);  // the first answer is kept
    ResetMmxAnswerForTesting();
    EXPECT_EQ(IsMmxAvailable(), 0);
}

TEST_F(DispatchTest, DisableMmxSticksForTheRestOfTheProcess)
{
    SetDword("DisableMMX", 1);
    EXPECT_EQ(IsMmxAvailable(), 0);
    // The 0 answer stays cached after the value is deleted.
    ASSERT_EQ(ZolkPlatformRemoveRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, "DisableMMX"), ERROR_SUCCESS);
    EXPECT_EQ(IsMmxAvailable(), 0);
}

TEST_F(DispatchTest, DisableMmxOfTheWrongTypeOrZeroIsIgnored)
{
    // A string "1" or a DWORD 0 leaves MMX available.
    SetString("DisableMMX", "1");
    EXPECT_EQ(IsMmxAvailable(), 1);
    ResetMmxAnswerForTesting();
    SetDword("DisableMMX", 0);
    EXPECT_EQ(IsMmxAvailable(), 1);
}

TEST_F(DispatchTest, DisableMmxTurnsOffAnEarlierYes)
{
    EXPECT_EQ(IsMmxAvailable(), 1);
    // A nonzero DisableMMX still turns a cached yes into 0. The switch is checked after the first
    // answer, while the processor is not.
    SetDword("DisableMMX", 7);
    EXPECT_EQ(IsMmxAvailable(), 0);
}

}  // namespace
}  // namespace zolk::test
