/*
 * Checks that the rasteriser clips what it draws: transformed vertices through the viewport and a
 * perspective projection, pretransformed vertices far outside the target, and vertices that cannot
 * be drawn. ClippingTest sends LVertex lists through DrawPrimitives with the fixture's targets_
 * and state_, and counts fully white pixels.
 */
#include <cmath>
#include <limits>

#include "raster_test_support.h"

namespace zolk::platform::raster::testing {
namespace {

class ClippingTest : public RasterTest {
protected:
    // The vertex count comes from the vector, but the primitive count must be given to match the
    // type, e.g. a four-vertex fan is two.
    HRESULT DrawTransformed(const std::vector<LVertex>& v, UINT primitives, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST)
    {
        return DrawPrimitives(targets_, state_, type, primitives, v.data(), UINT(v.size()), sizeof(LVertex),
                              kLVertexFormat);
    }

    // Only exact white counts, the colour every vertex here carries.
    int CoveredPixels() const { return int(std::count(pixels_.begin(), pixels_.end(), 0xFFFFFFFFu)); }
};

TEST_F(ClippingTest, TriangleBeyondEveryEdgeFillsTheViewportExactly)
{
    // Identity transforms: clip space is the viewport. The triangle reaches far past all four edges.
    const std::vector<LVertex> huge = {
        {-50, -50, 0.5f, ~0u, 0, 0}, {200, -50, 0.5f, ~0u, 0, 0}, {-50, 200, 0.5f, ~0u, 0, 0}};
    ASSERT_EQ(DrawTransformed(huge, 1), S_OK);
    EXPECT_EQ(CoveredPixels(), 16 * 16);
}

TEST_F(ClippingTest, ViewportLimitsDrawingAndMapsClipSpace)
{
    // Origin (4, 2) and size 8 x 6: clip x -1..1 maps to pixels 4..12 and clip y 1..-1 to pixels
    // 2..8, so 48 pixels.
    state_.viewport = D3DVIEWPORT8{4, 2, 8, 6, 0.0f, 1.0f};
    const std::vector<LVertex> full = {
        {-1, 1, 0.5f, ~0u, 0, 0}, {1, 1, 0.5f, ~0u, 0, 0}, {1, -1, 0.5f, ~0u, 0, 0}, {-1, -1, 0.5f, ~0u, 0, 0}};
    ASSERT_EQ(DrawTransformed(full, 2, D3DPT_TRIANGLEFAN), S_OK);
    // Clip-space corners land on the viewport's pixel edges (4, 2) and (12, 8).
    EXPECT_EQ(CoveredPixels(), 8 * 6);
    EXPECT_EQ(At(4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(At(11, 7), 0xFFFFFFFFu);
    EXPECT_EQ(At(3, 2), kBackground);
    EXPECT_EQ(At(12, 7), kBackground);
}

TEST_F(ClippingTest, NearPlaneCutsTrianglesThatReachBehindTheEye)
{
    // A perspective projection (near 1, far 100, 90 degrees); the triangle runs from z = 2 to z = -2.
    D3DMATRIX& p = state_.projection;
    p = D3DMATRIX{};
    p._11 = 1;
    p._22 = 1;
    // With _34 = 1, w is view z, and depth is (100/99)(z - 1) / z: 0 at z = 1, negative for z
    // below 1, so that part is clipped.
    p._33 = 100.0f / 99.0f;
    p._34 = 1;
    p._43 = -100.0f / 99.0f;
    const std::vector<LVertex> tri = {{-2, -1, 2, ~0u, 0, 0}, {2, -1, 2, ~0u, 0, 0}, {0, -1, -2, ~0u, 0, 0}};
    ASSERT_EQ(DrawTransformed(tri, 1), S_OK);
    // Only the part in front of the near plane (z >= 1) is drawn, all of it below the horizon.
    EXPECT_GT(CoveredPixels(), 0);
    // Every vertex has y = -1, so y / w is negative wherever w is positive, and rows 0 to 7 must
    // stay empty.
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 16; ++x)
            EXPECT_EQ(At(x, y), kBackground) << x << "," << y;

    // Entirely behind the eye: nothing.
    MakeTarget(16, 16);
    const std::vector<LVertex> behind = {{-2, -1, -2, ~0u, 0, 0}, {2, -1, -2, ~0u, 0, 0}, {0, 1, -3, ~0u, 0, 0}};
    ASSERT_EQ(DrawTransformed(behind, 1), S_OK);
    EXPECT_EQ(CoveredPixels(), 0);
}

TEST_F(ClippingTest, PretransformedFarOutsideIsClippedToTheGuardBand)
{
    // The check requires all 256 pixels to be drawn despite coordinates near 1e7.
    const std::vector<TLVertex> huge = {
        {-1e7f, -1e7f, 0.5f, 1, ~0u, 0, 0}, {3e7f, -1e7f, 0.5f, 1, ~0u, 0, 0}, {-1e7f, 3e7f, 0.5f, 1, ~0u, 0, 0}};
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, huge, 1), S_OK);
    EXPECT_EQ(CoveredPixels(), 16 * 16);
}

TEST_F(ClippingTest, VerticesThatCannotBeDrawnDropOnlyTheirTriangles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The first three triangles each cover (1, 1) and carry one bad value: NaN x, infinite u, rhw
    // 0.
    const std::vector<TLVertex> triangles = {
        // clang-format off
        {nan, 0, 0.5f, 1, ~0u, 0, 0}, {8, 0, 0.5f, 1, ~0u, 0, 0},   {0, 8, 0.5f, 1, ~0u, 0, 0},
        {0, 0, 0.5f, 1, ~0u, inf, 0}, {8, 0, 0.5f, 1, ~0u, 0, 0},   {0, 8, 0.5f, 1, ~0u, 0, 0},
        {0, 0, 0.5f, 0, ~0u, 0, 0},   {8, 0, 0.5f, 1, ~0u, 0, 0},   {0, 8, 0.5f, 1, ~0u, 0, 0},
        {8, 8, 0.5f, 1, ~0u, 0, 0},   {16, 8, 0.5f, 1, ~0u, 0, 0},  {8, 16, 0.5f, 1, ~0u, 0, 0},
        // clang-format on
    };
    // The call still succeeds; only the three bad triangles are skipped.
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, triangles, 4), S_OK);
    EXPECT_EQ(At(1, 1), kBackground);
    EXPECT_EQ(At(9, 9), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace zolk::platform::raster::testing
