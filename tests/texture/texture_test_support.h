// Devices of each profile, small image files built in memory, and reading texels back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_control.h"
#include "zolk/core/com_ptr.h"
#include "zolk/texture/surface_lock.h"
#include "zolk/texture/volume_lock.h"

namespace zolk::test {

using platform::DeviceProfile;

// Each name sits at the index equal to the enum's integer value, so the array has to keep the
// enum's order and profile must be one of the three listed values.
inline const char* ProfileName(DeviceProfile profile)
{
    constexpr const char* kNames[] = {"Full", "Legacy", "Minimal"};
    return kNames[int(profile)];
}

// A headless device: windowed, no window, back-buffer size given.
class DeviceFixture : public ::testing::Test {
protected:
    // The profile is set before Direct3DCreate8, so every object made here is built under it. The
    // result is a 64x48 windowed HAL device with software vertex processing. A test may call this
    // again with another profile; ReleaseAndGetAddressOf lets go of the device held before. The
    // ASSERT_* checks inside this void helper only return from the helper, not from the test that
    // called it.
    void CreateFor(DeviceProfile profile)
    {
        platform::SetDeviceProfile(profile);
        direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
        ASSERT_TRUE(direct3d);
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 48;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                         device.ReleaseAndGetAddressOf()),
                  D3D_OK);
    }
    // Every test starts on the Full profile and has to call CreateFor itself to use another one.
    void SetUp() override { CreateFor(DeviceProfile::Full); }
    void TearDown() override
    {
        // The device is released before the Direct3D object that created it. The profile is
        // cleared last, so the next test's SetUp starts with no profile still set.
        device.Reset();
        direct3d.Reset();
        platform::ClearDeviceProfile();
    }

    // EXPECT_EQ records a failure without stopping, so when creation fails the test goes on and
    // the returned pointer may be empty.
    ComPtr<IDirect3DTexture8> Texture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    {
        ComPtr<IDirect3DTexture8> texture;
        EXPECT_EQ(device->CreateTexture(width, height, levels, usage, format, pool, texture.ReleaseAndGetAddressOf()),
                  D3D_OK);
        return texture;
    }
    ComPtr<IDirect3DVolumeTexture8> VolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                                  D3DFORMAT format, D3DPOOL pool)
    {
        ComPtr<IDirect3DVolumeTexture8> texture;
        EXPECT_EQ(device->CreateVolumeTexture(width, height, depth, levels, usage, format, pool,
                                              texture.ReleaseAndGetAddressOf()),
                  D3D_OK);
        return texture;
    }
    // Static because it needs only the texture. A failing GetSurfaceLevel, for example a level
    // past the chain, is reported without stopping the test.
    static ComPtr<IDirect3DSurface8> Level(IDirect3DTexture8* texture, UINT level)
    {
        ComPtr<IDirect3DSurface8> surface;
        EXPECT_EQ(texture->GetSurfaceLevel(level, surface.ReleaseAndGetAddressOf()), D3D_OK);
        return surface;
    }
    static ComPtr<IDirect3DVolume8> Level(IDirect3DVolumeTexture8* texture, UINT level)
    {
        ComPtr<IDirect3DVolume8> volume;
        EXPECT_EQ(texture->GetVolumeLevel(level, volume.ReleaseAndGetAddressOf()), D3D_OK);
        return volume;
    }

    ComPtr<IDirect3D8> direct3d;
    ComPtr<IDirect3DDevice8> device;
};

// The reference count an object has now.
inline ULONG RefCount(IUnknown* object)
{
    // Release returns the count after its own decrement, which equals the count before AddRef. The
    // object ends unchanged and the caller gets its current count.
    object->AddRef();
    return object->Release();
}

// Texels of a 32-bit surface, row by row, read through a read-only lock.
inline std::vector<DWORD> ReadTexels32(IDirect3DSurface8* surface)
{
    SurfaceLock lock;
    BlitEndpoint endpoint;
    std::vector<DWORD> texels;
    // With no rectangle the whole surface is locked for reading. On failure a non-fatal failure is
    // recorded and an empty vector is returned.
    if (FAILED(lock.Lock(endpoint, surface, nullptr, nullptr, 0, LOCK_READ_ONLY))) {
        ADD_FAILURE() << "surface cannot be read";
        return texels;
    }
    // region.bottom and region.right are used as the row count and the row length, which holds
    // only because the region starts at 0,0.
    for (UINT y = 0; y < endpoint.region.bottom; ++y) {
        // Rows are rowPitch bytes apart, and that can be more than width*4. The offset is
        // therefore added in bytes before the cast to DWORD.
        const auto* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(endpoint.pixels) +
                                                         std::ptrdiff_t(endpoint.rowPitch) * y);
        texels.insert(texels.end(), row, row + endpoint.region.right);
    }
    return texels;
}

// Raw bytes of a surface's rows (whole block rows for block formats).
inline std::vector<BYTE> ReadRows(IDirect3DSurface8* surface, UINT rowBytes, UINT rows)
{
    SurfaceLock lock;
    BlitEndpoint endpoint;
    if (FAILED(lock.Lock(endpoint, surface, nullptr, nullptr, 0, LOCK_READ_ONLY))) {
        ADD_FAILURE() << "surface cannot be read";
        return {};
    }
    // Exactly rowBytes are copied per row, so pitch padding never appears in the result. For an
    // 8x8 DXT1 surface the caller passes rowBytes 16 (two 4x4 blocks of 8 bytes) and rows 2, which
    // gives 32 bytes.
    std::vector<BYTE> bytes(std::size_t(rowBytes) * rows);
    for (UINT y = 0; y < rows; ++y) {
        const BYTE* row = static_cast<const BYTE*>(endpoint.pixels) + std::ptrdiff_t(endpoint.rowPitch) * y;
        std::memcpy(bytes.data() + std::size_t(rowBytes) * y, row, rowBytes);
    }
    return bytes;
}

