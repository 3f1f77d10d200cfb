// Shared pieces of the maths tests: a fixture that gives every test a fresh process state, the
// processors and registry values the tests substitute, and comparison helpers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/win32/processor.h"
#include "platform/win32/version.h"
#include "zolk/math/dispatch.h"
#include "zolk/math/mmx_state.h"

namespace zolk::test {

inline constexpr const char* kDirect3DKey = "Software\\Microsoft\\Direct3D";

inline void SetDword(const char* name, DWORD value)
{
    ASSERT_EQ(ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, name, REG_DWORD, &value, 4),
              ERROR_SUCCESS);
}

inline void SetString(const char* name, const char* value)
{
    ASSERT_EQ(ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, name, REG_SZ, value,
                                           static_cast<DWORD>(std::strlen(value) + 1)),
              ERROR_SUCCESS);
}

// Processors described by their identification leaves.
struct Processor {
    const char* name;
    std::vector<CpuidLeaf> leaves;
};

constexpr DWORD kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26;
constexpr DWORD kExtMmx = 1u << 22, kExt3DNow = 1u << 30, k3DNow = 1u << 31;

inline Processor MakeProcessor(const char* name, DWORD standardEdx, DWORD extendedEdx)
{
    return {name,
            {{0, 1, 0, 0, 0},
             {1, 0, 0, 0, standardEdx},
             {0x80000000u, 0x80000001u, 0, 0, 0},
             {0x80000001u, 0, 0, 0, extendedEdx}}};
}

inline void UseProcessor(const Processor& p)
{
    ASSERT_TRUE(ZolkPlatformSubstituteProcessor(p.leaves.data(), p.leaves.size()));
}

// Every test starts as a fresh process would: stubs in the table, no MMX answer, the stand-in's own
// processor and version, an empty registry.
class MathStateTest : public ::testing::Test {
protected:
    void SetUp() override { Restore(); }
    void TearDown() override { Restore(); }

    static void Restore()
    {
        ZolkPlatformResetRegistry();
        ZolkPlatformRestoreProcessor();
        ZolkPlatformRestoreVersion();
        ResetMathDispatchForTesting();
        ResetMmxAnswerForTesting();
    }
};

// The table a binding should produce from the given sets, installed in order.
inline MathImplementationSet Overlay(std::initializer_list<const MathImplementationSet*> sets)
{
    MathImplementationSet result;
#define ZOLK_OVERLAY_SLOT(slot, Name)                                                                                  \
    if (s->Name != nullptr)                                                                                            \
        result.Name = s->Name;
    for (const MathImplementationSet* s : sets) {
        ZOLK_MATH_SLOTS(ZOLK_OVERLAY_SLOT)
    }
#undef ZOLK_OVERLAY_SLOT
    return result;
}

template <class Record>
std::vector<float> Floats(const Record& r)
{
    std::vector<float> v(sizeof(Record) / sizeof(float));
    std::memcpy(v.data(), &r, sizeof(Record));
    return v;
}

inline ZolkMatrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Largest difference relative to the larger of 1 and the expected magnitude.
inline float RelativeDifference(const std::vector<float>& actual, const std::vector<float>& expected)
{
    float scale = 1.0f, diff = 0.0f;
    for (float e : expected)
        scale = std::max(scale, std::fabs(e));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i]) != std::isnan(actual[i]))
            return INFINITY;
        if (!std::isnan(expected[i]))
            diff = std::max(diff, std::fabs(actual[i] - expected[i]));
    }
    return diff / scale;
}

}  // namespace zolk::test
