// Cube and volume textures drawn across whole targets, every pixel checked against the plain
// samplers of cube_volume_reference.h.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "cube_volume_reference.h"
#include "platform/d3d8/raster/fast_paths.h"
#include "platform/d3d8/raster/sampler.h"
#include "raster_test_support.h"

namespace zolk::platform::raster::testing {
namespace {

// A cube texture's levels, six faces each, and the view the rasteriser samples.
struct CubeLevels {
    std::vector<std::array<ReferenceImage, 6>> levels;
    std::vector<TextureLevelView> faceViews;

    TextureView View()
    {
        TextureView view;
        view.format = D3DFMT_A8R8G8B8;
        view.kind = TextureKind::Cube;
        view.levelCount = UINT(levels.size());
        faceViews.clear();
        for (const std::array<ReferenceImage, 6>& level : levels)
            for (const ReferenceImage& face : level)
                faceViews.push_back({reinterpret_cast<const BYTE*>(face.texels.data()), INT(face.width * 4),
                                     UINT(face.width), UINT(face.height)});
        view.cubeFaces = faceViews.data();
        for (UINT l = 0; l < view.levelCount; ++l)
            view.levels[l] = faceViews[l * 6];
        return view;
    }
};

CubeLevels ScrambledCube(int size)
{
    CubeLevels cube;
    cube.levels.emplace_back();
    for (int f = 0; f < 6; ++f)
        cube.levels[0][size_t(f)] = ScrambledImage(size, size, 1, DWORD(f));
    return cube;
}

// Every level in one colour of its own, so that a pixel tells which level it came from.
DWORD LevelColour(size_t level) { return 0xFF000000u | DWORD(0x1F3D5B * (level + 1)); }

ReferenceImage Solid(int width, int height, int depth, DWORD colour)
{
    return {width, height, depth, std::vector<DWORD>(size_t(width) * height * depth, colour)};
}

TextureView VolumeView(const std::vector<ReferenceImage>& levels)
{
    TextureView view;
    view.format = D3DFMT_A8R8G8B8;
    view.kind = TextureKind::Volume;
    view.levelCount = UINT(levels.size());
    for (UINT l = 0; l < view.levelCount; ++l) {
        const ReferenceImage& level = levels[l];
        view.levels[l] = {reinterpret_cast<const BYTE*>(level.texels.data()),
                          INT(level.width * 4),
                          UINT(level.width),
                          UINT(level.height),
                          UINT(level.depth),
                          INT(level.width * level.height * 4)};
    }
    return view;
}

class CubeVolumeTest : public RasterTest {
protected:
    HRESULT DrawRamp(const CoordinateRamp& ramp, DWORD format = kTLVertex3Format)
    {
        const std::vector<TLVertex3> quad = RampQuad(width_, height_, ramp);
        return DrawPrimitives(targets_, state_, D3DPT_TRIANGLEFAN, 2, quad.data(), UINT(quad.size()), sizeof(TLVertex3),
                              format);
    }