// Writes 32-bit texels into a whole surface.
inline void WriteTexels32(IDirect3DSurface8* surface, const std::vector<DWORD>& texels, UINT width)
{
    SurfaceLock lock;
    BlitEndpoint endpoint;
    // Flags 0 asks for a writable lock. If that fails, ASSERT_EQ leaves the helper before anything
    // is written.
    ASSERT_EQ(lock.Lock(endpoint, surface, nullptr, nullptr, 0, 0), S_OK);
    // texels must hold width*rows values, and width must equal the surface width. Row y is taken
    // from texels[y*width] and is width*4 bytes long.
    for (UINT y = 0; y < endpoint.region.bottom; ++y)
        std::memcpy(static_cast<BYTE*>(endpoint.pixels) + std::ptrdiff_t(endpoint.rowPitch) * y, &texels[y * width],
                    width * 4);
}

// --- TGA files -------------------------------------------------------------------------------

inline std::vector<BYTE> TgaHeader(BYTE imageType, UINT width, UINT height, BYTE bits, BYTE colorMapType = 0,
                                   BYTE mapEntryBits = 0)
{
    // Builds the 18-byte TGA header: id length, map type, image type, map start, map length (low,
    // high), map entry bits, x and y origin, width and height (little-endian), bits per pixel and
    // descriptor. Descriptor 0x20 sets a top-down origin. With a colour map the length bytes 0 and
    // 1 give 256 entries. A width of 300 is stored as 0x2C, 0x01.
    return {0,
            colorMapType,
            imageType,
            0,
            0,
            BYTE(colorMapType ? 0 : 0),
            BYTE(colorMapType ? 1 : 0),
            mapEntryBits,
            0,
            0,
            0,
            0,
            BYTE(width),
            BYTE(width >> 8),
            BYTE(height),
            BYTE(height >> 8),
            bits,
            0x20};
}

// A top-down 32-bit (A8R8G8B8) TGA of width x height, texel (x, y) = texel(x, y).
inline std::vector<BYTE> Tga32(UINT width, UINT height, const std::function<DWORD(UINT, UINT)>& texel)
{
    // Image type 2 is uncompressed true colour.
    std::vector<BYTE> file = TgaHeader(2, width, height, 32);
    file[17] = 0x28;  // top-down, 8 alpha bits
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            const DWORD c = texel(x, y);
            // The bytes go out little-endian, so texel 0xFF102030 is stored as 30 20 10 FF, which
            // is the blue, green, red, alpha order TGA uses.
            for (const BYTE b : std::initializer_list<BYTE>{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), BYTE(c >> 24)})
                file.push_back(b);
        }
    return file;
}

// A top-down 24-bit TGA; texel(x, y) gives 0x00RRGGBB.
inline std::vector<BYTE> Tga24(UINT width, UINT height, const std::function<DWORD(UINT, UINT)>& texel)
{
    std::vector<BYTE> file = TgaHeader(2, width, height, 24);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            const DWORD c = texel(x, y);
            // Only the low three bytes are written, so anything in the top byte of texel's result
            // is ignored.
            for (const BYTE b : std::initializer_list<BYTE>{BYTE(c), BYTE(c >> 8), BYTE(c >> 16)})
                file.push_back(b);
        }
    return file;
}

// A top-down colour-mapped TGA with a 256-entry map of 24-bit (or 32-bit) colours 0x(AA)RRGGBB.
inline std::vector<BYTE> TgaPalettised(UINT width, UINT height, const std::vector<DWORD>& colors, bool alpha,
                                       const std::function<BYTE(UINT, UINT)>& index)
{
    // The header is spelled out inline: map type 1, image type 1 (uncompressed colour-mapped), map
    // length 256, 24- or 32-bit entries and 8-bit indices. With alpha, the descriptor also
    // declares 8 alpha bits.
    std::vector<BYTE> file = {0,
                              1,
                              1,
                              0,
                              0,
                              0,
                              1,
                              BYTE(alpha ? 32 : 24),
                              0,
                              0,
                              0,
                              0,
                              BYTE(width),
                              BYTE(width >> 8),
                              BYTE(height),
                              BYTE(height >> 8),
                              8,
                              BYTE(alpha ? 0x28 : 0x20)};
    // The map always has 256 entries. Entries past colors are filled with opaque black, and
    // without alpha each entry's top byte is dropped.
    for (UINT i = 0; i < 256; ++i) {
        const DWORD c = i < colors.size() ? colors[i] : 0xFF000000u;
        for (const BYTE b : std::initializer_list<BYTE>{BYTE(c), BYTE(c >> 8), BYTE(c >> 16)})
            file.push_back(b);
        if (alpha)
            file.push_back(BYTE(c >> 24));
    }
    // One index byte per pixel, written row by row from the top.
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            file.push_back(index(x, y));
    return file;
}

}  // namespace zolk::test
