// A headless device of each profile with a lockable 64 x 48 back buffer, a sprite, and helpers to
// make small textures and read pixels back.
#pragma once

#include <cstring>
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"
#include "zolk/draw/sprite.h"

namespace zolk::testing {

using platform::DeviceProfile;

class SpriteTest : public platform::testing::DeviceTest, public ::testing::WithParamInterface<DeviceProfile> {
protected:
    void SetUp() override
    {
        // The back buffer must be lockable because ReadBack locks it.
        D3DPRESENT_PARAMETERS parameters = platform::testing::WindowedParameters(64, 48);
        parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        CreateFor(GetParam(), parameters);
        ASSERT_EQ(ZolkCreateSprite(device.Get(), sprite.ReleaseAndGetAddressOf()), S_OK);
        // The clear gives Covered a known background to measure against.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 0.f, 0), D3D_OK);
    }
    void TearDown() override
    {
        // The sprite goes first so that the device reference it holds, which sprite_state_test
        // shows is returned on its last release, is given back before the base class tears down
        // the device.
        sprite.Reset();
        DeviceTest::TearDown();
    }

    // The Minimal profile does not blend, and the sprite falls back on an alpha test there.
    bool Blends() const { return GetParam() != DeviceProfile::Minimal; }
    // The texture format with alpha that every profile offers.
    D3DFORMAT AlphaFormat() const { return GetParam() == DeviceProfile::Minimal ? D3DFMT_A4R4G4B4 : D3DFMT_A8R8G8B8; }
    // A format without alpha: 16-bit on Minimal and 32-bit elsewhere.
    D3DFORMAT OpaqueFormat() const { return GetParam() == DeviceProfile::Minimal ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8; }

    // A managed texture of `format` (A8R8G8B8, X8R8G8B8, A4R4G4B4 or R5G6B5) from 0xAARRGGBB
    // texels; the test colours use channel values that every one of them holds exactly.
    ComPtr<IDirect3DTexture8> Texture(UINT w, UINT h, const std::vector<DWORD>& texels, D3DFORMAT format)
    {
        ComPtr<IDirect3DTexture8> texture;
        // One level in the managed pool; a failed create is recorded, and the empty pointer is
        // returned unchanged.
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf()), D3D_OK);
        if (!texture)
            return texture;
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x) {
                const DWORD c = texels[size_t(y) * w + x];
                // Rows start Pitch bytes apart, which can exceed the width in bytes.
                BYTE* at = static_cast<BYTE*>(locked.pBits) + y * locked.Pitch;
                const DWORD a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
                    // The 32-bit formats take 0xAARRGGBB unchanged; X8R8G8B8 keeps the top byte
                    // but ignores it.
                    std::memcpy(at + 4 * x, &c, 4);
                } else {
                    // The 16-bit formats keep each channel's high bits: 0xFFFF0000 becomes 0xFF00
                    // in A4R4G4B4 and 0xF800 in R5G6B5.
                    const WORD packed = format == D3DFMT_A4R4G4B4
                        ? WORD((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4))
                        : WORD((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
                    std::memcpy(at + 2 * x, &packed, 2);
                }
            }
        texture->UnlockRect(0);
        return texture;
    }
    ComPtr<IDirect3DTexture8> Solid(UINT w, UINT h, DWORD color, D3DFORMAT format)
    {
        return Texture(w, h, std::vector<DWORD>(size_t(w) * h, color), format);
    }

    std::vector<DWORD> ReadBack()
    {
        ComPtr<IDirect3DSurface8> target;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, target.ReleaseAndGetAddressOf()), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Each back-buffer pixel is read as 4 bytes with the top byte dropped, so results compare
        // as 0x00RRGGBB whatever the alpha byte holds.
        std::vector<DWORD> pixels(64 * 48);
        for (UINT y = 0; y < 48; ++y)
            for (UINT x = 0; x < 64; ++x) {
                DWORD texel;
                std::memcpy(&texel, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
                pixels[y * 64 + x] = texel & 0xFFFFFF;
            }
        target->UnlockRect();
        return pixels;
    }
    // Row-major index into a 64-wide ReadBack result; x and y are not range-checked.
    static DWORD At(const std::vector<DWORD>& pixels, int x, int y) { return pixels[size_t(y) * 64 + x]; }

    // The bounding box of pixels that differ from the background.
    struct Box {
        // The starting values describe an empty box, so a buffer of pure background returns right
        // 0, which tests read as nothing drawn.
        int left = 64, top = 48, right = 0, bottom = 0;
    };
    static Box Covered(const std::vector<DWORD>& pixels)
    {
        Box box;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (At(pixels, x, y) != (kBackground & 0xFFFFFF)) {
                    box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                    // Right and bottom are exclusive: a single changed pixel at (3, 5) gives left
                    // 3, right 4, top 5 and bottom 6.
                    box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }

    // Opaque black, which reads back as 0 after masking.
    static constexpr DWORD kBackground = 0xFF000000;
    ComPtr<IZolkSprite> sprite;
};

inline std::string ProfileParamName(const ::testing::TestParamInfo<DeviceProfile>& info)
{
    return platform::testing::ProfileName(info.param);
}

}  // namespace zolk::testing
