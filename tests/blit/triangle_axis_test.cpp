/*
 * Checks TriangleAxis, which lists for each source texel of one axis the destination texels it
 * feeds and with what weight. Weights folds those pairs into a source-by-destination matrix and
 * checks every destination index is in range; the parameterized cases compare that matrix with
 * hand-worked ones for halving, doubling, 4 -> 3 and the one-texel extremes in both edge modes.
 * The plain tests cover refused empty sizes, a total of one per destination, merged pairs and
 * dropped negligible weights.
 */
#include "zolk/blit/triangle_axis.h"

#include <gtest/gtest.h>

#include <vector>

namespace zolk {
namespace {

// weights[source][destination]: the total weight, summing the pairs of one source texel.
using WeightMatrix = std::vector<std::vector<float>>;

WeightMatrix Weights(const TriangleAxis& axis, unsigned destinationSize)
{
    // One row per source texel, each starting at zero for every destination.
    WeightMatrix m(axis.SourceSize(), std::vector<float>(destinationSize, 0.0f));
    for (unsigned i = 0; i < axis.SourceSize(); ++i)
        for (const TrianglePair& pair : axis.PairsOf(i)) {
            EXPECT_GE(pair.destination, 0);
            EXPECT_LT(pair.destination, static_cast<int>(destinationSize));
            // Adding rather than assigning keeps the total when one source texel yields several
            // pairs for the same destination.
            m[i][pair.destination] += pair.weight;
        }
    return m;
}

struct TriangleCase {
    const char* name;
    unsigned source, destination;
    bool wrap;
    WeightMatrix weights;  // [source][destination]
};

class TriangleAxisExamples : public testing::TestWithParam<TriangleCase> { };

TEST_P(TriangleAxisExamples, SpreadsEachSourceTexelAsDocumented)
{
    const TriangleCase& c = GetParam();
    TriangleAxis axis;
    // Build takes the source size, then the destination size; true selects wrapping and false
    // mirroring.
    ASSERT_TRUE(axis.Build(c.source, c.destination, c.wrap));
    const WeightMatrix actual = Weights(axis, c.destination);
    for (unsigned i = 0; i < c.source; ++i)
        for (unsigned k = 0; k < c.destination; ++k)
            EXPECT_NEAR(actual[i][k], c.weights[i][k], 2e-6f) << "source " << i << " destination " << k;
}

// Sixteenths are exact in binary; in the 4 -> 3 case each destination column still sums to one,
// e.g. 1/96 + 47/96 + 47/96 + 1/96 = 96/96.
constexpr float kSixteenth = 1.0f / 16;
INSTANTIATE_TEST_SUITE_P(
    Examples, TriangleAxisExamples,
    testing::Values(
        // Interior destination k takes 1/16, 7/16, 7/16, 1/16 from 2k - 1 ... 2k + 2; the first one
        // takes 0.5, 7/16, 1/16 from 0, 1, 2.
        TriangleCase{"Halve8_Mirror",
                     8,
                     4,
                     false,
                     {{0.5f, 0, 0, 0},
                      {7 * kSixteenth, kSixteenth, 0, 0},
                      {kSixteenth, 7 * kSixteenth, 0, 0},
                      {0, 7 * kSixteenth, kSixteenth, 0},
                      {0, kSixteenth, 7 * kSixteenth, 0},
                      {0, 0, 7 * kSixteenth, kSixteenth},
                      {0, 0, kSixteenth, 7 * kSixteenth},
                      {0, 0, 0, 0.5f}}},
        // Source 0 gives 7/16 to destination 0 and, its rising half wrapping, 1/16 to destination 1.
        TriangleCase{"Halve4_Wrap",
                     4,
                     2,
                     true,
                     {{7 * kSixteenth, kSixteenth},
                      {7 * kSixteenth, kSixteenth},
                      {kSixteenth, 7 * kSixteenth},
                      {kSixteenth, 7 * kSixteenth}}},
        // Destination texels s0, 0.75 s0 + 0.25 s1, 0.25 s0 + 0.75 s1, s1.
        TriangleCase{"Double_Mirror", 2, 4, false, {{1, 0.75f, 0.25f, 0}, {0, 0.25f, 0.75f, 1}}},
        // Destination texels 0.75 s0 + 0.25 s1 twice, then 0.25 s0 + 0.75 s1 twice.
        TriangleCase{"Double_Wrap", 2, 4, true, {{0.75f, 0.75f, 0.25f, 0.25f}, {0.25f, 0.25f, 0.75f, 0.75f}}},
        TriangleCase{"FourToThree_Mirror",
                     4,
                     3,
                     false,
                     {{71.0f / 96, 1.0f / 96, 0},
                      {25.0f / 96, 47.0f / 96, 0},
                      {0, 47.0f / 96, 25.0f / 96},
                      {0, 1.0f / 96, 71.0f / 96}}},
        TriangleCase{"ThreeToOne", 3, 1, false, {{1.0f / 3}, {1.0f / 3}, {1.0f / 3}}},
        TriangleCase{"ThreeToOne_Wrap", 3, 1, true, {{1.0f / 3}, {1.0f / 3}, {1.0f / 3}}},
        TriangleCase{"OneToThree_Mirror", 1, 3, false, {{1, 1, 1}}}),
    [](const testing::TestParamInfo<TriangleCase>& info) { return std::string(info.param.name); });

TEST(TriangleAxis, RefusesEmptySizes)
{
    TriangleAxis axis;
    // A zero size on either side makes Build return false.
    EXPECT_FALSE(axis.Build(0, 4, true));
    EXPECT_FALSE(axis.Build(4, 0, false));
}

// No normalisation pass follows, so every destination texel must receive a total weight of one.
TEST(TriangleAxis, EveryDestinationReceivesWeightOne)
{
    for (const bool wrap : {true, false}) {
        for (const auto& [source, destination] :
             {std::pair{2048u, 1000u}, {2048u, 600u}, {7u, 3u}, {3u, 7u}, {5u, 17u}, {100u, 1u}, {1u, 1u}}) {
            TriangleAxis axis;
            ASSERT_TRUE(axis.Build(source, destination, wrap));
            // Totals add in double, keeping the test's own rounding out of the comparison; the
            // sizes include 100 -> 1 and 1 -> 1.
            std::vector<double> total(destination, 0.0);
            for (unsigned i = 0; i < source; ++i)
                for (const TrianglePair& pair : axis.PairsOf(i))
                    total[pair.destination] += pair.weight;
            for (unsigned k = 0; k < destination; ++k)
                EXPECT_NEAR(total[k], 1.0, 1e-4) << source << " -> " << destination << " wrap " << wrap << " at " << k;
        }
    }
}

// Consecutive contributions of one source texel to one destination texel form one pair.
TEST(TriangleAxis, MergesTheTwoHalvesInsideOneDestinationTexel)
{
    TriangleAxis axis;
    // For 3 -> 1 both halves of each source texel's triangle land in destination 0, yet each texel
    // yields one pair.
    ASSERT_TRUE(axis.Build(3, 1, false));
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(axis.PairsOf(i).size(), 1u);
}

// Beyond a ratio of 1 : 100000 every weight is negligible and dropped.
TEST(TriangleAxis, DropsNegligibleWeightsAtExtremeRatios)
{
    TriangleAxis axis;
    // 300000 -> 1 would give each source texel a share near 1/300000; every one is dropped,
    // leaving no pairs.
    ASSERT_TRUE(axis.Build(300000, 1, false));
    EXPECT_TRUE(axis.AllPairs().empty());
}

}  // namespace
}  // namespace zolk
