#include <algorithm>
#include <limits>
#include <vector>

#include "platform/d3d8/raster/sampler.h"
#include "platform/d3d8/raster/texel_fetch.h"
#include "raster_test_support.h"

namespace zolk::platform::raster::testing {
namespace {

constexpr DWORD kA = 0xFF112233, kB = 0xFF445566, kBorder = 0x80ABCDEF;

struct AddressCase {
    DWORD mode;
    DWORD expected[6];
};

TEST_F(RasterTest, AddressModesFoldCoordinatesOutsideTheTexture)
{
    // Six pixels with u from -1 to 2 over a 2x1 texture: centres at u = -0.75, -0.25 ... 1.75,
    // texel columns -2 .. 3.
    const DWORD texels[2] = {kA, kB};
    const TextureView texture = OneLevel(D3DFMT_A8R8G8B8, texels, 8, 2, 1);
    const AddressCase cases[] = {
        {D3DTADDRESS_WRAP, {kA, kB, kA, kB, kA, kB}},
        {D3DTADDRESS_MIRROR, {kB, kA, kA, kB, kB, kA}},
        {D3DTADDRESS_CLAMP, {kA, kA, kA, kB, kB, kB}},
        {D3DTADDRESS_BORDER, {kBorder, kBorder, kA, kB, kBorder, kBorder}},
        {D3DTADDRESS_MIRRORONCE, {kB, kA, kA, kB, kB, kB}},
    };
    for (const AddressCase& c : cases) {
        MakeTarget(6, 1);
        SampleOnly(&texture);
        state_.stages[0].addressU = c.mode;
        state_.stages[0].borderColor = kBorder;
        ASSERT_EQ(DrawRect(-0.5f, -0.5f, 5.5f, 0.5f, ~0u, -1, 0.5f, 2, 0.5f), S_OK);
        for (UINT x = 0; x < 6; ++x)
            EXPECT_EQ(At(x, 0), c.expected[x]) << "mode " << c.mode << " pixel " << x;
    }
}

TEST_F(RasterTest, LinearFilterWeighsTheFourNearestTexels)
{
    // Black and white texels, four pixels across: u = 0.125 .. 0.875 are 0.25, 0.75, 0.25 and 0.75
    // of the way between texel centres (clamped at both ends).
    const DWORD texels[2] = {0xFF000000, 0xFFFFFFFF};
    const TextureView texture = OneLevel(D3DFMT_A8R8G8B8, texels, 8, 2, 1);
    MakeTarget(4, 1);
    SampleOnly(&texture, D3DTEXF_LINEAR);
    state_.stages[0].addressU = state_.stages[0].addressV = D3DTADDRESS_CLAMP;
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 3.5f, 0.5f, ~0u), S_OK);
    EXPECT_EQ(At(0, 0), 0xFF000000u);
    EXPECT_EQ(At(1, 0), 0xFF404040u);  // 255 * 64 / 256 = 63.75, rounded
    EXPECT_EQ(At(2, 0), 0xFFBFBFBFu);  // 255 * 192 / 256 = 191.25
    EXPECT_EQ(At(3, 0), 0xFFFFFFFFu);

    // Point filtering of the same picks whole texels.
    MakeTarget(4, 1);
    SampleOnly(&texture, D3DTEXF_POINT);
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 3.5f, 0.5f, ~0u), S_OK);
    EXPECT_EQ(At(1, 0), 0xFF000000u);
    EXPECT_EQ(At(2, 0), 0xFFFFFFFFu);
}

