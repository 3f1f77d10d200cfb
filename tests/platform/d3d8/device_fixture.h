// A headless device for the tests: windowed, no window, back-buffer size given.
#pragma once

#include <gtest/gtest.h>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_control.h"
#include "zolk/core/com_ptr.h"

namespace zolk::platform::testing {

// Gives the printable name of each of the three profiles; any other value falls out of the switch
// and gets "?", so every input yields a string.
inline const char* ProfileName(DeviceProfile profile)
{
    switch (profile) {
    case DeviceProfile::Full:
        return "Full";
    case DeviceProfile::Legacy:
        return "Legacy";
    case DeviceProfile::Minimal:
        return "Minimal";
    }
    return "?";
}

// All fields not set here stay zero: no window, no automatic depth buffer, BackBufferCount 0, no
// multisampling, no flags. The 64x48 default is the size CreateDeviceTest later reads back from
// the back buffer and the viewport.
inline D3DPRESENT_PARAMETERS WindowedParameters(UINT width = 64, UINT height = 48)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    return parameters;
}

// Chooses a profile for the test and gives it a Direct3D object and a headless device.
class DeviceTest : public ::testing::Test {
protected:
    // The profile is set before Direct3DCreate8 and CreateDevice run. When a test calls this after
    // SetUp, it replaces both objects the fixture holds. The ASSERTs return only from this
    // function, so the calling test goes on with whatever `device` then holds.
    void CreateFor(DeviceProfile profile, D3DPRESENT_PARAMETERS parameters = WindowedParameters())
    {
        SetDeviceProfile(profile);
        direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
        ASSERT_TRUE(direct3d);
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                         device.ReleaseAndGetAddressOf()),
                  D3D_OK);
    }
    // Every test gets a Full-profile 64x48 windowed device. Derived fixtures that need other
    // parameters call CreateFor again or override this.
    void SetUp() override { CreateFor(DeviceProfile::Full); }
    // Releases the device before the Direct3D object that made it, and clears the profile last so
    // the next test starts with none set.
    void TearDown() override
    {
        device.Reset();
        direct3d.Reset();
        ClearDeviceProfile();
    }

    // Uses EXPECT rather than ASSERT, so a failed creation is recorded but the test continues. The
    // returned pointer is then empty, and the caller must not rely on it.
    ComPtr<IDirect3DTexture8> MakeTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool)
    {
        ComPtr<IDirect3DTexture8> texture;
        EXPECT_EQ(device->CreateTexture(width, height, levels, usage, format, pool, texture.ReleaseAndGetAddressOf()),
                  D3D_OK);
        return texture;
    }
    // Returns the surface for mip level `level` with its own reference, or an empty pointer after
    // a recorded failure.
    ComPtr<IDirect3DSurface8> Level(IDirect3DTexture8* texture, UINT level)
    {
        ComPtr<IDirect3DSurface8> surface;
        EXPECT_EQ(texture->GetSurfaceLevel(level, surface.ReleaseAndGetAddressOf()), D3D_OK);
        return surface;
    }
    // Creates a standalone surface that is not tied to a texture. A failure is reported the same
    // way as in MakeTexture.
    ComPtr<IDirect3DSurface8> ImageSurface(UINT width, UINT height, D3DFORMAT format)
    {
        ComPtr<IDirect3DSurface8> surface;
        EXPECT_EQ(device->CreateImageSurface(width, height, format, surface.ReleaseAndGetAddressOf()), D3D_OK);
        return surface;
    }

    ComPtr<IDirect3D8> direct3d;
    ComPtr<IDirect3DDevice8> device;
};

// The reference count an object has now, read without changing it.
inline ULONG RefCount(IUnknown* object)
{
    // Release returns the count left after it, so the AddRef and Release cancel out. For example,
    // a count of 2 becomes 3 and goes back to 2, and 2 is returned.
    object->AddRef();
    return object->Release();
}

}  // namespace zolk::platform::testing
