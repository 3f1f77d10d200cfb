/*
 * Checks the output end of the rasteriser: blend factors and operations, the colour write mask,
 * the alpha test, depth and stencil buffers, Clear, and 16-bit colour targets. Each test resets
 * the fixture's target with MakeTarget, sets fields of state_, draws a screen-aligned rectangle
 * through DrawRect or DrawAtDepth, and reads pixels back with At, Coverage or the raw buffer.
 * DepthTest sizes its depth surface from the current target, so MakeTarget has to run before
 * UseDepth.
 */
#include "raster_test_support.h"

namespace zolk::platform::raster::testing {
namespace {

// One row of the blend table: the source and destination blend factors, the blend operation, and
// the ARGB that every pixel must hold after the draw.
struct BlendCase {
    const char* name;
    DWORD source, destination, op;
    DWORD expected;
};

// Worked example for transparency: red is 0xFF over 0x00, so t = 255*128 + 0 + 128 = 32768 and
// (32768 + 128) >> 8 = 0x80. Alpha is 0x80 over 0xFF, so t = 16384 + 32385 + 128 = 48897, which
// gives 0xBF. For reverse subtract, red 0x00 - 0xFF clamps to 0. Both-source-alpha expects the
// same value as transparency, so its ZERO destination factor has no effect.
TEST_F(RasterTest, BlendFactorsAndOperations)
{
    // Source 0x80FF4000 over destination 0xFF0080FF.
    const BlendCase cases[] = {
        // alpha 0x80: t = s*128 + d*127 + 128, result (t + (t >> 8)) >> 8
        {"transparency", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0xBF80607F},
        {"both source alpha", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xBF80607F},
        {"additive saturates", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xFFFFC0FF},
        {"replace", D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x80FF4000},
        {"multiply by the destination", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, 0x80002000},
        {"reverse subtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x7F0040FF},
        {"maximum", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0xFFFF80FF},
    };
    for (const BlendCase& c : cases) {
        // Seven pixels, so the four-at-a-time routines and their one-at-a-time tails both run.
        MakeTarget(7, 1, 0xFF0080FF);
        state_.alphaBlendEnable = TRUE;
        state_.srcBlend = c.source;
        state_.destBlend = c.destination;
        state_.blendOp = c.op;
        // The rectangle's edges lie half a pixel outside the centres of pixels 0 and 6, so all
        // seven pixels are covered.
        ASSERT_EQ(DrawRect(-0.5f, -0.5f, 6.5f, 0.5f, 0x80FF4000), S_OK);
        for (UINT x = 0; x < 7; ++x)
            EXPECT_EQ(At(x, 0), c.expected) << c.name << " pixel " << x;
    }
}

TEST_F(RasterTest, ColorWriteMaskKeepsUnwrittenChannels)
{
    MakeTarget(2, 1, 0x11223344);
    // With red and alpha enabled, source 0xAABBCCDD over 0x11223344 gives AA and BB from the
    // source and keeps 33 and 44 from the target.
    state_.colorWriteEnable = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA;
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 1.5f, 0.5f, 0xAABBCCDD), S_OK);
    EXPECT_EQ(At(0, 0), 0xAABB3344u);
}

// Whether each of the texel alphas 0x7E, 0x7F and 0x80 survives the comparison function against a
// reference of 0x7F.
struct AlphaTestCase {
    DWORD func;
    bool passes7E, passes7F, passes80;
};

TEST_F(RasterTest, AlphaTestComparesWithTheReference)
{
    const AlphaTestCase cases[] = {
        // clang-format off
        {D3DCMP_NEVER, false, false, false},   {D3DCMP_LESS, true, false, false},
        {D3DCMP_EQUAL, false, true, false},    {D3DCMP_LESSEQUAL, true, true, false},
        {D3DCMP_GREATER, false, false, true},  {D3DCMP_NOTEQUAL, true, false, true},
        // clang-format on
        {D3DCMP_GREATEREQUAL, false, true, true},
        {D3DCMP_ALWAYS, true, true, true},
    };
    const DWORD texels[3] = {0x7E00FF00, 0x7F00FF00, 0x8000FF00};
    const TextureView texture = OneLevel(D3DFMT_A8R8G8B8, texels, 12, 3, 1);
    for (const AlphaTestCase& c : cases) {
        MakeTarget(3, 1);
        SampleOnly(&texture);
        state_.alphaTestEnable = TRUE;
        state_.alphaFunc = c.func;
        state_.alphaRef = 0x7F;
        // The texels carry full green, so a pixel that passes always differs from kBackground and
        // a pixel that fails keeps it.
        ASSERT_EQ(DrawRect(-0.5f, -0.5f, 2.5f, 0.5f, ~0u), S_OK);
        EXPECT_EQ(At(0, 0) != kBackground, c.passes7E) << "func " << c.func;
        EXPECT_EQ(At(1, 0) != kBackground, c.passes7F) << "func " << c.func;
        EXPECT_EQ(At(2, 0) != kBackground, c.passes80) << "func " << c.func;
    }
}

// Adds a depth surface beside the fixture's colour target and a quad that covers a 4x1 target at
// one depth.
class DepthTest : public RasterTest {
protected:
    // Reads width_ and height_, so it must follow MakeTarget. The buffer starts at zero and the
    // tests fill it with Clear.
    void UseDepth(D3DFORMAT format, UINT bytes)
    {
        depth_.assign(size_t(width_) * height_ * bytes, 0);
        targets_.depth = SurfaceView{depth_.data(), INT(width_ * bytes), width_, height_, format};
        state_.zEnable = D3DZB_TRUE;
    }
    HRESULT DrawAtDepth(float z, D3DCOLOR color)
    {
        const std::vector<TLVertex> quad = {{-0.5f, -0.5f, z, 1, color, 0, 0},
                                            {3.5f, -0.5f, z, 1, color, 0, 0},
                                            {3.5f, 0.5f, z, 1, color, 0, 0},
                                            {-0.5f, 0.5f, z, 1, color, 0, 0}};
        return Draw(D3DPT_TRIANGLEFAN, quad, 2);
    }
    // Reads the two bytes of a D16 value in little-endian order.
    WORD Depth16(UINT x) const { return WORD(depth_[2 * x] | (depth_[2 * x + 1] << 8)); }
    std::vector<BYTE> depth_;
};

TEST_F(DepthTest, NearerPixelsWinAndWriteTheirDepth)
{
    MakeTarget(4, 1);
    UseDepth(D3DFMT_D16, 2);
    const D3DVIEWPORT8 all{0, 0, 4, 1, 0, 1};
    ASSERT_EQ(Clear(targets_, all, 0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), S_OK);
    EXPECT_EQ(Depth16(0), 32768);  // 0.5 * 65535 rounded

    ASSERT_EQ(DrawAtDepth(0.75f, 0xFFFF0000), S_OK);  // behind: rejected
    EXPECT_EQ(At(0, 0), kBackground);
    ASSERT_EQ(DrawAtDepth(0.25f, 0xFF00FF00), S_OK);
    EXPECT_EQ(At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(Depth16(3), 16384);  // 0.25 * 65535 rounded
    ASSERT_EQ(DrawAtDepth(0.25f, 0xFF0000FF), S_OK);  // equal passes LESSEQUAL
    EXPECT_EQ(At(1, 0), 0xFF0000FFu);

    // With depth writes off and ALWAYS as the compare function, the far quad still colours the
    // pixels, but the stored depth stays at 16384.
    state_.zWriteEnable = FALSE;
    state_.zFunc = D3DCMP_ALWAYS;
    ASSERT_EQ(DrawAtDepth(0.9f, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(At(2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Depth16(2), 16384);

    // A pixel the alpha test rejects writes no depth either.
    state_.zWriteEnable = TRUE;
    state_.alphaTestEnable = TRUE;
    state_.alphaFunc = D3DCMP_GREATER;
    // Diffuse alpha 0 can never pass GREATER, so the pixel is dropped even though depth 0.1 would
    // pass with writes back on.
    ASSERT_EQ(DrawAtDepth(0.1f, 0x00FFFFFF), S_OK);
    EXPECT_EQ(Depth16(2), 16384);
}

TEST_F(DepthTest, TwentyFourBitDepthKeepsStencil)
{
    MakeTarget(4, 1);
    UseDepth(D3DFMT_D24S8, 4);
    const D3DVIEWPORT8 all{0, 0, 4, 1, 0, 1};
    ASSERT_EQ(Clear(targets_, all, 0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x5A), S_OK);
    ASSERT_EQ(DrawAtDepth(0.5f, 0xFF00FF00), S_OK);
    DWORD p;
    std::memcpy(&p, depth_.data(), 4);
    EXPECT_EQ(p, (0x800000u << 8) | 0x5A);  // 0.5 * 0xFFFFFF rounded, stencil kept
    // A depth of 1.5 lies outside 0..1, so the clear is refused.
    EXPECT_EQ(Clear(targets_, all, 0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
}

TEST_F(RasterTest, ClearFillsRectanglesInsideTheViewport)
{
    MakeTarget(8, 4);
    // The viewport spans columns 1..6 and rows 1..3, and each rectangle is clipped to it.
    const D3DVIEWPORT8 viewport{1, 1, 6, 3, 0, 1};
    // The first rectangle keeps only columns 1..2 of row 1. The second keeps columns 5..6 of rows
    // 2..3.
    const D3DRECT rects[2] = {{0, 0, 3, 2}, {5, 2, 100, 100}};
    ASSERT_EQ(Clear(targets_, viewport, 2, rects, D3DCLEAR_TARGET, 0xFF8080A4, 0, 0), S_OK);
    EXPECT_EQ(Coverage(),
              "........\n"
              ".##.....\n"
              ".....##.\n"
              ".....##.\n");
    EXPECT_EQ(At(1, 1), 0xFF8080A4u);
    // A nonzero count with no rectangle array is refused.
    EXPECT_EQ(Clear(targets_, viewport, 1, nullptr, D3DCLEAR_TARGET, 0, 0, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(Clear(targets_, viewport, 0, nullptr, D3DCLEAR_ZBUFFER, 0, 0, 0), D3DERR_INVALIDCALL);  // no depth
}

TEST_F(RasterTest, SixteenBitTargetsRoundAndKeepMaskedPixels)
{
    // The colour target is this separate vector, so the test reads target[] directly, because At
    // and pixels_ no longer describe it.
    std::vector<WORD> target(4, 0x0000);
    targets_.color = SurfaceView{reinterpret_cast<BYTE*>(target.data()), 8, 4, 1, D3DFMT_R5G6B5};
    ASSERT_EQ(Clear(targets_, D3DVIEWPORT8{0, 0, 4, 1, 0, 1}, 0, nullptr, D3DCLEAR_TARGET, 0xFF8080A4, 0, 0), S_OK);
    EXPECT_EQ(target[0], WORD((16 << 11) | (32 << 5) | 20));  // 0x80 -> 16 of 31, 32 of 63; 0xA4 -> 19.9 -> 20
    // Blending over 16-bit pixels: half white over that grey-blue, the untouched pixel kept exactly.
    state_.alphaBlendEnable = TRUE;
    state_.srcBlend = D3DBLEND_SRCALPHA;
    state_.destBlend = D3DBLEND_INVSRCALPHA;
    // The rectangle covers pixels 0..2 and leaves pixel 3 as the comparison for the unblended
    // clear value.
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 2.5f, 0.5f, 0x80FFFFFF), S_OK);
    EXPECT_NE(target[0], target[3]);
    EXPECT_EQ(target[3], WORD((16 << 11) | (32 << 5) | 20));
}

}  // namespace
}  // namespace zolk::platform::raster::testing
