// A headless device drawing into a lockable back buffer, with helpers to make textures and read
// pixels back.
#pragma once

#include <cstring>
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"

namespace zolk::platform::testing {

struct ScreenVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct SpaceVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE
    float x, y, z;
    D3DCOLOR color;
};
constexpr DWORD kSpaceVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class DrawingTest : public DeviceTest {
protected:
    void SetUp() override { CreateDrawable(DeviceProfile::Full, 16, 16); }

    void CreateDrawable(DeviceProfile profile, UINT width, UINT height, bool depth = false)
    {
        D3DPRESENT_PARAMETERS parameters = WindowedParameters(width, height);
        parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        if (depth) {
            parameters.EnableAutoDepthStencil = TRUE;
            parameters.AutoDepthStencilFormat = D3DFMT_D16;
        }
        CreateFor(profile, parameters);
    }

    // The back buffer's texels as 0xAARRGGBB (X8R8G8B8 targets read with their stored top byte).
    std::vector<DWORD> ReadBack()
    {
        ComPtr<IDirect3DSurface8> target;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, target.ReleaseAndGetAddressOf()), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<DWORD> pixels(size_t(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[size_t(y) * desc.Width], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 4);
        target->UnlockRect();
        width = desc.Width;
        return pixels;
    }
    DWORD Pixel(const std::vector<DWORD>& pixels, UINT x, UINT y) const
    {
        return pixels[size_t(y) * width + x] & 0xFFFFFF;
    }

    // A managed A8R8G8B8 texture filled from `texels` (width * height, row by row).
    ComPtr<IDirect3DTexture8> MakeFilledTexture(UINT w, UINT h, const std::vector<DWORD>& texels,
                                                D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        ComPtr<IDirect3DTexture8> texture = MakeTexture(w, h, 1, 0, format, D3DPOOL_MANAGED);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y)
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &texels[size_t(y) * w], w * 4);
        texture->UnlockRect(0);
        return texture;
    }

    // Covers pixels [x0, x1) x [y0, y1) with texel centres mapped one to one.
    static void ScreenQuad(ScreenVertex (&quad)[4], float x0, float y0, float x1, float y1, D3DCOLOR color)
    {
        quad[0] = {x0 - 0.5f, y0 - 0.5f, 0.5f, 1.f, color, 0.f, 0.f};
        quad[1] = {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.f, color, 1.f, 0.f};
        quad[2] = {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.f, color, 1.f, 1.f};
        quad[3] = {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.f, color, 0.f, 1.f};
    }

    UINT width = 0;
};

}  // namespace zolk::platform::testing
