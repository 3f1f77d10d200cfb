/*
 * Checks which pixels the rasteriser covers: rectangles against the pixel-centre rule, triangles
 * sharing edges counted by additive blending, culling by screen winding, strip winding, and
 * rejection of malformed draws. Coverage() gives a '#' or '.' map that the rectangle cases rebuild
 * by hand; SharedEdgeTest turns the blue byte into a per-pixel hit count.
 */
#include <cmath>
#include <string>

#include "raster_test_support.h"

namespace zolk::platform::raster::testing {
namespace {

// One rectangle and the inclusive pixel box it should cover on a fresh 16 x 16 target.
struct RectCase {
    const char* name;
    float left, top, right, bottom;
    int firstX, firstY, lastX, lastY;  // expected covered pixels, inclusive; first > last: none
};

TEST_F(RasterTest, RectanglesCoverThePixelsWhoseCentresTheyContain)
{
    // Pixel centres sit at integer coordinates; left and top edges own the centres on them.
    const RectCase cases[] = {
        {"integer corners", 0, 0, 4, 4, 0, 0, 3, 3},
        {"sprite half-pixel offset", -0.5f, -0.5f, 3.5f, 1.5f, 0, 0, 3, 1},
        {"centres on every edge", 1, 2, 3, 5, 1, 2, 2, 4},
        {"sub-pixel inside", 0.51f, 0.49f, 2.49f, 2.51f, 1, 1, 2, 2},
        {"one sub-pixel step short", 1.0f + 1.0f / 256, 1, 3, 3, 2, 1, 2, 2},
        {"between centres", 0.2f, 0.2f, 0.8f, 0.8f, 1, 1, 0, 0},
        {"beyond the target", 14.5f, -3, 40, 1.5f, 15, 0, 15, 1},
    };
    // Each case gets a new target, so coverage from earlier cases cannot leak in. Examples:
    // "centres on every edge" keeps centre 1 on the left but drops 3 on the right, giving columns
    // 1 to 2. "One sub-pixel step short" moves the left edge just past centre 1, so coverage
    // starts at 2; "beyond the target" is cut to column 15.
    for (const RectCase& c : cases) {
        MakeTarget(16, 16);
        ASSERT_EQ(DrawRect(c.left, c.top, c.right, c.bottom, 0xFFFFFFFF), S_OK);
        // The same row-by-row layout, one newline per row, that Coverage() is compared in.
        std::string expected;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                expected += (x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY) ? '#' : '.';
            expected += '\n';
        }
        EXPECT_EQ(Coverage(), expected) << c.name;
    }
}

class SharedEdgeTest : public RasterTest {
protected:
    // Every draw adds one to each channel it touches, so a pixel's blue byte counts its hits.
    void SetUp() override
    {
        // Target cleared to 0; ONE/ONE blending adds each source colour onto the target.
        MakeTarget(24, 24, 0);
        state_.alphaBlendEnable = TRUE;
        state_.srcBlend = D3DBLEND_ONE;
        state_.destBlend = D3DBLEND_ONE;
    }

    std::vector<DWORD> Hits(const std::vector<TLVertex>& triangles)
    {
        // Cleared before each draw so two calls to Hits do not add up.
        std::fill(pixels_.begin(), pixels_.end(), 0);
        EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, triangles, UINT(triangles.size() / 3)), S_OK);
        std::vector<DWORD> hits(pixels_.size());
        for (size_t i = 0; i < pixels_.size(); ++i)
            hits[i] = pixels_[i] & 0xFF;
        return hits;
    }
};

TEST_F(SharedEdgeTest, TrianglesSharingEdgesTouchEveryPixelOnce)
{
    // A convex polygon with sub-pixel corners, cut two ways: as a fan from its first corner, and
    // as triangles around an inner point. Both must cover the same pixels, each exactly once.
    const float corners[][2] = {{3.3f, 1.7f},  {15.6f, 2.25f}, {21.9f, 9.5f}, {19.0f, 20.125f},
                                {8.0f, 22.0f}, {2.0f, 16.5f},  {1.0f, 8.0f}};
    // Seven corners: the fan gives five triangles from corner 0, the star seven around the inner
    // point (11.37, 11.61).
    const int n = int(std::size(corners));
    const auto vertex = [](float x, float y) { return TLVertex{x, y, 0.5f, 1, 0x01010101, 0, 0}; };
    std::vector<TLVertex> fan, star;
    for (int i = 1; i + 1 < n; ++i)
        for (int k : {0, i, i + 1})
            fan.push_back(vertex(corners[k][0], corners[k][1]));
    for (int i = 0; i < n; ++i) {
        star.push_back(vertex(11.37f, 11.61f));
        star.push_back(vertex(corners[i][0], corners[i][1]));
        star.push_back(vertex(corners[(i + 1) % n][0], corners[(i + 1) % n][1]));
    }
    const std::vector<DWORD> fanHits = Hits(fan);
    const std::vector<DWORD> starHits = Hits(star);
    // A maximum of 1 means no pixel on a shared edge was drawn twice; equal maps mean neither cut
    // left a gap the other filled.
    EXPECT_EQ(*std::max_element(fanHits.begin(), fanHits.end()), 1u);
    EXPECT_EQ(*std::max_element(starHits.begin(), starHits.end()), 1u);
    EXPECT_EQ(fanHits, starHits);
    // More than 300 hits rules out both draws being empty.
    EXPECT_GT(std::count(fanHits.begin(), fanHits.end(), 1u), 300);
}