TEST_F(RasterTest, LinearFilterBlendsInTwoDimensionsWithWrap)
{
    // 2x2 texture; at the texture's corner (u = v = 0) wrapping blends all four texels equally.
    const DWORD texels[4] = {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    const TextureView texture = OneLevel(D3DFMT_X8R8G8B8, texels, 8, 2, 2);
    MakeTarget(1, 1);
    SampleOnly(&texture, D3DTEXF_LINEAR);
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 0.5f, 0.5f, ~0u, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(At(0, 0), 0xFF404040u);
}

TEST_F(RasterTest, LinearFilterAtTexelCentresReturnsTheTexelsExactly)
{
    // A sprite drawn at its texture's size with the half-pixel offset: every pixel centre is a texel centre.
    DWORD texels[35];
    for (DWORD i = 0; i < 35; ++i)
        texels[i] = 0x9E3779B9u * (i + 1);
    const TextureView texture = OneLevel(D3DFMT_A8R8G8B8, texels, 28, 7, 5);
    MakeTarget(16, 16);
    SampleOnly(&texture, D3DTEXF_LINEAR);
    ASSERT_EQ(DrawRect(3.5f, 6.5f, 10.5f, 11.5f, ~0u), S_OK);
    for (UINT y = 0; y < 5; ++y)
        for (UINT x = 0; x < 7; ++x)
            EXPECT_EQ(At(4 + x, 7 + y), texels[y * 7 + x]) << x << "," << y;
    // Half a texel off, the same sprite blends neighbours.
    MakeTarget(16, 16);
    SampleOnly(&texture, D3DTEXF_LINEAR);
    ASSERT_EQ(DrawRect(3.0f, 6.5f, 10.0f, 11.5f, ~0u), S_OK);
    EXPECT_NE(At(5, 7), texels[1]);
    EXPECT_NE(At(5, 7), texels[0]);
}

struct FormatCase {
    D3DFORMAT format;
    DWORD bits;  // the texel, little-endian in the first bytes
    DWORD expected;
};

TEST_F(RasterTest, EveryFormatSamplesToTheSameArgb)
{
    const FormatCase cases[] = {
        {D3DFMT_A8R8G8B8, 0x80112233, 0x80112233},
        {D3DFMT_X8R8G8B8, 0x00112233, 0xFF112233},
        // clang-format off
        {D3DFMT_R8G8B8, 0x00112233, 0xFF112233},   {D3DFMT_R5G6B5, 0xF800, 0xFFFF0000},
        {D3DFMT_R5G6B5, 0x07E0, 0xFF00FF00},       {D3DFMT_X1R5G5B5, 0x7C1F, 0xFFFF00FF},
        {D3DFMT_A1R5G5B5, 0x03E0, 0x0000FF00},     {D3DFMT_A4R4G4B4, 0x8421, 0x88442211},
        {D3DFMT_X4R4G4B4, 0x0F00, 0xFFFF0000},     {D3DFMT_R3G3B2, 0xE3, 0xFFFF0000 | 0xFF},
        {D3DFMT_A8R3G3B2, 0x401C, 0x4000FF00},     {D3DFMT_A8, 0x40, 0x40000000},
        {D3DFMT_L8, 0x40, 0xFF404040},             {D3DFMT_A8L8, 0x8040, 0x80404040},
        // clang-format on
        {D3DFMT_A4L4, 0x3C, 0x33CCCCCC},
    };
    for (const FormatCase& c : cases) {
        const TextureView texture = OneLevel(c.format, &c.bits, 4, 1, 1);
        MakeTarget(1, 1);
        SampleOnly(&texture);
        ASSERT_EQ(DrawRect(-0.5f, -0.5f, 0.5f, 0.5f, ~0u), S_OK);
        EXPECT_EQ(At(0, 0), c.expected) << "format " << c.format;
    }
}

TEST(DxtDecode, ColourBlocksInBothModes)
{
    // Red and blue endpoints; the texels of row 0 use indices 0, 1, 2, 3.
    const BYTE fourColour[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    EXPECT_EQ(DecodeDxt1Texel(fourColour, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(DecodeDxt1Texel(fourColour, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(DecodeDxt1Texel(fourColour, 2, 0), 0xFFAA0055u);  // two thirds red
    EXPECT_EQ(DecodeDxt1Texel(fourColour, 3, 0), 0xFF5500AAu);
    EXPECT_EQ(DecodeDxt1Texel(fourColour, 0, 1), 0xFFFF0000u);
    // Endpoints in the other order: three colours and transparent black.
    const BYTE threeColour[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
    EXPECT_EQ(DecodeDxt1Texel(threeColour, 2, 0), 0xFF800080u);
    EXPECT_EQ(DecodeDxt1Texel(threeColour, 3, 0), 0x00000000u);
}

TEST(DxtDecode, AlphaBlocks)
{
    BYTE dxt3[16] = {0x21, 0, 0, 0, 0, 0, 0, 0xF0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(DecodeDxt3Texel(dxt3, 0, 0), 0x11FF0000u);
    EXPECT_EQ(DecodeDxt3Texel(dxt3, 1, 0), 0x22FF0000u);
    EXPECT_EQ(DecodeDxt3Texel(dxt3, 3, 3), 0xFFFF0000u);
    // DXT3 colour is always four-colour, even with c0 <= c1.
    dxt3[8] = 0x1F, dxt3[9] = 0x00, dxt3[10] = 0x00, dxt3[11] = 0xF8, dxt3[12] = 0x03;
    EXPECT_EQ(DecodeDxt3Texel(dxt3, 0, 0) & 0xFFFFFF, 0xAA0055u);  // index 3: (blue + 2 red) / 3

    // DXT5: endpoints 255 and 0 (eight-value mode); texel 0 index 2, texel 1 index 7, texel 2 index 1.
    const BYTE eight[16] = {255, 0, 0x7A, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(DecodeDxt5Texel(eight, 0, 0) >> 24, 219u);  // (6*255 + 3) / 7
    EXPECT_EQ(DecodeDxt5Texel(eight, 1, 0) >> 24, 36u);  // (1*255 + 6*0 + 3) / 7
    EXPECT_EQ(DecodeDxt5Texel(eight, 2, 0) >> 24, 0u);
    // Endpoints 0 and 255 (six-value mode): indices 6 and 7 are 0 and 255.
    const BYTE six[16] = {0, 255, 0xBE, 0x00, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(DecodeDxt5Texel(six, 0, 0) >> 24, 0u);  // index 6
    EXPECT_EQ(DecodeDxt5Texel(six, 1, 0) >> 24, 255u);  // index 7
    EXPECT_EQ(DecodeDxt5Texel(six, 2, 0) >> 24, 51u);  // index 2: (255 + 2) / 5
}

TEST_F(RasterTest, BlockTexturesAreSampledThroughTheirBlocks)
{
    // An 8x4 DXT1 texture: the left block red, the right block blue.
    const BYTE blocks[16] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0, 0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
    const TextureView texture = OneLevel(D3DFMT_DXT1, blocks, 16, 8, 4);
    MakeTarget(8, 4);
    SampleOnly(&texture);
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 7.5f, 3.5f, ~0u), S_OK);
    EXPECT_EQ(At(3, 3), 0xFFFF0000u);
    EXPECT_EQ(At(4, 0), 0xFF0000FFu);
}

TEST(SamplerReference, SpanRoutinesAgreeWithTheReference)
{
    // A 5x3 R5G6B5 texture of distinct texels, sampled at awkward coordinates in every mode.
    WORD texels[15];
    for (int i = 0; i < 15; ++i)
        texels[i] = WORD(0x1234 * (i + 1) + i);
    TextureView texture = OneLevel(D3DFMT_R5G6B5, texels, 10, 5, 3);
    const float coordinates[] = {-3.7f, -1.0f, -0.1f, 0.0f, 0.13f, 0.5f, 0.77f, 1.0f, 1.3f, 2.9f, 1e9f, -1e9f};
    for (DWORD mode = D3DTADDRESS_WRAP; mode <= D3DTADDRESS_MIRRORONCE; ++mode)
        for (DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)}) {
            StageState stage;
            stage.addressU = stage.addressV = mode;
            stage.borderColor = 0x12345678;
            Sampler sampler;
            ASSERT_TRUE(PrepareSampler(stage, texture, 0, filter, sampler));
            for (float u : coordinates)
                for (float v : coordinates) {
                    DWORD fast = 0;
                    sampler.sample(sampler, &u, &v, 1, &fast);
                    EXPECT_EQ(fast,
                              SampleReference(sampler, FindTexelFetch(D3DFMT_R5G6B5), filter == D3DTEXF_LINEAR, u, v))
                        << "mode " << mode << " filter " << filter << " at " << u << "," << v;
                }
        }
}

// Linear filtering of 32-bit textures takes a shortcut under clamped and power-of-two wrapped
// addressing; runs of every length up to a few vector steps must give the reference's texels.
TEST(SamplerReference, LinearShortcutForThirtyTwoBitTexturesAgreesWithTheReference)
{
    std::vector<DWORD> texels(8 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = DWORD(0x9E3779B9u * (i + 1));
    std::vector<float> coordinates = {-3.7f,
                                      -1.0f,
                                      -0.1f,
                                      0.0f,
                                      0.13f,
                                      0.5f,
                                      0.77f,
                                      1.0f,
                                      1.3f,
                                      2.9f,
                                      1e9f,
                                      -1e9f,
                                      std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity()};
    for (int i = 0; i < 40; ++i)
        coordinates.push_back(-1.5f + 0.0917f * float(i));
    struct Shape {
        UINT width, height;
    };
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})
        for (const Shape shape : {Shape{8, 4}, Shape{5, 3}})
            for (DWORD modeU : {DWORD(D3DTADDRESS_CLAMP), DWORD(D3DTADDRESS_WRAP)})
                for (DWORD modeV : {DWORD(D3DTADDRESS_CLAMP), DWORD(D3DTADDRESS_WRAP)}) {
                    const TextureView texture =
                        OneLevel(format, texels.data(), INT(shape.width * 4), shape.width, shape.height);
                    StageState stage;
                    stage.addressU = modeU;
                    stage.addressV = modeV;
                    Sampler sampler;
                    ASSERT_TRUE(PrepareSampler(stage, texture, 0, D3DTEXF_LINEAR, sampler));
                    // Every u with every v, in runs of 1 to 11 pixels.
                    std::vector<float> us, vs;
                    for (float u : coordinates)
                        for (float v : coordinates) {
                            us.push_back(u);
                            vs.push_back(v);
                        }
                    std::vector<DWORD> sampled(us.size());
                    for (size_t start = 0, run = 1; start < us.size(); start += run, run = run % 11 + 1) {
                        const int count = int(std::min(run, us.size() - start));
                        sampler.sample(sampler, us.data() + start, vs.data() + start, count, sampled.data() + start);
                    }
                    for (size_t i = 0; i < us.size(); ++i)
                        ASSERT_EQ(sampled[i], SampleReference(sampler, FindTexelFetch(format), true, us[i], vs[i]))
                            << "format " << format << " " << shape.width << "x" << shape.height << " modes " << modeU
                            << "," << modeV << " at " << us[i] << "," << vs[i];
                }
}

// Rows of 16-bit packed texels are decoded eight at a time where a run of texels lies inside the
// texture: every value of every such format, in runs of several lengths and starts, must decode as
// the texel fetch decodes it alone.
TEST(SamplerRows, PackedSixteenBitRunsDecodeEveryValueAsTheFetchDoes)
{
    std::vector<WORD> texels(256 * 256);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = WORD(i);
    struct Run {
        int x, count;
    };
    for (D3DFORMAT format :
         {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8R3G3B2}) {
        const TextureView texture = OneLevel(format, texels.data(), 512, 256, 256);
        Sampler sampler;
        ASSERT_TRUE(PrepareSampler(StageState{}, texture, 0, D3DTEXF_POINT, sampler));
        const TexelFetch fetch = FindTexelFetch(format);
        for (UINT y = 0; y < 256; ++y)
            for (const Run run : {Run{0, 64}, Run{64, 64}, Run{128, 64}, Run{192, 64}, Run{3, 13}, Run{250, 6}}) {
                DWORD decoded[64];
                sampler.sampleRow(sampler, run.x, 1, int(y), run.count, decoded);
                for (int i = 0; i < run.count; ++i)
                    ASSERT_EQ(decoded[i], fetch(texture.levels[0].bits, 512, UINT(run.x + i), y))
                        << "format " << format << " texel " << run.x + i << "," << y;
            }
    }
}

}  // namespace
}  // namespace zolk::platform::raster::testing
