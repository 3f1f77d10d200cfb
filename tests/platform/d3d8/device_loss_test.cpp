/*
 * Checks device loss and Reset on a full-screen device tied to a window handle.
 * NotifyApplicationActivation(false) loses the device, and while inactive every call, Reset
 * included, answers DEVICELOST. Reactivation moves it to DEVICENOTRESET, and only a successful
 * Reset brings it back to D3D_OK. Reset is refused while the caller still holds a default-pool
 * resource or the back buffer, and any failed Reset leaves the device waiting for another. Managed
 * textures keep their contents across the cycle, and a windowed device ignores deactivation.
 */
#include "tests/platform/d3d8/device_fixture.h"

namespace zolk::platform::testing {
namespace {

// The window the full-screen device takes; the device only keeps and hands back the handle.
HWND const kWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x5000));

// A 640x480 full-screen X8R8G8B8 mode with a flip swap effect and refresh rate 0. The tests show
// the size must be one the adapter accepts: 650 or 123 wide is refused, while 800x600 is accepted.
D3DPRESENT_PARAMETERS FullScreenParameters()
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
    parameters.Windowed = FALSE;
    return parameters;
}

class DeviceLossTest : public DeviceTest {
protected:
    // Replaces DeviceTest::SetUp instead of calling it, so no windowed device is made first.
    // CreateFor is not used because the device needs kWindow as its focus window.
    void SetUp() override
    {
        SetDeviceProfile(DeviceProfile::Full);
        direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
        ASSERT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, kWindow, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                         device.ReleaseAndGetAddressOf()),
                  D3D_OK);
    }
    // The activation notice takes no device, so a test that deactivated and then stopped early
    // would otherwise leave the next test inactive. It is sent before the base releases the
    // device.
    void TearDown() override
    {
        NotifyApplicationActivation(true);
        DeviceTest::TearDown();
    }
};

// Creating the full-screen device switches the display mode to its back-buffer size and format. A
// second device asking for a width of 650 gets INVALIDCALL.
TEST_F(DeviceLossTest, FullScreenDeviceTakesTheDisplayMode)
{
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(device->GetDisplayMode(&mode), D3D_OK);
    EXPECT_EQ(mode.Width, 640u);
    EXPECT_EQ(mode.Height, 480u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    D3DPRESENT_PARAMETERS odd = FullScreenParameters();
    odd.BackBufferWidth = 650;
    ComPtr<IDirect3DDevice8> other;
    EXPECT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, kWindow, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &odd,
                                     other.ReleaseAndGetAddressOf()),
              D3DERR_INVALIDCALL);
}

// The managed texture is written before the loss so its contents can be compared after Reset. The
// default-pool texture is held on purpose to block the first Reset.
TEST_F(DeviceLossTest, FullLossAndResetCycle)
{
    ComPtr<IDirect3DTexture8> managed = MakeTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<DWORD*>(locked.pBits)[0] = 0x12345678;
    ASSERT_EQ(managed->UnlockRect(0), D3D_OK);
    ComPtr<IDirect3DTexture8> video = MakeTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);

    // While the application is inactive, even Reset answers DEVICELOST rather than INVALIDCALL.
    NotifyApplicationActivation(false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->BeginScene(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
    EXPECT_EQ(device->Reset(&parameters), D3DERR_DEVICELOST);

    // Reactivation alone does not restore the device. Drawing still reports DEVICELOST until a
    // Reset succeeds.
    NotifyApplicationActivation(true);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->BeginScene(), D3DERR_DEVICELOST);
    // Default-pool resources must go first.
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    // The refused Reset leaves the device where it was, still waiting for a reset.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Drops the caller's only reference to the default-pool texture, which is what lets the next
    // Reset succeed.
    video.Reset();
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);

    // Managed resources survive a reset.
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<DWORD*>(locked.pBits)[0], 0x12345678u);
    ASSERT_EQ(managed->UnlockRect(0), D3D_OK);
}

// A back buffer obtained through GetBackBuffer counts as a held reference and blocks Reset just
// like a default-pool resource.
TEST_F(DeviceLossTest, AHeldBackBufferBlocksTheReset)
{
    ComPtr<IDirect3DSurface8> backBuffer;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf()), D3D_OK);
    D3DPRESENT_PARAMETERS parameters = FullScreenParameters();
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    backBuffer.Reset();
    // A reset may change the mode and brings a new back buffer.
    parameters.BackBufferWidth = 800;
    parameters.BackBufferHeight = 600;
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    // The new back buffer and the viewport both take the 800 width given to Reset.
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf()), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(backBuffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 800u);
    D3DVIEWPORT8 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 800u);
}

// An invalid Reset puts even a device that was never lost into DEVICENOTRESET. A null parameter
// pointer is refused too, and one valid Reset returns the device to D3D_OK.
TEST_F(DeviceLossTest, AFailedResetLeavesTheDeviceWaitingForAnother)
{
    D3DPRESENT_PARAMETERS bad = FullScreenParameters();
    bad.BackBufferWidth = 123;
    EXPECT_EQ(device->Reset(&bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(nullptr), D3DERR_INVALIDCALL);
    D3DPRESENT_PARAMETERS good = FullScreenParameters();
    EXPECT_EQ(device->Reset(&good), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

// A plain TEST without the fixture, so it sets and clears the profile and activation state itself.
// The windowed device has no focus window and stays usable while the application is inactive.
TEST(WindowedDeviceLossTest, WindowedDevicesAreNotLostByDeactivation)
{
    SetDeviceProfile(DeviceProfile::Full);
    ComPtr<IDirect3D8> direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    ComPtr<IDirect3DDevice8> device;
    ASSERT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                     device.ReleaseAndGetAddressOf()),
              D3D_OK);
    NotifyApplicationActivation(false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    // Reactivates before clearing the profile, so later tests start active.
    NotifyApplicationActivation(true);
    ClearDeviceProfile();
}

}  // namespace
}  // namespace zolk::platform::testing
