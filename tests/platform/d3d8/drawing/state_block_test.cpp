/*
 * Checks the device's state blocks. Recording between BeginStateBlock and EndStateBlock must leave
 * the device unchanged. Applying a block sets only the states it holds. Capturing refreshes those
 * states from the device. Predefined blocks hold their own kind of states. The Render and Stage
 * helpers read a state with the sentinel 0xDEADBEEF, so a Get that wrote nothing shows. Record
 * wraps a settings function in Begin/End and expects a nonzero token. Misuse tests check refusals
 * for bad order, unknown tokens and deleted tokens.
 */
#include "tests/platform/d3d8/drawing/drawing_fixture.h"

namespace zolk::platform::testing {
namespace {

class StateBlockTest : public DrawingTest {
protected:
    DWORD Render(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(device->GetRenderState(state, &value), D3D_OK);
        return value;
    }
    DWORD Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
    {
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(device->GetTextureStageState(stage, type, &value), D3D_OK);
        return value;
    }
    // Takes a plain function pointer, so only capture-free lambdas fit. The settings calls'
    // results are not checked.
    DWORD Record(void (*settings)(IDirect3DDevice8*))
    {
        EXPECT_EQ(device->BeginStateBlock(), D3D_OK);
        settings(device.Get());
        DWORD token = 0;
        EXPECT_EQ(device->EndStateBlock(&token), D3D_OK);
        EXPECT_NE(token, 0u);
        return token;
    }
};

TEST_F(StateBlockTest, RecordingLeavesTheDeviceAloneAndApplySetsExactlyTheRecordedStates)
{
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAREF, 10), D3D_OK);
    // CULLMODE is set before recording and never recorded. It only serves to show below that apply
    // leaves it alone.
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
    const DWORD token = Record([](IDirect3DDevice8* d) {
        d->SetRenderState(D3DRS_ALPHAREF, 200);
        d->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        d->SetVertexShader(D3DFVF_XYZ);
    });
    // Nothing recorded reached the device.
    EXPECT_EQ(Render(D3DRS_ALPHAREF), 10u);
    EXPECT_EQ(Stage(1, D3DTSS_ADDRESSV), DWORD(D3DTADDRESS_WRAP));

    // CULLMODE is changed after recording. If apply restored anything beyond the recorded states,
    // this value would be lost.
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(device->ApplyStateBlock(token), D3D_OK);
    EXPECT_EQ(Render(D3DRS_ALPHAREF), 200u);
    EXPECT_EQ(Stage(1, D3DTSS_ADDRESSV), DWORD(D3DTADDRESS_CLAMP));
    DWORD handle = 0;
    ASSERT_EQ(device->GetVertexShader(&handle), D3D_OK);
    EXPECT_EQ(handle, DWORD(D3DFVF_XYZ));
    EXPECT_EQ(Render(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));  // not recorded, not touched
    EXPECT_EQ(Stage(1, D3DTSS_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
    ASSERT_EQ(device->DeleteStateBlock(token), D3D_OK);
}

TEST_F(StateBlockTest, CaptureTakesTheDevicesValuesOfTheRecordedStatesOnly)
{
    // The values written while recording are not what the block ends up holding. CaptureStateBlock
    // replaces them with the device's values at capture time.
    const DWORD token = Record([](IDirect3DDevice8* d) {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        D3DMATRIX zero{};
        d->SetTransform(D3DTS_VIEW, &zero);
    });
    D3DMATRIX callerView{};
    callerView._11 = callerView._22 = callerView._33 = callerView._44 = 3.f;
    ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &callerView), D3D_OK);
    ASSERT_EQ(device->CaptureStateBlock(token), D3D_OK);  // saves blending off and the caller's view

    // All three states are changed after the capture. Applying should restore the two captured
    // states and leave SRCBLEND as set here.
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    D3DMATRIX other{};
    ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &other), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    ASSERT_EQ(device->ApplyStateBlock(token), D3D_OK);

    EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    D3DMATRIX view{};
    ASSERT_EQ(device->GetTransform(D3DTS_VIEW, &view), D3D_OK);
    // 3 is the caller's view, not the zero matrix that was recorded. Capture overwrote the
    // recorded matrix.
    EXPECT_EQ(view._11, 3.f);
    EXPECT_EQ(Render(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));  // not in the block
}

TEST_F(StateBlockTest, TheViewportIsRecordedAndRestored)
{
    const DWORD token = Record([](IDirect3DDevice8* d) {
        const D3DVIEWPORT8 viewport{2, 2, 4, 4, 0.f, 1.f};
        d->SetViewport(&viewport);
    });
    D3DVIEWPORT8 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    // 16 is the fixture's full width, which shows the recorded viewport did not reach the device.
    EXPECT_EQ(viewport.Width, 16u);  // recording left it
    ASSERT_EQ(device->ApplyStateBlock(token), D3D_OK);
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.X, 2u);
    EXPECT_EQ(viewport.Width, 4u);
}

TEST_F(StateBlockTest, CreatedBlocksHoldTheirKindOfStates)
{
    DWORD pixel = 0, all = 0;
    // Both blocks are created before any state changes, so they hold the defaults.
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_PIXELSTATE, &pixel), D3D_OK);
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAREF, 99), D3D_OK);  // pixel state
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);  // vertex state
    // The pixel block restores ALPHAREF to 0 but does not hold LIGHTING, so LIGHTING stays FALSE
    // until the ALL block is applied.
    ASSERT_EQ(device->ApplyStateBlock(pixel), D3D_OK);
    EXPECT_EQ(Render(D3DRS_ALPHAREF), 0u);
    EXPECT_EQ(Render(D3DRS_LIGHTING), DWORD(FALSE));
    ASSERT_EQ(device->ApplyStateBlock(all), D3D_OK);
    EXPECT_EQ(Render(D3DRS_LIGHTING), DWORD(TRUE));
    DWORD token = 0;
    // An unknown block type is refused and the token is left at 0.
    EXPECT_EQ(device->CreateStateBlock(D3DSTATEBLOCKTYPE(9), &token), D3DERR_INVALIDCALL);
    EXPECT_EQ(token, 0u);
}

TEST_F(StateBlockTest, MisuseIsRefused)
{
    DWORD token = 0;
    // In order: ending without recording, applying tokens never issued, starting a second
    // recording, and creating a block while recording.
    EXPECT_EQ(device->EndStateBlock(&token), D3DERR_INVALIDCALL);  // not recording
    EXPECT_EQ(device->ApplyStateBlock(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->ApplyStateBlock(77), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    EXPECT_EQ(device->BeginStateBlock(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateStateBlock(D3DSBT_ALL, &token), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndStateBlock(&token), D3D_OK);
    // After a successful delete, the token is unknown to delete, apply and capture alike.
    ASSERT_EQ(device->DeleteStateBlock(token), D3D_OK);
    EXPECT_EQ(device->DeleteStateBlock(token), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->ApplyStateBlock(token), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CaptureStateBlock(token), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace zolk::platform::testing
