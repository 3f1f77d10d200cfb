/*
 * Checks the device's stored state on the fixture's 16x16 Full drawable. Render and stage states
 * must start at their defaults, read back what was set, and refuse unknown states or stages.
 * Transforms set, read back and multiply per matrix index. SetVertexShader accepts only valid
 * vertex formats, and SetPixelShader accepts only 0. Reset returns states to their defaults.
 */
#include "tests/platform/d3d8/drawing/drawing_fixture.h"

namespace zolk::platform::testing {
namespace {

class StateTest : public DrawingTest { };

struct RenderDefault {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

TEST_F(StateTest, RenderStatesStartAtThePlatformDefaults)
{
    // Float states hold their bit pattern in the DWORD, so FOGEND's 0x3F800000 is 1.0f. ZENABLE
    // defaults to false here because the fixture's drawable has no depth buffer.
    const RenderDefault defaults[] = {
        // clang-format off
        {D3DRS_ZENABLE, D3DZB_FALSE},         {D3DRS_FILLMODE, D3DFILL_SOLID},   {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},      {D3DRS_SRCBLEND, D3DBLEND_ONE},    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},     {D3DRS_LIGHTING, TRUE},            {D3DRS_CLIPPING, TRUE},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},    {D3DRS_COLORWRITEENABLE, 0xF},     {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_FOGEND, 0x3F800000},           {D3DRS_SOFTWAREVERTEXPROCESSING, TRUE},
        // clang-format on
    };
    for (const RenderDefault& row : defaults) {
        DWORD value = 0xDEADBEEF;
        // The state's number is streamed with each failure to identify the row. A failed Get stops
        // the loop.
        ASSERT_EQ(device->GetRenderState(row.state, &value), D3D_OK) << row.state;
        EXPECT_EQ(value, row.value) << row.state;
    }
}

TEST_F(StateTest, DepthTestStartsOnWithAnAutomaticDepthBuffer)
{
    // With an automatic depth buffer, ZENABLE starts as D3DZB_TRUE, unlike the FALSE in the table
    // above.
    CreateDrawable(DeviceProfile::Full, 8, 8, true);
    DWORD value = 0;
    ASSERT_EQ(device->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DZB_TRUE));
}

TEST_F(StateTest, StageStatesStartAtThePlatformDefaults)
{
    DWORD value = 0;
    ASSERT_EQ(device->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
    ASSERT_EQ(device->GetTextureStageState(0, D3DTSS_ALPHAOP, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTOP_SELECTARG1));
    ASSERT_EQ(device->GetTextureStageState(3, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));
    // TEXCOORDINDEX defaults to the stage's own number, so stage 5 reads 5.
    ASSERT_EQ(device->GetTextureStageState(5, D3DTSS_TEXCOORDINDEX, &value), D3D_OK);
    EXPECT_EQ(value, 5u);
    ASSERT_EQ(device->GetTextureStageState(1, D3DTSS_ADDRESSU, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_WRAP));
}

TEST_F(StateTest, SetStatesReadBackAndUnknownOnesAreRefused)
{
    DWORD value = 0;
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAREF, 0x7F), D3D_OK);
    ASSERT_EQ(device->GetRenderState(D3DRS_ALPHAREF, &value), D3D_OK);
    EXPECT_EQ(value, 0x7Fu);
    // Stage 7 is the last valid stage. Stage 8 is refused below.
    ASSERT_EQ(device->SetTextureStageState(7, D3DTSS_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(device->GetTextureStageState(7, D3DTSS_MAGFILTER, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));

    // Render state 1 and 300 are outside the accepted range. A null output pointer is refused as
    // well.
    EXPECT_EQ(device->SetRenderState(D3DRENDERSTATETYPE(1), 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderState(D3DRENDERSTATETYPE(300), 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderState(D3DRS_ZENABLE, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, 0), D3DERR_INVALIDCALL);
    // Stage-state types 12 and 40 are refused.
    EXPECT_EQ(device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(12), 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(40), 0), D3DERR_INVALIDCALL);
}

TEST_F(StateTest, TransformsSetGetAndMultiply)
{
    D3DMATRIX matrix{};
    ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &matrix), D3D_OK);
    EXPECT_EQ(matrix._11, 1.f);
    EXPECT_EQ(matrix._41, 0.f);

    D3DMATRIX scale{};
    scale._11 = 2.f, scale._22 = 3.f, scale._33 = 4.f, scale._44 = 1.f;
    D3DMATRIX move{};
    move._11 = move._22 = move._33 = move._44 = 1.f;
    move._41 = 5.f;
    // WORLDMATRIX(255) is the highest world-matrix index and is stored apart from D3DTS_WORLD, as
    // the check at the end shows.
    ASSERT_EQ(device->SetTransform(D3DTS_WORLDMATRIX(255), &move), D3D_OK);
    // MultiplyTransform leaves scale times move, so with row vectors the scale applies first. The
    // translation 5 therefore stays unscaled in _41, and _11 becomes 2.
    ASSERT_EQ(device->MultiplyTransform(D3DTS_WORLDMATRIX(255), &scale), D3D_OK);  // scale first, then move
    ASSERT_EQ(device->GetTransform(D3DTS_WORLDMATRIX(255), &matrix), D3D_OK);
    EXPECT_EQ(matrix._11, 2.f);
    EXPECT_EQ(matrix._41, 5.f);
    ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &matrix), D3D_OK);
    EXPECT_EQ(matrix._11, 1.f);  // other world matrices untouched

    // Transform types 1 and 512 fall outside the accepted range, and a null matrix is refused.
    EXPECT_EQ(device->SetTransform(D3DTRANSFORMSTATETYPE(1), &move), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTransform(D3DTRANSFORMSTATETYPE(512), &move), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(StateTest, OnlyVertexFormatsAndTheFixedPixelPipelineAreAccepted)
{
    // Seeded with 1 so the check shows GetVertexShader wrote the handle.
    DWORD handle = 1;
    EXPECT_EQ(device->SetVertexShader(kScreenVertexFormat), D3D_OK);
    ASSERT_EQ(device->GetVertexShader(&handle), D3D_OK);
    EXPECT_EQ(handle, kScreenVertexFormat);
    EXPECT_EQ(device->SetVertexShader(D3DFVF_DIFFUSE), D3DERR_INVALIDCALL);  // no position
    // The extra low bit, D3DFVF_RESERVED0 in the FVF layout, makes the format invalid.
    EXPECT_EQ(device->SetVertexShader(kScreenVertexFormat | 1), D3DERR_INVALIDCALL);
    // Only 0, the fixed pixel pipeline, is accepted as a pixel shader.
    EXPECT_EQ(device->SetPixelShader(0), D3D_OK);
    EXPECT_EQ(device->SetPixelShader(5), D3DERR_INVALIDCALL);
}

TEST_F(StateTest, ResetReturnsStatesToTheirDefaults)
{
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(16, 16);
    // The drawable is reset with fresh 16x16 windowed parameters. The non-default CULLMODE set
    // above must return to CCW.
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    DWORD value = 0;
    ASSERT_EQ(device->GetRenderState(D3DRS_CULLMODE, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DCULL_CCW));
}

}  // namespace
}  // namespace zolk::platform::testing
