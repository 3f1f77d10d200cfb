// Extreme vertices: triangle set-up at the edge of its fixed-point range, and clipping of finite
// vertices so far apart that their float differences overflow.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/d3d8/raster/fast_paths.h"
#include "platform/d3d8/raster/triangle_setup.h"
#include "raster_test_support.h"

namespace zolk::platform::raster::testing {
namespace {

// Counts the pixels the set-up hands out, and checks that each lies inside the clip.
class CountingShader final : public SpanShader {
public:
    explicit CountingShader(const ViewportRect& clip) : m_clip(clip) { }
    void BeginTriangle(const Gradients&) override { }
    void ShadeSpan(int y, int x, int count, const Gradients&) override
    {
        EXPECT_TRUE(y >= m_clip.top && y < m_clip.bottom && x >= m_clip.left && count > 0 && x + count <= m_clip.right)
            << "span " << x << "+" << count << " in row " << y;
        m_pixels += count;
    }
    int Pixels() const { return m_pixels; }

private:
    ViewportRect m_clip;
    int m_pixels = 0;
};

Vertex At(float x, float y)
{
    Vertex v{};
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = 0.5f;
    v.position[3] = 1.0f;
    return v;
}

struct SetupCase {
    const char* name;
    float x[3], y[3];
    int pixels;  // inside the 16 x 16 clip
};

TEST(TriangleSetupLimits, VerticesBeyondTheExactRangeDrawNothing)
{
    constexpr float kLimit = 2097152.0f;  // 2^21 pixels, the last snapped coordinate proven exact
    const float beyond = std::nextafter(kLimit, 1e30f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const SetupCase cases[] = {
        {"at the limit", {-kLimit, kLimit, 0}, {-kLimit, -kLimit, kLimit}, 16 * 16},
        {"just beyond", {-kLimit, beyond, 0}, {-kLimit, -kLimit, kLimit}, 0},
        {"products past 64 bits", {-1e15f, 1e15f, -1e15f}, {-1e15f, -1e15f, 1e15f}, 0},
        {"largest floats", {-3.4e38f, 3.4e38f, 0}, {-1, -1, 3.4e38f}, 0},
        {"not a number", {0, 16, nan}, {0, 0, 16}, 0},
        {"infinite", {0, inf, 0}, {0, 0, 16}, 0},
    };
    const ViewportRect clip{0, 0, 16, 16};
    for (const bool fast : {true, false}) {
        EnableFastPaths(fast);
        for (const SetupCase& c : cases) {
            SCOPED_TRACE(c.name);
            const Vertex v[3] = {At(c.x[0], c.y[0]), At(c.x[1], c.y[1]), At(c.x[2], c.y[2])};
            CountingShader single(clip);
            RasterizeTriangle(v[0], v[1], v[2], kColorAttributes, D3DCULL_NONE, clip, single);
            EXPECT_EQ(single.Pixels(), c.pixels) << (fast ? "stepped" : "divided");
            CountingShader paired(clip);
            RasterizeTrianglePair(v, v, kColorAttributes, D3DCULL_NONE, clip, paired);
            EXPECT_EQ(paired.Pixels(), 2 * c.pixels) << (fast ? "stepped" : "divided");
        }
    }
    EnableFastPaths(true);
}

class GuardBandTest : public RasterTest {
protected:
    int Covered() const { return int(std::count(pixels_.begin(), pixels_.end(), 0xFFFFFFFFu)); }
};

TEST_F(GuardBandTest, ClippingVerticesWhoseDistanceOverflowsStaysInRange)
{
    // A sprite of a 1 x 1 texture drawn with the matrix rows (-3.38729e38, 0, 0, 0),
    // (0, 1, 0, -29.0196), (0, 0, 0, 0), (0, 0, 0, 1): its corners land about 3.5e38 apart, beyond
    // the largest float, on a sliver above the target.
    const std::vector<TLVertex> sprite = {{-0.5f, -0.5f, 0, 1, ~0u, 0, 0},
                                          {-0.5f, -0.535714f, 0, 1, ~0u, 0, 1},
                                          {1.20882e37f, -0.535714f, 0, 1, ~0u, 1, 1},
                                          {-3.38729e38f, -0.5f, 0, 1, ~0u, 1, 0}};
    ASSERT_EQ(Draw(D3DPT_TRIANGLEFAN, sprite, 2), S_OK);
    EXPECT_EQ(Covered(), 0);

    // Far apart on both sides of the target: whatever the clipped polygon keeps, it is drawn
    // inside the target without overflow, and the target stays usable.
    const std::vector<TLVertex> apart = {
        {-3e38f, -1, 0.5f, 1, ~0u, 0, 0}, {3e38f, -1, 0.5f, 1, ~0u, 0, 0}, {0, 3e38f, 0.5f, 1, ~0u, 0, 0}};
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, apart, 1), S_OK);
    // A tiny w multiplies the clipped attributes past the float range: that polygon is dropped.
    const std::vector<TLVertex> tinyW = {{-3e38f, 0, 0.5f, 1e-30f, ~0u, 3e38f, 0},
                                         {3e38f, 0, 0.5f, 1e-30f, ~0u, -3e38f, 0},
                                         {0, 3e38f, 0.5f, 1e-30f, ~0u, 0, 0}};
    ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, tinyW, 1), S_OK);

    MakeTarget(16, 16);
    ASSERT_EQ(DrawRect(0, 0, 16, 16, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(Covered(), 16 * 16);
}

TEST_F(GuardBandTest, TransformedVerticesFarApartAreClippedWithoutOverflow)
{
    // The world matrix scales x by nearly the largest float, so clip-space x values of opposite
    // signs differ by more than the float range. Where the clipped edges fall is as coarse as the
    // floats at that scale; what counts is that the draw stays defined (the sanitizer build checks
    // that) and leaves whole spans from a column to the viewport's right edge.
    state_.world._11 = 3e38f;
    const std::vector<LVertex> wide = {
        {-1, -1, 0.5f, ~0u, 0, 0}, {1, -1, 0.5f, ~0u, 0, 0}, {-1, 1, 0.5f, ~0u, 0, 0}, {1, 1, 0.5f, ~0u, 0, 0}};
    ASSERT_EQ(DrawPrimitives(targets_, state_, D3DPT_TRIANGLESTRIP, 2, wide.data(), UINT(wide.size()), sizeof(LVertex),
                             kLVertexFormat),
              S_OK);
    for (UINT y = 0; y < 16; ++y) {
        for (UINT x = 1; x < 16; ++x) {
            if (At(x - 1, y) == 0xFFFFFFFFu) {
                EXPECT_EQ(At(x, y), 0xFFFFFFFFu) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace zolk::platform::raster::testing