    // The first pixel that differs from `expected` (x, y, coordinates), or "" when none does.
    template <typename Expected>
    std::string FirstMismatch(const CoordinateRamp& ramp, Expected expected) const
    {
        for (UINT y = 0; y < height_; ++y)
            for (UINT x = 0; x < width_; ++x) {
                float c[3];
                ramp.At(float(x), float(y), c);
                const DWORD want = expected(c);
                if (At(x, y) != want) {
                    char text[160];
                    std::snprintf(text, sizeof text, "pixel %u,%u at (%g, %g, %g): %08X, expected %08X", x, y, c[0],
                                  c[1], c[2], At(x, y), want);
                    return text;
                }
            }
        return "";
    }
};

struct RampCase {
    const char* name;
    CoordinateRamp ramp;
};

// Directions of 32 x 32 pixels at 1/8 steps: each scene crosses the seams between a face and its
// neighbours, with pixels exactly on the seams (ties between two axes) and, in the last scenes,
// a major axis that changes along the rows and runs through cube corners.
const RampCase kCubeScenes[] = {
    {"+z and around", {{-2.0625f, -2.0625f, 1.0f}, {0.125f, 0, 0}, {0, 0.125f, 0}}},
    {"-z and around", {{2.0625f, 2.0625f, -1.0f}, {-0.125f, 0, 0}, {0, -0.125f, 0}}},
    {"+x and around", {{1.0f, -2.0625f, 2.0625f}, {0, 0, -0.125f}, {0, 0.125f, 0}}},
    {"-y and around", {{-2.0625f, -1.0f, -2.0625f}, {0.125f, 0, 0}, {0, 0, 0.125f}}},
    {"sweeping major axis", {{-1.5f, -1.25f, -1.0f}, {0.09375f, 0.0f, 0.0625f}, {0.0f, 0.078125f, 0.015625f}}},
    {"through corners", {{-1.0f, -1.0f, 1.0f}, {0.0625f, 0.03125f, -0.0625f}, {0.03125f, 0.0625f, 0.0f}}},
};

TEST_F(CubeVolumeTest, CubeTexturesMatchTheReferenceAcrossFacesAndSeams)
{
    CubeLevels cube = ScrambledCube(8);
    const TextureView view = cube.View();
    const std::array<ReferenceImage, 6>& faces = cube.levels[0];
    for (const RampCase& scene : kCubeScenes)
        for (const bool linear : {false, true}) {
            MakeTarget(32, 32);
            SampleOnly(&view, linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
            // Cube faces clamp at their edges whatever the addressing asks for.
            state_.stages[0].addressU = D3DTADDRESS_WRAP;
            state_.stages[0].addressV = D3DTADDRESS_BORDER;
            ASSERT_EQ(DrawRamp(scene.ramp), S_OK);
            EXPECT_EQ(FirstMismatch(scene.ramp, [&](const float* d) { return ReferenceCube(faces, linear, d); }), "")
                << scene.name << (linear ? ", linear" : ", point");
        }
}

TEST(CubeFaces, TexelCentresOfEveryFaceLeadBackToThemselves)
{
    // The directions a cube map filled face by face gives its texel centres (a = (2k + 1) / S,
    // b = (2j + 1) / S on an S x S face) must land on that face, column k and row j.
    constexpr int kSize = 4;
    for (int face = 0; face < 6; ++face)
        for (int j = 0; j < kSize; ++j)
            for (int k = 0; k < kSize; ++k) {
                const float a = float(2 * k + 1) / kSize, b = float(2 * j + 1) / kSize;
                const float directions[6][3] = {{1, 1 - b, 1 - a},  {-1, 1 - b, a - 1}, {a - 1, 1, b - 1},
                                                {a - 1, -1, 1 - b}, {a - 1, 1 - b, 1},  {1 - a, 1 - b, -1}};
                const float* d = directions[face];
                const CubeFaceCoordinates c = CubeFaceOf(d[0], d[1], d[2]);
                EXPECT_EQ(c.face, face) << k << "," << j;
                EXPECT_EQ(int(std::floor(c.s * kSize)), k) << "face " << face;
                EXPECT_EQ(int(std::floor(c.t * kSize)), j) << "face " << face;
            }
    // Ties go to x, then y; a zero component counts as positive; the zero direction is not a crash.
    EXPECT_EQ(CubeFaceOf(-1, 1, 1).face, D3DCUBEMAP_FACE_NEGATIVE_X);
    EXPECT_EQ(CubeFaceOf(0.5f, -1, 1).face, D3DCUBEMAP_FACE_NEGATIVE_Y);
    EXPECT_EQ(CubeFaceOf(0, 0, -0.0f).face, D3DCUBEMAP_FACE_POSITIVE_X);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CubeFaceCoordinates odd = CubeFaceOf(nan, 1, std::numeric_limits<float>::infinity());
    EXPECT_GE(odd.face, 0);
    EXPECT_LT(odd.face, 6);
}

// Linear filtering of 32-bit cube faces takes a shortcut four pixels at a time; runs of every
// length up to a few vector steps, over directions of every kind, must give the general path's texels.
TEST(CubeSampling, LinearShortcutForThirtyTwoBitFacesAgreesWithTheGeneralPath)
{
    struct Restore {
        ~Restore() { EnableFastPaths(true); }
    } restore;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float components[] = {-1e9f, -2.0f, -1.0f, -0.75f, -0.1f, -0.0f, 0.0f, 0.3f, 1.0f, 1.5f, 1e9f, nan, inf};
    std::vector<float> xs, ys, zs;
    for (const float x : components)
        for (const float y : components)
            for (const float z : components) {
                xs.push_back(x);
                ys.push_back(y);
                zs.push_back(z);
            }
    for (int i = 0; i < 300; ++i) {  // and a spray of ordinary directions
        xs.push_back(std::sin(float(i) * 0.37f) * 1.3f);
        ys.push_back(std::cos(float(i) * 0.61f));
        zs.push_back(std::sin(float(i) * 0.23f + 1.0f) * 0.9f);
    }
    CubeLevels cube = ScrambledCube(8);
    for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        TextureView view = cube.View();
        view.format = format;
        Sampler general, shortcut;
        EnableFastPaths(false);
        ASSERT_TRUE(PrepareSampler(StageState{}, view, 0, D3DTEXF_LINEAR, general));
        EnableFastPaths(true);
        ASSERT_TRUE(PrepareSampler(StageState{}, view, 0, D3DTEXF_LINEAR, shortcut));
        ASSERT_NE(general.sample3, shortcut.sample3);
        std::vector<DWORD> expected(xs.size()), sampled(xs.size());
        general.sample3(general, xs.data(), ys.data(), zs.data(), int(xs.size()), expected.data());
        for (size_t start = 0, run = 1; start < xs.size(); start += run, run = run % 11 + 1) {
            const int count = int(std::min(run, xs.size() - start));
            shortcut.sample3(shortcut, xs.data() + start, ys.data() + start, zs.data() + start, count,
                             sampled.data() + start);
        }
        for (size_t i = 0; i < xs.size(); ++i)
            ASSERT_EQ(sampled[i], expected[i])
                << "format " << format << " at " << xs[i] << "," << ys[i] << "," << zs[i];
        // Where the direction is an ordinary one, both are the plain sampler's answer.
        if (format != D3DFMT_A8R8G8B8)
            continue;
        for (size_t i = 0; i < xs.size(); ++i) {
            const float d[3] = {xs[i], ys[i], zs[i]};
            const float major = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
            if (std::isfinite(d[0] + d[1] + d[2]) && major > 0.0f) {
                ASSERT_EQ(sampled[i], ReferenceCube(cube.levels[0], true, d)) << d[0] << "," << d[1] << "," << d[2];
            }
        }
    }
}

struct CubeLevelCase {
    float step;  // of x and y per pixel, on face +z
    float z;
    DWORD mipFilter;
    size_t level;
};

TEST_F(CubeVolumeTest, CubeMipLevelFollowsTheTexelsPerPixelOnTheFace)
{
    // A 128-texel cube, eight levels: one pixel step of x / z covers 64 step / z texels.
    CubeLevels cube;
    for (int size = 128, l = 0; size >= 1; size /= 2, ++l) {
        cube.levels.emplace_back();
        for (ReferenceImage& face : cube.levels.back())
            face = Solid(size, size, 1, LevelColour(size_t(l)));
    }
    const TextureView view = cube.View();
    const CubeLevelCase cases[] = {
        {1.0f / 256, 1.0f, D3DTEXF_POINT, 0},  // magnified
        {1.0f / 64, 1.0f, D3DTEXF_POINT, 0},  // one texel per pixel
        {1.0f / 32, 1.0f, D3DTEXF_POINT, 1},  {1.0f / 8, 1.0f, D3DTEXF_POINT, 3},
        {1.0f / 16, 0.5f, D3DTEXF_POINT, 3},  // nearer the cube's centre the face looks larger
        {1.0f / 16, 2.0f, D3DTEXF_POINT, 1},  {1.0f / 8, 1.0f, D3DTEXF_NONE, 0},
    };
    for (const CubeLevelCase& c : cases) {
        MakeTarget(8, 8);
        SampleOnly(&view);
        state_.stages[0].mipFilter = c.mipFilter;
        const CoordinateRamp ramp{{-4 * c.step, -4 * c.step, c.z}, {c.step, 0, 0}, {0, c.step, 0}};
        ASSERT_EQ(DrawRamp(ramp), S_OK);
        EXPECT_EQ(FirstMismatch(ramp, [&](const float*) { return LevelColour(c.level); }), "")
            << "step " << c.step << " z " << c.z << " mip filter " << c.mipFilter;
    }
    // On face +y the rows run along z: the same rule on the face's other axes.
    MakeTarget(8, 8);
    SampleOnly(&view);
    state_.stages[0].mipFilter = D3DTEXF_POINT;
    const CoordinateRamp onTop{{-0.25f, 1.0f, -0.25f}, {0.0625f, 0, 0}, {0, 0, 0.0625f}};
    ASSERT_EQ(DrawRamp(onTop), S_OK);
    EXPECT_EQ(FirstMismatch(onTop, [&](const float*) { return LevelColour(2); }), "");
}

// 32 x 32 pixels of volume coordinates from -0.5 to 1.5 across (u) and down (v), with w from -1
// to 2 along the diagonal: every addressing mode folds some of them.
const CoordinateRamp kVolumeRamp{{-0.5f, -0.5f, -1.0f}, {0.0625f, 0, 0.03125f}, {0, 0.0625f, 0.0625f}};

struct VolumeShape {
    int width, height, depth;
};

TEST_F(CubeVolumeTest, VolumeTexturesMatchTheReferenceInEveryAddressingMode)
{
    constexpr DWORD kBorderColour = 0x80ABCDEF;
    const DWORD modes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER,
                           D3DTADDRESS_MIRRORONCE};
    for (const VolumeShape shape : {VolumeShape{4, 4, 4}, VolumeShape{5, 3, 2}, VolumeShape{2, 2, 1}}) {
        const std::vector<ReferenceImage> volume = {ScrambledImage(shape.width, shape.height, shape.depth, 99)};
        const TextureView view = VolumeView(volume);
        for (size_t m = 0; m < std::size(modes); ++m)
            for (const bool linear : {false, true}) {
                // W runs through every mode; U and V through the others beside it.
                const VolumeAddressing addressing{modes[(m + 1) % std::size(modes)], modes[(m + 3) % std::size(modes)],
                                                  modes[m], kBorderColour};
                MakeTarget(32, 32);
                SampleOnly(&view, linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
                StageState& stage = state_.stages[0];
                stage.addressU = addressing.u;
                stage.addressV = addressing.v;
                stage.addressW = addressing.w;
                stage.borderColor = kBorderColour;
                ASSERT_EQ(DrawRamp(kVolumeRamp), S_OK);
                EXPECT_EQ(
                    FirstMismatch(kVolumeRamp,
                                  [&](const float* c) { return ReferenceVolume(volume[0], addressing, linear, c); }),
                    "")
                    << shape.width << "x" << shape.height << "x" << shape.depth << " modes " << addressing.u << ","
                    << addressing.v << "," << addressing.w << (linear ? ", linear" : ", point");
            }
    }
}

// Linear filtering of 32-bit volumes takes a shortcut four pixels at a time under every
// addressing but the border: runs of many lengths, some across the span routine's chunks, must
// give the general path's texels.
TEST(VolumeSampling, LinearShortcutForThirtyTwoBitVolumesAgreesWithTheGeneralPath)
{
    struct Restore {
        ~Restore() { EnableFastPaths(true); }
    } restore;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float values[] = {-3.7f, -1.0f, -0.1f, 0.0f, 0.13f, 0.5f, 0.77f, 1.0f, 1.3f, 2.9f, 1e9f, -1e9f, nan, inf};
    std::vector<float> us, vs, ws;
    for (const float a : values)
        for (const float b : values)
            for (const float c : values) {
                us.push_back(a);
                vs.push_back(b);
                ws.push_back(c);
            }
    const DWORD modes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRRORONCE};
    for (const VolumeShape shape : {VolumeShape{4, 4, 4}, VolumeShape{5, 3, 2}})
        for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})
            for (size_t m = 0; m < std::size(modes); ++m) {
                const std::vector<ReferenceImage> volume = {ScrambledImage(shape.width, shape.height, shape.depth, 7)};
                TextureView view = VolumeView(volume);
                view.format = format;
                StageState stage;
                stage.addressU = modes[m];
                stage.addressV = modes[(m + 1) % std::size(modes)];
                stage.addressW = modes[(m + 2) % std::size(modes)];
                Sampler general, shortcut;
                EnableFastPaths(false);
                ASSERT_TRUE(PrepareSampler(stage, view, 0, D3DTEXF_LINEAR, general));
                EnableFastPaths(true);
                ASSERT_TRUE(PrepareSampler(stage, view, 0, D3DTEXF_LINEAR, shortcut));
                ASSERT_NE(general.sample3, shortcut.sample3);
                std::vector<DWORD> expected(us.size()), sampled(us.size());
                general.sample3(general, us.data(), vs.data(), ws.data(), int(us.size()), expected.data());
                size_t start = 0;
                for (size_t run = 1; start < us.size(); run = run % 11 + 1) {
                    const size_t length = run == 11 ? 150 : run;  // the longest runs cross chunks
                    const int count = int(std::min(length, us.size() - start));
                    shortcut.sample3(shortcut, us.data() + start, vs.data() + start, ws.data() + start, count,
                                     sampled.data() + start);
                    start += size_t(count);
                }
                for (size_t i = 0; i < us.size(); ++i)
                    ASSERT_EQ(sampled[i], expected[i])
                        << "format " << format << " modes " << stage.addressU << "," << stage.addressV << ","
                        << stage.addressW << " at " << us[i] << "," << vs[i] << "," << ws[i];
            }
    // Border addressing keeps the general path, which knows the border colour.
    const std::vector<ReferenceImage> volume = {ScrambledImage(2, 2, 2, 1)};
    const TextureView view = VolumeView(volume);
    StageState stage;
    stage.addressW = D3DTADDRESS_BORDER;
    Sampler general, withBorder;
    EnableFastPaths(false);
    ASSERT_TRUE(PrepareSampler(stage, view, 0, D3DTEXF_LINEAR, general));
    EnableFastPaths(true);
    ASSERT_TRUE(PrepareSampler(stage, view, 0, D3DTEXF_LINEAR, withBorder));
    EXPECT_EQ(general.sample3, withBorder.sample3);
}