TEST_F(SharedEdgeTest, AGridOfQuadsHasNoGapsOrOverlaps)
{
    // Quads on a sub-pixel grid, each drawn as two triangles with the diagonal alternating.
    std::vector<TLVertex> triangles;
    // at(0) = 0.3 and at(8) = 19.26, cells 2.37 wide.
    const auto at = [](int i) { return 0.3f + float(i) * 2.37f; };
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            const TLVertex a{at(gx), at(gy), 0.5f, 1, 0x01010101, 0, 0};
            const TLVertex b{at(gx + 1), at(gy), 0.5f, 1, 0x01010101, 0, 0};
            const TLVertex c{at(gx + 1), at(gy + 1), 0.5f, 1, 0x01010101, 0, 0};
            const TLVertex d{at(gx), at(gy + 1), 0.5f, 1, 0x01010101, 0, 0};
            // Odd cells split along a-c, even ones along b-d, so both diagonal directions meet at
            // shared corners.
            if ((gx + gy) % 2)
                triangles.insert(triangles.end(), {a, b, c, a, c, d});
            else
                triangles.insert(triangles.end(), {a, b, d, b, c, d});
        }
    const std::vector<DWORD> hits = Hits(triangles);
    // Centres 1..19 lie inside the grid's 0.3 .. 19.26 span on both axes.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(hits[size_t(y) * 24 + x], (x >= 1 && x <= 19 && y >= 1 && y <= 19) ? 1u : 0u)
                << "pixel " << x << "," << y;
}

TEST_F(RasterTest, CullingFollowsTheScreenWinding)
{
    // Clockwise on the screen (y down): culled by D3DCULL_CW, kept by D3DCULL_CCW.
    const std::vector<TLVertex> clockwise = {
        {0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {8, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {0, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    state_.cullMode = D3DCULL_CW;
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, clockwise, 1), S_OK);
    EXPECT_EQ(At(1, 1), kBackground);
    state_.cullMode = D3DCULL_CCW;
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, clockwise, 1), S_OK);
    EXPECT_EQ(At(1, 1), 0xFFFFFFFFu);
}

TEST_F(RasterTest, StripsAlternateWindingSoCullingKeepsTheWholeStrip)
{
    // Strip triangles are (0, 1, 2) and (1, 2, 3); the second's listed order turns the other way,
    // so it survives CCW culling only if its winding is flipped.
    const std::vector<TLVertex> strip = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                         {8, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                         {0, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                         {8, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    state_.cullMode = D3DCULL_CCW;
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, strip, 2), S_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(At(x, y), 0xFFFFFFFFu) << x << "," << y;
    // (8, 8) sits on the right and bottom edges of the square, which do not own their centres.
    EXPECT_EQ(At(8, 8), kBackground);
}

TEST_F(RasterTest, BadDrawsAreRejectedWithoutTouchingPixels)
{
    const std::vector<TLVertex> three = {
        {0, 0, 0.5f, 1, ~0u, 0, 0}, {8, 0, 0.5f, 1, ~0u, 0, 0}, {0, 8, 0.5f, 1, ~0u, 0, 0}};
    EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, three, 2), D3DERR_INVALIDCALL);  // needs six vertices
    // 9 is not a D3DPRIMITIVETYPE value.
    EXPECT_EQ(Draw(D3DPRIMITIVETYPE(9), three, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(DrawPrimitives(targets_, state_, D3DPT_TRIANGLELIST, 1, three.data(), 3, 20, kTLVertexFormat),
              D3DERR_INVALIDCALL);  // stride shorter than the layout
    EXPECT_EQ(DrawPrimitives(targets_, state_, D3DPT_TRIANGLELIST, 1, three.data(), 3, sizeof(TLVertex), 0),
              D3DERR_INVALIDCALL);  // no position
    // Index 3 points past the three vertices.
    const WORD outside[3] = {0, 1, 3};
    EXPECT_EQ(DrawIndexedPrimitives(targets_, state_, D3DPT_TRIANGLELIST, 1, three.data(), 3, sizeof(TLVertex),
                                    kTLVertexFormat, outside, D3DFMT_INDEX16, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(DrawIndexedPrimitives(targets_, state_, D3DPT_TRIANGLELIST, 1, three.data(), 3, sizeof(TLVertex),
                                    kTLVertexFormat, outside, D3DFMT_INDEX16, -1),
              D3DERR_INVALIDCALL);  // 0 - 1 is no vertex either
    RenderTargets unknown = targets_;
    // A block-compressed colour format is not one the rasteriser can draw into.
    unknown.color.format = D3DFMT_DXT1;
    EXPECT_EQ(
        DrawPrimitives(unknown, state_, D3DPT_TRIANGLELIST, 1, three.data(), 3, sizeof(TLVertex), kTLVertexFormat),
        D3DERR_INVALIDCALL);
    // None of the refused calls may have drawn anything.
    EXPECT_EQ(Coverage().find('#'), std::string::npos);

    EXPECT_EQ(Draw(D3DPT_LINELIST, three, 1), S_OK);  // lines draw nothing
    // 32-bit indices naming the same triangle from its second corner, so the winding and covered
    // pixels stay the same.
    const DWORD rotate[3] = {1, 2, 0};
    EXPECT_EQ(DrawIndexedPrimitives(targets_, state_, D3DPT_TRIANGLELIST, 1, three.data(), 3, sizeof(TLVertex),
                                    kTLVertexFormat, rotate, D3DFMT_INDEX32, 0),
              S_OK);
    EXPECT_EQ(At(1, 1), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace zolk::platform::raster::testing
