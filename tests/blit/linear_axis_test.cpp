/*
 * Checks BuildLinearAxis, which gives each destination coordinate of one axis two source indices
 * and two weights. The parameterized cases compare every tap with hand-worked doubling and halving
 * examples in both edge modes, where true wraps and false mirrors. The plain tests check a
 * one-texel source, and that every index stays inside the source and the two weights are
 * non-negative and sum to one.
 */
#include "zolk/blit/linear_axis.h"

#include <gtest/gtest.h>

namespace zolk {
namespace {

// One destination coordinate's expectation: the texel at index0 weighted by weight0, plus the
// texel at index1 weighted by weight1.
struct ExpectedTap {
    int index0;
    float weight0;
    int index1;
    float weight1;
};

struct LinearAxisCase {
    const char* name;
    unsigned destination, source;
    bool wrap;
    std::vector<ExpectedTap> taps;
};

class LinearAxisExamples : public testing::TestWithParam<LinearAxisCase> { };

TEST_P(LinearAxisExamples, GivesTheDocumentedTaps)
{
    const LinearAxisCase& c = GetParam();
    const auto taps = BuildLinearAxis(c.destination, c.source, c.wrap);
    ASSERT_TRUE(taps);
    for (unsigned k = 0; k < c.destination; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(taps[k].index0, c.taps[k].index0);
        // Exact float comparison holds because every expected weight is 0, 0.5 or 1, all exact in
        // binary; e.g. k = 0 of Double_Wrap samples -0.5, halfway between s1 (wrapped from -1) and
        // s0.
        EXPECT_EQ(taps[k].weight0, c.taps[k].weight0);
        EXPECT_EQ(taps[k].index1, c.taps[k].index1);
        EXPECT_EQ(taps[k].weight1, c.taps[k].weight1);
    }
}

// Destination coordinate k samples k * ratio - 0.5, so the first tap straddles the left edge.
INSTANTIATE_TEST_SUITE_P(
    Examples, LinearAxisExamples,
    testing::Values(
        // 2 -> 4: (s1 + s0) / 2, s0, (s0 + s1) / 2, s1 with wrap.
        LinearAxisCase{"Double_Wrap", 4, 2, true, {{1, 0.5f, 0, 0.5f}, {0, 1, 1, 0}, {0, 0.5f, 1, 0.5f}, {1, 1, 0, 0}}},
        // The same with mirroring: s0, s0, (s0 + s1) / 2, s1.
        LinearAxisCase{
            "Double_Mirror", 4, 2, false, {{0, 0.5f, 0, 0.5f}, {0, 1, 1, 0}, {0, 0.5f, 1, 0.5f}, {1, 1, 1, 0}}},
        // 4 -> 2: (s3 + s0) / 2 and (s1 + s2) / 2 with wrap; s0 and (s1 + s2) / 2 mirrored.
        LinearAxisCase{"Halve_Wrap", 2, 4, true, {{3, 0.5f, 0, 0.5f}, {1, 0.5f, 2, 0.5f}}},
        LinearAxisCase{"Halve_Mirror", 2, 4, false, {{0, 0.5f, 0, 0.5f}, {1, 0.5f, 2, 0.5f}}}),
    [](const testing::TestParamInfo<LinearAxisCase>& info) { return std::string(info.param.name); });

TEST(LinearAxis, OneTexelSourceIsReadEverywhereWithEitherEdgeMode)
{
    for (const bool wrap : {true, false}) {
        // With one source texel both indices must be 0 in either mode; the weights are not checked
        // here.
        const auto taps = BuildLinearAxis(5, 1, wrap);
        ASSERT_TRUE(taps);
        for (unsigned k = 0; k < 5; ++k) {
            EXPECT_EQ(taps[k].index0, 0);
            EXPECT_EQ(taps[k].index1, 0);
        }
    }
}

TEST(LinearAxis, IndicesStayInsideAndWeightsSumToOne)
{
    for (const bool wrap : {true, false}) {
        // Covers growing, shrinking, a large uneven ratio, equal sizes and a one-texel source;
        // EXPECT_FLOAT_EQ below allows a few units in the last place.
        for (const auto& [destination, source] : {std::pair{7u, 3u}, {3u, 7u}, {1000u, 2048u}, {5u, 5u}, {13u, 1u}}) {
            const auto taps = BuildLinearAxis(destination, source, wrap);
            ASSERT_TRUE(taps);
            for (unsigned k = 0; k < destination; ++k) {
                EXPECT_GE(taps[k].index0, 0);
                EXPECT_LT(taps[k].index0, static_cast<int>(source));
                EXPECT_GE(taps[k].index1, 0);
                EXPECT_LT(taps[k].index1, static_cast<int>(source));
                EXPECT_FLOAT_EQ(taps[k].weight0 + taps[k].weight1, 1.0f);
                EXPECT_GE(taps[k].weight0, 0.0f);
                EXPECT_GE(taps[k].weight1, 0.0f);
            }
        }
    }
}

}  // namespace
}  // namespace zolk
