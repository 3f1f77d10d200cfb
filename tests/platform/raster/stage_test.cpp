/*
 * Checks texture stage combining on a single pixel. The inputs are a 1x1 texture holding kTexel,
 * the diffuse colour kDiffuse and the texture factor kFactor. A table covers the colour and alpha
 * operations and argument modifiers of stage 0. Other tests chain several stages and leave stage 0
 * without a texture.
 */
#include "raster_test_support.h"

namespace zolk::platform::raster::testing {
namespace {

constexpr DWORD kTexel = 0x40FF8010;
constexpr DWORD kDiffuse = 0x80808080;
constexpr DWORD kFactor = 0xC0204060;

// One stage setup: the colour and alpha operations with their two arguments, and the pixel the
// draw must produce.
struct StageCase {
    const char* name;
    DWORD colorOp, colorArg1, colorArg2;
    DWORD alphaOp, alphaArg1, alphaArg2;
    DWORD expected;
};

// Worked example for modulate 4x: the modulated pixel is 0x20804008. Multiplied by 4, alpha
// becomes 0x80, red and green saturate at 0xFF, and blue becomes 0x20. For blend by texture alpha,
// red = 0xFF*0x40/255 + 0x80*0xBF/255 = 64 + 96 = 0xA0. When alpha is disabled, the diffuse alpha
// 0x80 passes through.
TEST_F(RasterTest, TextureStageOperations)
{
    // Products are x * y / 255 rounded: 0xFF*0x80 -> 0x80, 0x80*0x80 -> 0x40, 0x10*0x80 -> 0x08, 0x40*0x80 -> 0x20.
    const StageCase cases[] = {
        {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0,
         0x40FF8010},
        {"select diffuse as arg 2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, 0,
         D3DTA_DIFFUSE, 0x80808080},
        {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         0x20804008},
        {"modulate 2x saturates", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE2X, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, 0x40FF8010},
        {"modulate 4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE4X, D3DTA_TEXTURE,
         D3DTA_DIFFUSE, 0x80FFFF20},
        {"add saturates", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         0xC0FFFF90},
        {"texture factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, 0xC0204060},
        {"current is diffuse in stage 0", D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
         D3DTA_CURRENT, 0, 0x80102030},
        {"complement and alpha replicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0, D3DTOP_SELECTARG1,
         D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, 0, 0x40007FEF},
        {"subtract clamps at zero", D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0,
         0x80000070},
        {"blend by texture alpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
         D3DTA_TEXTURE, 0, 0x40A08064},
        {"disabled alpha passes current on", D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, D3DTOP_DISABLE, D3DTA_TEXTURE, 0,
         0x80FF8010},
    };
    const TextureView texture = OneLevel(D3DFMT_A8R8G8B8, &kTexel, 4, 1, 1);
    for (const StageCase& c : cases) {
        // MakeTarget rewrites stage 0's operations, so the case's settings are applied after it.
        MakeTarget(1, 1);
        StageState& s = state_.stages[0];
        s.texture = &texture;
        s.colorOp = c.colorOp, s.colorArg1 = c.colorArg1, s.colorArg2 = c.colorArg2;
        s.alphaOp = c.alphaOp, s.alphaArg1 = c.alphaArg1, s.alphaArg2 = c.alphaArg2;
        state_.textureFactor = kFactor;
        ASSERT_EQ(DrawRect(-0.5f, -0.5f, 0.5f, 0.5f, kDiffuse), S_OK);
        EXPECT_EQ(At(0, 0), c.expected) << c.name;
    }
}

TEST_F(RasterTest, StagesCascadeUntilTheFirstDisabledOne)
{
    // Stage 0 modulates texture by diffuse; stage 1 adds the texture factor; stage 2 is disabled,
    // so stage 3's settings never apply.
    const TextureView texture = OneLevel(D3DFMT_A8R8G8B8, &kTexel, 4, 1, 1);
    MakeTarget(1, 1);
    StageState* s = state_.stages;
    s[0].texture = &texture;
    s[0].colorOp = s[0].alphaOp = D3DTOP_MODULATE;
    s[0].colorArg1 = s[0].alphaArg1 = D3DTA_TEXTURE;
    s[0].colorArg2 = s[0].alphaArg2 = D3DTA_DIFFUSE;
    s[1].colorOp = s[1].alphaOp = D3DTOP_ADD;
    s[1].colorArg1 = s[1].alphaArg1 = D3DTA_CURRENT;
    s[1].colorArg2 = s[1].alphaArg2 = D3DTA_TFACTOR;
    s[2].colorOp = D3DTOP_DISABLE;
    s[3].colorOp = D3DTOP_SELECTARG1;
    s[3].colorArg1 = D3DTA_TFACTOR;
    // Stage 0 gives 0x20804008, and stage 1 adds 1 to each channel to give 0x21814109. If stage
    // 3's select applied, the pixel would be 0x01010101.
    state_.textureFactor = 0x01010101;
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 0.5f, 0.5f, kDiffuse), S_OK);
    EXPECT_EQ(At(0, 0), 0x21814109u);

    // With stage 0 disabled the diffuse colour comes through untouched.
    s[0].colorOp = D3DTOP_DISABLE;
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 0.5f, 0.5f, kDiffuse), S_OK);
    EXPECT_EQ(At(0, 0), kDiffuse);
}

TEST_F(RasterTest, MissingTextureReadsAsWhite)
{
    MakeTarget(1, 1);
    state_.stages[0].colorOp = state_.stages[0].alphaOp = D3DTOP_MODULATE;
    state_.stages[0].colorArg1 = state_.stages[0].alphaArg1 = D3DTA_TEXTURE;
    state_.stages[0].colorArg2 = state_.stages[0].alphaArg2 = D3DTA_DIFFUSE;
    // No texture is bound, and modulating by the texture leaves the diffuse colour unchanged in
    // all four channels. The absent texture therefore acts as 0xFFFFFFFF.
    ASSERT_EQ(DrawRect(-0.5f, -0.5f, 0.5f, 0.5f, 0x12345678), S_OK);
    EXPECT_EQ(At(0, 0), 0x12345678u);
}

}  // namespace
}  // namespace zolk::platform::raster::testing