struct VolumeLevelCase {
    float uStep, wStep;  // per pixel across; v stays put
    size_t level;
};

TEST_F(CubeVolumeTest, VolumeMipLevelCountsTexelsAlongAllThreeAxes)
{
    // 16 x 16 x 4, then 8 x 8 x 2, 4 x 4 x 1, 2 x 2 x 1, 1 x 1 x 1.
    std::vector<ReferenceImage> levels;
    for (int size = 16, depth = 4; size >= 1; size /= 2, depth = std::max(depth / 2, 1))
        levels.push_back(Solid(size, size, depth, LevelColour(levels.size())));
    const TextureView view = VolumeView(levels);
    const VolumeLevelCase cases[] = {
        {1.0f / 16, 0, 0}, {1.0f / 8, 0, 1},
        {1.0f / 4, 0, 2},  {0, 1.0f / 2, 1},  // half of four slices a pixel: two texels per pixel in depth
        {0, 2.0f, 3},      {0, 1.0f / 8, 0},
    };
    for (const VolumeLevelCase& c : cases) {
        MakeTarget(8, 8);
        SampleOnly(&view);
        state_.stages[0].mipFilter = D3DTEXF_POINT;
        const CoordinateRamp ramp{{0.25f, 0.25f, 0.25f}, {c.uStep, 0, c.wStep}, {0, 0, 0}};
        ASSERT_EQ(DrawRamp(ramp), S_OK);
        EXPECT_EQ(FirstMismatch(ramp, [&](const float*) { return LevelColour(c.level); }), "")
            << "steps " << c.uStep << ", " << c.wStep;
    }
}

