/*
 * Tests how the device clears render targets and depth buffers, presents frames, nests scenes and
 * accepts viewports. The first test reads the presented image back through GetLastPresentedFrame
 * from the window testing header, and checks that the fixture's default back buffer is 64 by 48.
 * The other tests read results by locking the back buffer or depth surface directly, or check
 * which calls are refused with D3DERR_INVALIDCALL.
 */
#include "platform/window/window_testing.h"
#include "tests/platform/d3d8/device_fixture.h"

namespace zolk::platform::testing {
namespace {

// Adds nothing to DeviceTest; it exists only to group these tests.
class ClearPresentTest : public DeviceTest { };

TEST_F(ClearPresentTest, ClearFillsTheViewportAndRectanglesAndPresentShowsIt)
{
    // Clears are applied in order, so later colours overwrite earlier ones wherever they overlap.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF8080A4, 0.f, 0), D3D_OK);
    const D3DRECT rect{10, 5, 20, 8};
    // The rectangle's right and bottom edges are exclusive: it covers x 10 to 19 and y 5 to 7, as
    // the pixels checked at (20, 7) and (10, 8) show.
    ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF102030, 0.f, 0), D3D_OK);
    const D3DVIEWPORT8 viewport{60, 40, 4, 8, 0.f, 1.f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0.f, 0), D3D_OK);  // the viewport only
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    PresentedFrame frame;
    ASSERT_TRUE(GetLastPresentedFrame(frame));
    ASSERT_EQ(frame.width, 64u);
    ASSERT_EQ(frame.height, 48u);
    EXPECT_EQ(frame.At(0, 0), 0xFF8080A4u);
    EXPECT_EQ(frame.At(10, 5), 0xFF102030u);
    // (19, 7) is the last pixel inside the rectangle; the next two checks are the first pixels
    // past its right and bottom edges.
    EXPECT_EQ(frame.At(19, 7), 0xFF102030u);
    EXPECT_EQ(frame.At(20, 7), 0xFF8080A4u);
    EXPECT_EQ(frame.At(10, 8), 0xFF8080A4u);
    // The viewport starts at (60, 40) and is 4 by 8, so (60, 40) turns white while (59, 40), one
    // pixel to its left, keeps the first colour.
    EXPECT_EQ(frame.At(60, 40), 0xFFFFFFFFu);
    EXPECT_EQ(frame.At(59, 40), 0xFF8080A4u);
}

// 0xFFFF8000 has red 0xFF, green 0x80 and blue 0; packing to R5G6B5 keeps the top 5, 6 and 5 bits,
// so red becomes 31, green 0x80 shifted right by 2 becomes 32, and blue becomes 0.
TEST_F(ClearPresentTest, ClearPacksTheColourIntoSixteenBits)
{
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(8, 8);
    parameters.BackBufferFormat = D3DFMT_R5G6B5;
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    CreateFor(DeviceProfile::Minimal, parameters);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF8000, 0.f, 0), D3D_OK);
    ComPtr<IDirect3DSurface8> backBuffer;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf()), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Element 7 is the last pixel of the first row of the 8-pixel-wide buffer; the rest of the
    // buffer is not checked.
    EXPECT_EQ(static_cast<const WORD*>(locked.pBits)[7], WORD((31 << 11) | (32 << 5) | 0));
    ASSERT_EQ(backBuffer->UnlockRect(), D3D_OK);
}

// The fixture's device has no depth-stencil surface, so a depth clear is refused until one is
// bound with SetRenderTarget.
TEST_F(ClearPresentTest, ClearWritesDepthAndStencilSeparately)
{
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(4, 4);
    CreateFor(DeviceProfile::Full, parameters);
    ComPtr<IDirect3DSurface8> depth;
    ASSERT_EQ(device->CreateDepthStencilSurface(4, 4, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE,
                                                depth.ReleaseAndGetAddressOf()),
              D3D_OK);
    ComPtr<IDirect3DSurface8> target;
    ASSERT_EQ(device->GetRenderTarget(target.ReleaseAndGetAddressOf()), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0), D3DERR_INVALIDCALL);  // no depth buffer yet
    ASSERT_EQ(device->SetRenderTarget(target.Get(), depth.Get()), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.f, 1), D3DERR_INVALIDCALL);  // D16 has no stencil
    // Depth values outside [0, 1] are refused, and the refused call leaves the 0.5 written earlier
    // in place, as the lock below shows.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const WORD*>(locked.pBits)[0], 32768);  // 0.5 of 65535, rounded
    ASSERT_EQ(depth->UnlockRect(), D3D_OK);
    // A nonzero rectangle count with a null rectangle array is refused, as is a clear with no
    // flags.
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 0.f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 0.f, 0), D3DERR_INVALIDCALL);
}

// EndScene without BeginScene fails, a second BeginScene fails while a scene is open, and Present
// fails until the scene ends.
TEST_F(ClearPresentTest, ScenesNestOnceAndPresentWaitsForTheirEnd)
{
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const UINT before = PresentedFrameCount();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // A successful Present adds exactly one frame to the count.
    EXPECT_EQ(PresentedFrameCount(), before + 1);
    const RECT part{0, 0, 4, 4};
    EXPECT_EQ(device->Present(&part, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);  // not a copying swap
}

TEST_F(ClearPresentTest, ViewportMustLieInTheTarget)
{
    // Starts at x 60 and is 8 wide, so it would reach x 68 on the 64-wide target and is refused.
    const D3DVIEWPORT8 outside{60, 0, 8, 8, 0.f, 1.f};
    EXPECT_EQ(device->SetViewport(&outside), D3DERR_INVALIDCALL);
    // MinZ above MaxZ is refused.
    const D3DVIEWPORT8 badDepth{0, 0, 8, 8, 0.8f, 0.2f};
    EXPECT_EQ(device->SetViewport(&badDepth), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetViewport(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetViewport(nullptr), D3DERR_INVALIDCALL);
    const D3DVIEWPORT8 inside{8, 8, 16, 16, 0.25f, 0.75f};
    ASSERT_EQ(device->SetViewport(&inside), D3D_OK);
    D3DVIEWPORT8 read{};
    ASSERT_EQ(device->GetViewport(&read), D3D_OK);
    EXPECT_EQ(read.X, 8u);
    EXPECT_EQ(read.MaxZ, 0.75f);
}

}  // namespace
}  // namespace zolk::platform::testing
