/*
 * Pins the placement that SpritePosition computes: exact positions for the frame and index pairs
 * that the run tests sample. It also checks a bound for all 100 sprites across frames from 1 to a
 * million.
 */
#include <gtest/gtest.h>

#include "app/demo_app.h"

namespace solvarv1 {
namespace {

struct Placement {
    int frame, index;
    LONG x, y;
};

TEST(SpritePatternTest, SpritesGoWhereThePatternPutsThem)
{
    const Placement placements[] = {
        {1, 0, 799, 166},  {1, 1, 797, 168},   {1, 50, 516, 414},
        {1, 99, 708, 437}, {100, 0, 359, 399}, {1000, 0, 209, 333},
    };
    for (const Placement& p : placements) {
        const POINT at = SpritePosition(p.frame, p.index);
        EXPECT_EQ(at.x, p.x) << "frame " << p.frame << " sprite " << p.index;
        EXPECT_EQ(at.y, p.y) << "frame " << p.frame << " sprite " << p.index;
    }
}

TEST(SpritePatternTest, EverySpriteStaysWithinItsBand)
{
    for (int frame : {1, 2, 77, 500, 12345, 1000000})
        for (int i = 0; i < 100; ++i) {
            const POINT at = SpritePosition(frame, i);
            // These bounds give y from 165 to 565 and x from 200 to 800.
            EXPECT_LE(std::abs(at.y - 365), 200) << frame << "," << i;
            EXPECT_LE(std::abs(at.x - 500), 300) << frame << "," << i;
        }
}

}  // namespace
}  // namespace solvarv1
