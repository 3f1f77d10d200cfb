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
    float u0, v0, u1, v1;            // its texture coordinates
    DWORD address;
    DWORD filter;
    bool blend, alphaTest;
    D3DCOLOR diffuse;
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
    {"BeyondTheTextureWrapped", 4 + kO, 4 + kO, 52 + kO, 36 + kO, -0.25f, 0, 1.25f, 1, D3DTADDRESS_WRAP,
     D3DTEXF_POINT, false, false, 0xFFFFFFFF},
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
};

class FastPathTest : public RasterTest, public ::testing::WithParamInterface<Scene> {
protected:
    void TearDown() override { EnableFastPaths(true); }

    std::vector<DWORD> DrawScene(const Scene& scene, bool fast)
    {
        EnableFastPaths(fast);
        pixels_ = background_;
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

}  // namespace
}  // namespace zolk::platform::raster::testing
