// The proof that a triangle lays texels onto pixels one to one: it must hold where sprites are
// drawn at their size (also mirrored and flipped) and refuse wherever rounding could move a pixel
// into another texel.
#include "platform/d3d8/raster/texel_grid.h"

#include <gtest/gtest.h>

namespace zolk::platform::raster::testing {
namespace {

// Keeps the gradients of the triangle it is given.
class GradientRecorder final : public SpanShader {
public:
    void BeginTriangle(const Gradients& g) override
    {
        gradients = g;
        seen = true;
    }
    void ShadeSpan(int, int, int, const Gradients&) override { }

    Gradients gradients{};
    bool seen = false;
};

struct GridCase {
    const char* name;
    float left, top, right, bottom;  // the quad's upper-left triangle, in pixels
    float u0, v0, u1, v1;
    float rhwRight;  // 1 everywhere else
    bool holds;
    int uStep, vStep;
    int firstTexelX, firstTexelY;  // of the triangle's first pixel
};

constexpr int kSize = 32;

bool Grid(const GridCase& c, TexelGrid& grid)
{
    const auto vertex = [](float x, float y, float rhw, float u, float v) {
        Vertex out{};
        out.position[0] = x;
        out.position[1] = y;
        out.position[2] = 0.5f;
        out.position[3] = rhw;
        out.attributes[0] = out.attributes[1] = out.attributes[2] = out.attributes[3] = 255.0f;
        out.attributes[kColorAttributes] = u;
        out.attributes[kColorAttributes + 1] = v;
        return out;
    };
    const Vertex a = vertex(c.left, c.top, 1, c.u0, c.v0);
    const Vertex b = vertex(c.right, c.top, c.rhwRight, c.u1, c.v0);
    const Vertex d = vertex(c.left, c.bottom, 1, c.u0, c.v1);
    GradientRecorder recorder;
    RasterizeTriangle(a, b, d, kColorAttributes + 2, D3DCULL_NONE, ViewportRect{0, 0, 512, 512}, recorder);
    EXPECT_TRUE(recorder.seen) << c.name;
    const Gradients& g = recorder.gradients;
    return FindTexelGrid(g, g.attributes[kColorAttributes], g.attributes[kColorAttributes + 1], 1.0f / g.rhw.at, kSize,
                         kSize, grid) &&
        (grid.column == g.firstColumn && grid.row == g.firstRow);
}

TEST(TexelGridTest, HoldsOnlyWhereEveryPixelIsSafelyInsideItsTexel)
{
    constexpr float kO = -0.5f;  // the sprite's half-pixel offset
    const GridCase cases[] = {
        {"at texture size", 10 + kO, 7 + kO, 42 + kO, 39 + kO, 0, 0, 1, 1, 1, true, 1, 1, 0, 0},
        {"mirrored", 10 + kO, 7 + kO, 42 + kO, 39 + kO, 1, 0, 0, 1, 1, true, -1, 1, 31, 0},
        {"flipped", 10 + kO, 7 + kO, 42 + kO, 39 + kO, 0, 1, 1, 0, 1, true, 1, -1, 0, 31},
        {"part of the texture", 3 + kO, 4 + kO, 11 + kO, 8 + kO, 0.5f, 0.25f, 0.75f, 0.375f, 1, true, 1, 1, 16, 8},
        {"beyond the texture", 3 + kO, 4 + kO, 67 + kO, 20 + kO, -0.5f, 1, 1.5f, 1.5f, 1, true, 1, 1, -16, 32},
        {"a fifth of a pixel off", 10.2f + kO, 7 + kO, 42.2f + kO, 39 + kO, 0, 0, 1, 1, 1, true, 1, 1, 0, 0},
        {"centres on texel edges", 10, 7, 42, 39, 0, 0, 1, 1, 1, false, 0, 0, 0, 0},
        {"a third of a pixel off", 10 + kO, 7.33f + kO, 42 + kO, 39.33f + kO, 0, 0, 1, 1, 1, false, 0, 0, 0, 0},
        {"stretched by a pixel", 10 + kO, 7 + kO, 43 + kO, 39 + kO, 0, 0, 1, 1, 1, false, 0, 0, 0, 0},
        // A thousandth more than a texel per pixel drifts a tenth of a texel over 100 pixels, and
        // too far from the centres over 400.
        {"a thousandth stretched over 100", 0 + kO, 0 + kO, 100 + kO, 32 + kO, 0, 0, 100.1f / 32, 1, 1, true, 1, 1, 0,
         0},
        {"a thousandth stretched over 400", 0 + kO, 0 + kO, 400 + kO, 32 + kO, 0, 0, 400.4f / 32, 1, 1, false, 0, 0, 0,
         0},
        {"two texels per pixel", 10 + kO, 7 + kO, 26 + kO, 39 + kO, 0, 0, 1, 1, 1, false, 0, 0, 0, 0},
        {"in perspective", 10 + kO, 7 + kO, 42 + kO, 39 + kO, 0, 0, 1, 1, 0.999f, false, 0, 0, 0, 0},
        {"far along the texture", 10 + kO, 7 + kO, 42 + kO, 39 + kO, 1e6f, 0, 1e6f + 1, 1, 1, false, 0, 0, 0, 0},
    };
    for (const GridCase& c : cases) {
        TexelGrid grid{};
        ASSERT_EQ(Grid(c, grid), c.holds) << c.name;
        if (!c.holds)
            continue;
        EXPECT_EQ(grid.uStep, c.uStep) << c.name;
        EXPECT_EQ(grid.vStep, c.vStep) << c.name;
        EXPECT_EQ(grid.TexelX(grid.column), c.firstTexelX) << c.name;
        EXPECT_EQ(grid.TexelY(grid.row), c.firstTexelY) << c.name;
        EXPECT_EQ(grid.TexelX(grid.column + 3), c.firstTexelX + 3 * c.uStep) << c.name;
        EXPECT_EQ(grid.TexelY(grid.row + 2), c.firstTexelY + 2 * c.vStep) << c.name;
    }
}

}  // namespace
}  // namespace zolk::platform::raster::testing