TEST_F(CubeVolumeTest, ThirdCoordinateIsReadOnlyForTexturesThatTakeIt)
{
    // A plane texture ignores the third coordinate of a three-coordinate set, even one that is not a number.
    const DWORD texels[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    const TextureView plane = OneLevel(D3DFMT_A8R8G8B8, texels, 8, 2, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CoordinateRamp ramp{{0, 0, nan}, {0.125f, 0, 0}, {0, 0.125f, 0}};
    MakeTarget(16, 16);
    SampleOnly(&plane);
    ASSERT_EQ(DrawRamp(ramp), S_OK);
    EXPECT_EQ(FirstMismatch(ramp,
                            [&](const float* c) {
                                return texels[int(std::floor(c[1] * 2)) % 2 * 2 + int(std::floor(c[0] * 2)) % 2];
                            }),
              "");

    // A cube texture given a two-coordinate set reads its third as 0: directions in the xy plane.
    CubeLevels cube = ScrambledCube(4);
    const TextureView view = cube.View();
    const std::array<ReferenceImage, 6>& faces = cube.levels[0];
    const CoordinateRamp flat{{-1.03125f, -1.03125f, 0.75f}, {0.125f, 0, 0}, {0, 0.125f, 0}};
    MakeTarget(16, 16);
    SampleOnly(&view);
    ASSERT_EQ(DrawRamp(flat, kTLVertexFormat), S_OK);  // the same bytes read as x, y, z, rhw, colour, u, v
    EXPECT_EQ(FirstMismatch(flat,
                            [&](const float* c) {
                                const float d[3] = {c[0], c[1], 0.0f};
                                return ReferenceCube(faces, false, d);
                            }),
              "");
}

TEST_F(CubeVolumeTest, IncompleteCubesAndVolumesSampleAsNoTexture)
{
    // A face missing or of another size, or a volume without slice spacing or slices, is refused
    // rather than read where no texels were given.
    CubeLevels cube = ScrambledCube(4);
    TextureView view = cube.View();
    Sampler sampler;
    EXPECT_TRUE(PrepareSampler(StageState{}, view, 0, D3DTEXF_LINEAR, sampler));
    cube.faceViews[3].bits = nullptr;
    EXPECT_FALSE(PrepareSampler(StageState{}, view, 0, D3DTEXF_POINT, sampler));
    view = cube.View();
    cube.faceViews[5].width = 2;
    EXPECT_FALSE(PrepareSampler(StageState{}, view, 0, D3DTEXF_LINEAR, sampler));
    view = cube.View();
    view.cubeFaces = nullptr;
    EXPECT_FALSE(PrepareSampler(StageState{}, view, 0, D3DTEXF_POINT, sampler));

    const std::vector<ReferenceImage> volume = {ScrambledImage(2, 2, 2, 5)};
    TextureView volumeView = VolumeView(volume);
    volumeView.levels[0].slicePitch = 0;
    EXPECT_FALSE(PrepareSampler(StageState{}, volumeView, 0, D3DTEXF_POINT, sampler));
    volumeView.levels[0].slicePitch = 16;
    volumeView.levels[0].depth = 0;
    EXPECT_FALSE(PrepareSampler(StageState{}, volumeView, 0, D3DTEXF_POINT, sampler));
}

}  // namespace
}  // namespace zolk::platform::raster::testing
