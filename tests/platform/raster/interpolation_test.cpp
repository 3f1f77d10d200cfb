#include "raster_test_support.h"

namespace zolk::platform::raster::testing {
namespace {

int Red(DWORD c) { return int((c >> 16) & 0xFF); }

TEST_F(RasterTest, ColourIsInterpolatedWithPerspective)
{
    // v1 is four times as far as v0 and v2 (rhw 0.25 against 1). At pixel (5, 1) the screen-space
    // weights are 0.4, 0.5, 0.1; perspective-correct red = 0.5 * 0.25 * 255 / 0.625 = 51, where a
    // screen-linear blend would give 127.5.
    MakeTarget(16, 16);
    const std::vector<TLVertex> tri = {{0, 0, 0.5f, 1.0f, 0xFF000000, 0, 0},
                                       {10, 0, 0.5f, 0.25f, 0xFFFF0000, 0, 0},
                                       {0, 10, 0.5f, 1.0f, 0xFF000000, 0, 0}};
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, tri, 1), S_OK);
    EXPECT_EQ(Red(At(5, 1)), 51);
    EXPECT_EQ(Red(At(0, 0)), 0);
    EXPECT_EQ(Red(At(0, 5)), 0);
    // Along the far vertex's edge red grows faster and faster: (2, 0) 0.2 -> 0.2*0.25/0.85 * 255 = 15.
    EXPECT_EQ(Red(At(2, 0)), 15);
    EXPECT_EQ(Red(At(6, 0)), 70);  // 0.6*0.25/(0.4+0.15) of 255 = 69.55
}

TEST_F(RasterTest, EqualDepthsInterpolateLinearlyAndFlatShadingUsesTheFirstVertex)
{
    const std::vector<TLVertex> tri = {
        {0, 0, 0.5f, 1, 0xFF000000, 0, 0}, {10, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {0, 10, 0.5f, 1, 0xFF0000FF, 0, 0}};
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, tri, 1), S_OK);
    EXPECT_EQ(At(4, 0), 0xFF660000u);  // red 0.4 of 255
    EXPECT_EQ(At(2, 4), 0xFF330066u);  // red 0.2, blue 0.4 of 255

    MakeTarget(16, 16);
    state_.shadeMode = D3DSHADE_FLAT;
    const std::vector<TLVertex> flat = {
        {10, 0, 0.5f, 1, 0xFF00FF00, 0, 0}, {0, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {0, 10, 0.5f, 1, 0xFF0000FF, 0, 0}};
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, flat, 1), S_OK);
    EXPECT_EQ(At(2, 4), 0xFF00FF00u);
    EXPECT_EQ(At(0, 0), 0xFF00FF00u);
}

TEST_F(RasterTest, TextureCoordinatesFollowPerspectiveToo)
{
    // A 2x1 texture, black then white; u runs 0..1 towards the far vertex. Point sampling turns
    // white where u >= 0.5, which with perspective is only at 0.8 of the way across.
    const DWORD texels[2] = {0xFF000000, 0xFFFFFFFF};
    const TextureView texture = OneLevel(D3DFMT_A8R8G8B8, texels, 8, 2, 1);
    MakeTarget(16, 4);
    SampleOnly(&texture);
    const std::vector<TLVertex> quad = {{0, 0, 0.5f, 1.0f, ~0u, 0, 0.5f},
                                        {10, 0, 0.5f, 0.25f, ~0u, 1, 0.5f},
                                        {10, 4, 0.5f, 0.25f, ~0u, 1, 0.5f},
                                        {0, 4, 0.5f, 1.0f, ~0u, 0, 0.5f}};
    ASSERT_EQ(Draw(D3DPT_TRIANGLEFAN, quad, 2), S_OK);
    EXPECT_EQ(At(7, 1), 0xFF000000u);  // u = 0.7*0.25/(0.3+0.175) = 0.368
    EXPECT_EQ(At(9, 1), 0xFFFFFFFFu);  // u = 0.9*0.25/(0.1+0.225) = 0.692
}

}  // namespace
}  // namespace zolk::platform::raster::testing
