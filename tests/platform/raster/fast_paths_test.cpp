// The rasteriser's shortcuts must give exactly the pixels of its general path: each scene is drawn
// twice over the same random background, with the shortcuts on and off, and compared pixel by pixel.
#include <random>

#include "platform/d3d8/raster/fast_paths.h"
#include "raster_test_support.h"

namespace zolk::platform::raster::testing {
namespace {

struct Scene {
    const char* name;
    float left, top, right, bottom;  // the quad, in pixels
    float u0, v0, u1, v1;  // its texture coordinates
    DWORD address;
    DWORD filter;
    bool blend, alphaTest;
    D3DCOLOR diffuse;
    D3DFORMAT targetFormat = D3DFMT_A8R8G8B8;
    D3DFORMAT textureFormat = D3DFMT_A8R8G8B8;
};
void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

// A 32 x 32 texture drawn at its size with the half-pixel offset is where the texel-row shortcut applies.
constexpr float kO = -0.5f;
const Scene kScenes[] = {
    {"AtTextureSizeLinearBlended", 10 + kO, 7 + kO, 42 + kO, 39 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR,
     true, false, 0xFFFFFFFF},
    {"AtTextureSizePointOpaque", 3 + kO, 5 + kO, 35 + kO, 37 + kO, 0, 0, 1, 1, D3DTADDRESS_WRAP, D3DTEXF_POINT, false,
     false, 0xFFFFFFFF},
    {"MirroredAlongU", 10 + kO, 7 + kO, 42 + kO, 39 + kO, 1, 0, 0, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true, false,
     0xFFFFFFFF},
    {"HangingOffTheTopLeft", -9 + kO, -13 + kO, 23 + kO, 19 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true,
     false, 0xFFFFFFFF},
    {"BeyondTheTextureWrapped", 4 + kO, 4 + kO, 52 + kO, 36 + kO, -0.25f, 0, 1.25f, 1, D3DTADDRESS_WRAP, D3DTEXF_POINT,
     false, false, 0xFFFFFFFF},
    {"BeyondTheTextureMirrored", 4 + kO, 4 + kO, 52 + kO, 36 + kO, -0.25f, 0, 1.25f, 1, D3DTADDRESS_MIRROR,
     D3DTEXF_POINT, true, false, 0xFFFFFFFF},
    {"AlphaTested", 12 + kO, 2 + kO, 44 + kO, 34 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, false, true,
     0xFFFFFFFF},
    {"Tinted", 12 + kO, 2 + kO, 44 + kO, 34 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true, false,
     0x80FF8040},
    {"OffTheHalfPixel", 10.25f, 7.75f, 42.25f, 39.75f, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true, false,
     0xFFFFFFFF},
    {"Stretched", 1 + kO, 1 + kO, 60 + kO, 45 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true, true,
     0xFFFFFFFF},
    // The demo's case: an A8R8G8B8 sprite blended onto an X8R8G8B8 back buffer, whose alpha bytes
    // read as opaque but are written with the blend's result.
    {"BlendedOntoX8R8G8B8", 17 + kO, 9 + kO, 49 + kO, 41 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true,
     false, 0xFFFFFFFF, D3DFMT_X8R8G8B8},
    {"MirroredOntoX8R8G8B8", 17 + kO, 9 + kO, 49 + kO, 41 + kO, 1, 0, 0, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true,
     false, 0xFFFFFFFF, D3DFMT_X8R8G8B8},
    {"UpsideDown", 5 + kO, 9 + kO, 37 + kO, 41 + kO, 0, 1, 1, 0, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true, false,
     0xFFFFFFFF, D3DFMT_X8R8G8B8},
    {"X8R8G8B8TextureBlended", 21 + kO, 3 + kO, 53 + kO, 35 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true,
     false, 0xFFFFFFFF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
    {"ReplacingX8R8G8B8", 21 + kO, 3 + kO, 53 + kO, 35 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_POINT, false, false,
     0xFFFFFFFF, D3DFMT_X8R8G8B8},
    {"ReplacingFromX8R8G8B8", 2 + kO, 13 + kO, 34 + kO, 45 + kO, 1, 0, 0, 1, D3DTADDRESS_WRAP, D3DTEXF_LINEAR, false,
     false, 0xFFFFFFFF, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8},
    {"HangingOffTheRightAndBottom", 40 + kO, 30 + kO, 72 + kO, 62 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR,
     true, false, 0xFFFFFFFF, D3DFMT_X8R8G8B8},
    // Part of the texture at one texel per pixel: a sub-rectangle, and beyond the edge (clamped).
    {"SourceRectangle", 9 + kO, 11 + kO, 25 + kO, 19 + kO, 0.25f, 0.5f, 0.75f, 0.75f, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR,
     true, false, 0xFFFFFFFF, D3DFMT_X8R8G8B8},
    {"PastTheTextureEdge", 9 + kO, 11 + kO, 49 + kO, 27 + kO, 0.5f, 0.5f, 1.75f, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR,
     true, false, 0xFFFFFFFF, D3DFMT_X8R8G8B8},
    // Point sampling where pixel centres fall on texel edges, or drift across them: rounding
    // decides, so only the general path may answer.
    {"OnTexelEdgesPoint", 10, 7, 42, 39, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_POINT, true, false, 0xFFFFFFFF,
     D3DFMT_X8R8G8B8},
    {"SlightlyStretchedPoint", 10 + kO, 7 + kO, 43 + kO, 39 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_POINT, true,
     false, 0xFFFFFFFF, D3DFMT_X8R8G8B8},
    {"QuarterTexelOffPoint", 10.25f + kO, 7 + kO, 42.25f + kO, 39 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_POINT,
     true, false, 0xFFFFFFFF, D3DFMT_X8R8G8B8},
    // The minimal device's sprite: 16-bit texels, alpha-tested, or blended.
    {"AlphaTestedA1R5G5B5", 17 + kO, 9 + kO, 49 + kO, 41 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, false,
     true, 0xFFFFFFFF, D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5},
    {"BlendedA4R4G4B4", 3 + kO, 9 + kO, 35 + kO, 41 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true, false,
     0xFFFFFFFF, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4},
    {"TintedOntoX8R8G8B8", 17 + kO, 9 + kO, 49 + kO, 41 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true,
     false, 0xC0FFFFFF, D3DFMT_X8R8G8B8},
    // 16-bit texels onto a 16-bit back buffer, alpha-tested, blended or both; the rows run past
    // the target on both sides.
    {"AlphaTestedOntoR5G6B5", 17 + kO, 9 + kO, 49 + kO, 41 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, false,
     true, 0xFFFFFFFF, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5},
    {"AlphaTestedMirroredOntoX1R5G5B5", 5 + kO, 3 + kO, 37 + kO, 35 + kO, 1, 0, 0, 1, D3DTADDRESS_CLAMP, D3DTEXF_POINT,
     false, true, 0xFFFFFFFF, D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4},
    {"AlphaTestedAndBlendedOntoR5G6B5", 40 + kO, 30 + kO, 72 + kO, 62 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP,
     D3DTEXF_LINEAR, true, true, 0xFFFFFFFF, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4},
    {"BlendedR5G6B5OntoA1R5G5B5", 3 + kO, 9 + kO, 35 + kO, 41 + kO, 0, 1, 1, 0, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR, true,
     false, 0xFFFFFFFF, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5},
    {"AlphaTestedWrappedOffBothSides", -6 + kO, 4 + kO, 90 + kO, 36 + kO, -1, 0, 2, 1, D3DTADDRESS_WRAP, D3DTEXF_POINT,
     false, true, 0xFFFFFFFF, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5},
    {"AlphaTestedTintedOntoR5G6B5", 17 + kO, 9 + kO, 49 + kO, 41 + kO, 0, 0, 1, 1, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR,
     false, true, 0xC0FFFFFF, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5},
};

// A random texture and background; the sprite's states (texture times diffuse) as a scene sets them.
class SpriteStatesTest : public RasterTest {
protected:
    void TearDown() override { EnableFastPaths(true); }

    void SetStates(const Scene& scene, bool fast)
    {
        EnableFastPaths(fast);
        pixels_ = background_;
        targets_.color.format = scene.targetFormat;
        texture_.format = scene.textureFormat;
        StageState& s = state_.stages[0];
        s.texture = &texture_;
        s.colorOp = s.alphaOp = D3DTOP_MODULATE;
        s.colorArg1 = s.alphaArg1 = D3DTA_TEXTURE;
        s.colorArg2 = s.alphaArg2 = D3DTA_DIFFUSE;
        s.addressU = s.addressV = scene.address;
        s.magFilter = s.minFilter = scene.filter;
        state_.alphaBlendEnable = scene.blend;
        state_.srcBlend = D3DBLEND_SRCALPHA;
        state_.destBlend = D3DBLEND_INVSRCALPHA;
        state_.alphaTestEnable = scene.alphaTest;
        state_.alphaFunc = D3DCMP_GREATEREQUAL;
        state_.alphaRef = 0x80;
    }

    std::vector<DWORD> DrawScene(const Scene& scene, bool fast)
    {
        SetStates(scene, fast);
        EXPECT_EQ(DrawRect(scene.left, scene.top, scene.right, scene.bottom, scene.diffuse, scene.u0, scene.v0,
                           scene.u1, scene.v1),
                  D3D_OK);
        return pixels_;
    }

    void SetUp() override
    {
        MakeTarget(64, 48);
        std::mt19937 random(7);
        for (DWORD& texel : texels_)
            texel = random();
        texture_ = OneLevel(D3DFMT_A8R8G8B8, texels_.data(), 32 * 4, 32, 32);
        background_.resize(pixels_.size());
        for (DWORD& pixel : background_)
            pixel = random();
    }

    std::vector<DWORD> texels_ = std::vector<DWORD>(32 * 32);
    std::vector<DWORD> background_;
    TextureView texture_;
};

class FastPathTest : public SpriteStatesTest, public ::testing::WithParamInterface<Scene> { };

TEST_P(FastPathTest, ShortcutsDrawWhatTheGeneralPathDraws)
{
    const std::vector<DWORD> general = DrawScene(GetParam(), false);
    const std::vector<DWORD> fast = DrawScene(GetParam(), true);
    ASSERT_NE(general, background_);  // the scene drew something
    for (UINT y = 0; y < height_; ++y)
        for (UINT x = 0; x < width_; ++x)
            ASSERT_EQ(fast[size_t(y) * width_ + x], general[size_t(y) * width_ + x]) << "pixel " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Scenes, FastPathTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows longer than a chunk of pixels, wrapping the alpha-tested 16-bit texture four times: the
// shortcuts must leave them to the general path or draw exactly what it draws.
TEST_F(SpriteStatesTest, AlphaTestedRowsLongerThanAChunk)
{
    MakeTarget(160, 40);
    std::mt19937 random(3);
    background_.resize(pixels_.size());
    for (DWORD& pixel : background_)
        pixel = random();
    const Scene wide{
        "",    9 + kO, 4 + kO,     137 + kO,      36 + kO,        0, 0, 4, 1, D3DTADDRESS_WRAP, D3DTEXF_LINEAR,
        false, true,   0xFFFFFFFF, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5};
    const std::vector<DWORD> general = DrawScene(wide, false);
    const std::vector<DWORD> fast = DrawScene(wide, true);
    ASSERT_NE(general, background_);
    EXPECT_EQ(fast, general);
}

// Triangles reach the rasteriser in pairs, whose rows may be walked together: pairs that share
// a state but overlap, pairs of two sprites, pairs whose triangles map texels differently, strips
// running off the texture.
struct PairScene {
    const char* name;
    D3DPRIMITIVETYPE type;
    UINT primitives;
    std::vector<TLVertex> vertices;
};
void PrintTo(const PairScene& scene, std::ostream* out) { *out << scene.name; }

std::vector<TLVertex> SpriteList(float left, float top)
{
    const float right = left + 32, bottom = top + 32;
    const TLVertex a{left, top, 0.5f, 1, 0xFFFFFFFF, 0, 0}, b{right, top, 0.5f, 1, 0xFFFFFFFF, 1, 0},
        c{right, bottom, 0.5f, 1, 0xFFFFFFFF, 1, 1}, d{left, bottom, 0.5f, 1, 0xFFFFFFFF, 0, 1};
    return {a, b, c, a, c, d};
}

std::vector<TLVertex> Joined(std::vector<TLVertex> a, const std::vector<TLVertex>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const PairScene kPairScenes[] = {
    {"TwoOverlappingSpritesAsAList", D3DPT_TRIANGLELIST, 4,
     Joined(SpriteList(3 + kO, 2 + kO), SpriteList(19 + kO, 9 + kO))},
    {"OneTriangleTwice",
     D3DPT_TRIANGLELIST,
     2,
     {{5 + kO, 5 + kO, 0.5f, 1, 0xFFFFFFFF, 0, 0},
      {37 + kO, 5 + kO, 0.5f, 1, 0xFFFFFFFF, 1, 0},
      {5 + kO, 37 + kO, 0.5f, 1, 0xFFFFFFFF, 0, 1},
      {5 + kO, 5 + kO, 0.5f, 1, 0xFFFFFFFF, 0, 0},
      {37 + kO, 5 + kO, 0.5f, 1, 0xFFFFFFFF, 1, 0},
      {5 + kO, 37 + kO, 0.5f, 1, 0xFFFFFFFF, 0, 1}}},
    // One mapping, with a gap between the triangles in most rows.
    {"HalvesApart",
     D3DPT_TRIANGLELIST,
     2,
     {{5 + kO, 5 + kO, 0.5f, 1, 0xFFFFFFFF, 0, 0},
      {37 + kO, 5 + kO, 0.5f, 1, 0xFFFFFFFF, 1, 0},
      {5 + kO, 37 + kO, 0.5f, 1, 0xFFFFFFFF, 0, 1},
      {37 + kO, 13 + kO, 0.5f, 1, 0xFFFFFFFF, 1, 0.25f},
      {37 + kO, 37 + kO, 0.5f, 1, 0xFFFFFFFF, 1, 1},
      {15 + kO, 37 + kO, 0.5f, 1, 0xFFFFFFFF, 0.3125f, 1}}},
    {"HalvesMappedDifferently",
     D3DPT_TRIANGLEFAN,
     2,
     {{8 + kO, 4 + kO, 0.5f, 1, 0xFFFFFFFF, 0, 0},
      {40 + kO, 4 + kO, 0.5f, 1, 0xFFFFFFFF, 1, 0},
      {40 + kO, 36 + kO, 0.5f, 1, 0xFFFFFFFF, 1, 1},
      {8 + kO, 36 + kO, 0.5f, 1, 0xFFFFFFFF, 0.25f, 1}}},
    {"StripOffTheTexture",
     D3DPT_TRIANGLESTRIP,
     4,
     {{0 + kO, 6 + kO, 0.5f, 1, 0xFFFFFFFF, -0.5f, 0},
      {0 + kO, 38 + kO, 0.5f, 1, 0xFFFFFFFF, -0.5f, 1},
      {30 + kO, 6 + kO, 0.5f, 1, 0xFFFFFFFF, 0.4375f, 0},
      {30 + kO, 38 + kO, 0.5f, 1, 0xFFFFFFFF, 0.4375f, 1},
      {62 + kO, 6 + kO, 0.5f, 1, 0xFFFFFFFF, 1.4375f, 0},
      {62 + kO, 38 + kO, 0.5f, 1, 0xFFFFFFFF, 1.4375f, 1}}},
};

class PairTest : public SpriteStatesTest, public ::testing::WithParamInterface<PairScene> { };

TEST_P(PairTest, PairedTrianglesDrawWhatSingleTrianglesDraw)
{
    // The sprite's states, wrapping to reach past the texture: blended onto an X8R8G8B8 target,
    // and alpha-tested 16-bit texels onto a 16-bit one.
    const Scene sprites[] = {
        {"", 0, 0, 0, 0, 0, 0, 0, 0, D3DTADDRESS_WRAP, D3DTEXF_LINEAR, true, false, 0xFFFFFFFF, D3DFMT_X8R8G8B8},
        {"", 0, 0, 0, 0, 0, 0, 0, 0, D3DTADDRESS_WRAP, D3DTEXF_LINEAR, false, true, 0xFFFFFFFF, D3DFMT_R5G6B5,
         D3DFMT_A1R5G5B5},
    };
    const PairScene& scene = GetParam();
    for (const Scene& sprite : sprites) {
        std::vector<DWORD> drawn[2];
        for (int fast = 0; fast < 2; ++fast) {
            SetStates(sprite, fast != 0);
            ASSERT_EQ(Draw(scene.type, scene.vertices, scene.primitives), D3D_OK);
            drawn[fast] = pixels_;
        }
        ASSERT_NE(drawn[0], background_);
        for (UINT y = 0; y < height_; ++y)
            for (UINT x = 0; x < width_; ++x)
                ASSERT_EQ(drawn[1][size_t(y) * width_ + x], drawn[0][size_t(y) * width_ + x])
                    << "pixel " << x << "," << y << " target " << sprite.targetFormat;
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairTest, ::testing::ValuesIn(kPairScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Stepped edges must find the spans that dividing on every row finds: random triangles of every
// shape (slivers, near-horizontal edges, corners far outside the target, both windings), each
// vertex in its own colour so that a span starting one pixel off shows.
TEST_F(RasterTest, SteppedEdgesCoverWhatDividedEdgesCover)
{
    struct Restore {
        ~Restore() { EnableFastPaths(true); }
    } restore;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> near(-20.0f, 84.0f), far(-3000.0f, 3000.0f);
    std::uniform_int_distribution<int> kind(0, 3);
    MakeTarget(64, 48);
    const std::vector<DWORD> empty = pixels_;
    int drewSomething = 0;
    for (int t = 0; t < 400; ++t) {
        std::vector<TLVertex> triangle(3);
        for (TLVertex& v : triangle) {
            const bool outside = kind(random) == 0;
            v = {outside ? far(random) : near(random),
                 outside ? far(random) : near(random),
                 0.5f,
                 1,
                 DWORD(random()) | 0xFF000000u,
                 0,
                 0};
        }
        if (t % 4 == 1) {  // a sliver: the third corner close to the line through the first two
            triangle[2].x = triangle[0].x + (triangle[1].x - triangle[0].x) * 0.37f + 0.3f;
            triangle[2].y = triangle[0].y + (triangle[1].y - triangle[0].y) * 0.37f;
        }
        if (t % 4 == 2)  // a nearly horizontal edge
            triangle[1].y = triangle[0].y + 1.0f / 128;
        std::vector<DWORD> drawn[2];
        for (int fast = 0; fast < 2; ++fast) {
            EnableFastPaths(fast != 0);
            pixels_ = empty;
            ASSERT_EQ(Draw(D3DPT_TRIANGLELIST, triangle, 1), D3D_OK);
            drawn[fast] = pixels_;
        }
        ASSERT_EQ(drawn[1], drawn[0]) << "triangle " << t;
        drewSomething += drawn[0] != empty;
    }
    EXPECT_GT(drewSomething, 200);
}

}  // namespace
}  // namespace zolk::platform::raster::testing
