/*
 * Checks the memory layout of locked resources: row pitch and total size for each format family,
 * the pointer a sub-rectangle lock returns, mip chain lengths, and volume and cube geometry. Each
 * test makes resources through the DeviceTest helpers, locks them, and compares pitches, sizes and
 * pointer offsets with hand-computed numbers.
 */
#include "tests/platform/d3d8/device_fixture.h"

namespace zolk::platform::testing {
namespace {

class LayoutTest : public DeviceTest { };

struct PitchCase {
    D3DFORMAT format;
    UINT width, height;
    INT pitch;  // rows of ordinary formats start on 16 bytes; block rows are packed
    // Equals pitch × rows, where a DXT row is a row of 4×4 blocks. For example, A8R8G8B8 3×2 gives
    // 16 × 2 = 32, and DXT5 8×12 gives pitch 2 × 16 = 32 over 3 block rows, so 96.
    UINT size;
};

TEST_F(LayoutTest, PitchesAndSizesOfEveryFormatFamily)
{
    const PitchCase cases[] = {
        {D3DFMT_A8R8G8B8, 3, 2, 16, 32},  // 12 bytes of texels
        {D3DFMT_R8G8B8, 5, 1, 16, 16},  // 15
        {D3DFMT_R5G6B5, 8, 1, 16, 16},  // exactly 16
        {D3DFMT_A2B10G10R10, 8, 2, 32, 64},  // exactly 32
        {D3DFMT_P8, 17, 3, 32, 96},  // indices, a byte each
        {D3DFMT_A8P8, 3, 1, 16, 16},  // index and alpha
        {D3DFMT_L8, 1, 1, 16, 16},           {D3DFMT_Q8W8V8U8, 2, 2, 16, 32},
        {D3DFMT_YUY2, 6, 2, 16, 32},  // three texel pairs of 4 bytes
        {D3DFMT_UYVY, 5, 1, 16, 16},  // an odd width still takes a whole pair
        {D3DFMT_DXT1, 4, 4, 8, 8},  // one block of 8 bytes
        {D3DFMT_DXT1, 8, 8, 16, 32},         {D3DFMT_DXT1, 2, 2, 8, 8},  // a partial block is a whole block
        {D3DFMT_DXT2, 4, 8, 16, 32},         {D3DFMT_DXT3, 12, 4, 48, 48},
        {D3DFMT_DXT4, 4, 4, 16, 16},         {D3DFMT_DXT5, 8, 12, 32, 96},
        {D3DFMT_D16_LOCKABLE, 4, 2, 16, 32},
    };
    for (const PitchCase& c : cases) {
        ComPtr<IDirect3DSurface8> surface = ImageSurface(c.width, c.height, c.format);
        ASSERT_TRUE(surface);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(desc.Size, c.size) << std::hex << c.format;
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, c.pitch) << std::hex << c.format;
        // The base of each lock must sit on a 16-byte boundary, like the row starts.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(locked.pBits) % 16, 0u);
        EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    }
}

struct SubRectCase {
    D3DFORMAT format;
    UINT width, height;
    // Given in texels. A block-format rect that starts off a block edge is refused, and so is a
    // YUY2 rect that starts on an odd texel. An end at the surface's edge is accepted even when it
    // is unaligned, as with UYVY 7 wide ending at 7.
    RECT rect;
    HRESULT result;
    std::ptrdiff_t offsetRows;  // pBits - base = offsetRows * pitch + offsetBytes
    // Left × texel size, or block column × block size. DXT5 left 8 is block 2 × 16 = 32 bytes in
    // block row 3, and UYVY left 6 is pair 3 × 4 = 12.
    std::ptrdiff_t offsetBytes;
};

TEST_F(LayoutTest, SubRectanglesAddressTheirFirstTexelOrBlock)
{
    // An empty rect is accepted. A rect with right past the width, a negative left, or left
    // greater than right is refused.
    const SubRectCase cases[] = {
        {D3DFMT_A8R8G8B8, 10, 10, {2, 3, 5, 6}, D3D_OK, 3, 8},
        {D3DFMT_A8R8G8B8, 10, 10, {2, 2, 2, 2}, D3D_OK, 2, 8},  // empty
        {D3DFMT_A8R8G8B8, 10, 10, {0, 0, 11, 1}, D3DERR_INVALIDCALL, 0, 0},
        {D3DFMT_A8R8G8B8, 10, 10, {-1, 0, 1, 1}, D3DERR_INVALIDCALL, 0, 0},
        {D3DFMT_A8R8G8B8, 10, 10, {5, 0, 4, 1}, D3DERR_INVALIDCALL, 0, 0},
        {D3DFMT_R8G8B8, 10, 2, {3, 1, 4, 2}, D3D_OK, 1, 9},
        {D3DFMT_DXT1, 16, 16, {4, 4, 8, 8}, D3D_OK, 1, 8},
        {D3DFMT_DXT5, 16, 16, {8, 12, 16, 16}, D3D_OK, 3, 32},
        {D3DFMT_DXT1, 16, 16, {5, 6, 7, 7}, D3DERR_INVALIDCALL, 0, 0},
        {D3DFMT_DXT1, 6, 6, {4, 4, 6, 6}, D3D_OK, 1, 8},  // ends at the surface's edge
        {D3DFMT_DXT1, 2, 2, {0, 0, 2, 2}, D3D_OK, 0, 0},
        {D3DFMT_DXT1, 2, 2, {1, 1, 2, 2}, D3DERR_INVALIDCALL, 0, 0},
        {D3DFMT_YUY2, 8, 2, {2, 0, 6, 2}, D3D_OK, 0, 4},
        {D3DFMT_YUY2, 8, 2, {3, 0, 5, 2}, D3DERR_INVALIDCALL, 0, 0},
        {D3DFMT_UYVY, 7, 1, {6, 0, 7, 1}, D3D_OK, 0, 12},
    };
    for (const SubRectCase& c : cases) {
        ComPtr<IDirect3DSurface8> surface = ImageSurface(c.width, c.height, c.format);
        D3DLOCKED_RECT whole{};
        // A read-only whole lock gives the base pointer and pitch. It is unlocked before the
        // sub-rect lock because a surface holds one lock at a time, and whole.pBits is then used
        // only as an address to subtract from.
        ASSERT_EQ(surface->LockRect(&whole, nullptr, D3DLOCK_READONLY), D3D_OK);
        ASSERT_EQ(surface->UnlockRect(), D3D_OK);
        D3DLOCKED_RECT locked{};
        const HRESULT hr = surface->LockRect(&locked, &c.rect, 0);
        EXPECT_EQ(hr, c.result) << std::hex << c.format << std::dec << " " << c.rect.left << "," << c.rect.top;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(static_cast<BYTE*>(locked.pBits) - static_cast<BYTE*>(whole.pBits),
                      c.offsetRows * whole.Pitch + c.offsetBytes);
            EXPECT_EQ(surface->UnlockRect(), D3D_OK);
        } else {
            EXPECT_EQ(locked.pBits, nullptr);
            EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);  // a refused lock holds nothing
        }
    }
}

TEST_F(LayoutTest, MipChainsHalveDownToOne)
{
    struct ChainCase {
        D3DFORMAT format;
        UINT width, height, levels;
        UINT expectedLevels;
        UINT lastWidth, lastHeight;
    };
    // Levels 0 asks for the full chain, halving each side with integer division and stopping at 1.
    // For 100×30 the widths run 100, 50, 25, 12, 6, 3, 1, which is 7 levels, and 16×8 gives 5. A
    // nonzero count is kept, so 64×64 with 3 levels stops at 16×16.
    const ChainCase cases[] = {
        {D3DFMT_A8R8G8B8, 16, 8, 0, 5, 1, 1},
        {D3DFMT_A8R8G8B8, 100, 30, 0, 7, 1, 1},
        {D3DFMT_A8R8G8B8, 64, 64, 3, 3, 16, 16},
        {D3DFMT_DXT1, 16, 16, 0, 5, 1, 1},
    };
    for (const ChainCase& c : cases) {
        ComPtr<IDirect3DTexture8> texture = MakeTexture(c.width, c.height, c.levels, 0, c.format, D3DPOOL_MANAGED);
        ASSERT_TRUE(texture);
        ASSERT_EQ(texture->GetLevelCount(), c.expectedLevels);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(c.expectedLevels - 1, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, c.lastWidth);
        EXPECT_EQ(desc.Height, c.lastHeight);
        EXPECT_EQ(texture->GetLevelDesc(c.expectedLevels, &desc), D3DERR_INVALIDCALL);
        ASSERT_EQ(texture->GetLevelDesc(1, &desc), D3D_OK);
        // Half the width, rounded down, so 100 gives 50.
        EXPECT_EQ(desc.Width, c.width / 2);
    }
    // The 2 x 2 level of a DXT1 chain is one block.
    ComPtr<IDirect3DTexture8> dxt = MakeTexture(16, 16, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked{};
    // Level 3 of a 16×16 chain is 2×2, smaller than a block, yet its pitch is a whole 8-byte DXT1
    // block.
    ASSERT_EQ(dxt->LockRect(3, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 8);
    EXPECT_EQ(dxt->UnlockRect(3), D3D_OK);
}

TEST_F(LayoutTest, VolumesHaveRowAndSlicePitches)
{
    ComPtr<IDirect3DVolumeTexture8> texture;
    // With levels 0, 8×4×3 makes 4 levels: 8×4×3, 4×2×1, 2×1×1 and 1×1×1. Depth stops at 1 like
    // the other sides.
    ASSERT_EQ(
        device->CreateVolumeTexture(8, 4, 3, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf()),
        D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    D3DLOCKED_BOX whole{};
    ASSERT_EQ(texture->LockBox(0, &whole, nullptr, 0), D3D_OK);
    // Row pitch is 8 texels × 4 bytes, and slice pitch is row pitch × 4 rows.
    EXPECT_EQ(whole.RowPitch, 32);
    EXPECT_EQ(whole.SlicePitch, 128);
    ASSERT_EQ(texture->UnlockBox(0), D3D_OK);
    // The fields run left, top, right, bottom, front, back, so the box starts at texel 1 of row 1
    // of slice 1: 128 + 32 + 4 bytes in.
    const D3DBOX box{1, 1, 3, 2, 1, 2};
    D3DLOCKED_BOX part{};
    ASSERT_EQ(texture->LockBox(0, &part, &box, 0), D3D_OK);
    EXPECT_EQ(static_cast<BYTE*>(part.pBits) - static_cast<BYTE*>(whole.pBits), 128 + 32 + 4);
    ASSERT_EQ(texture->UnlockBox(0), D3D_OK);
    const D3DBOX outside{0, 0, 8, 4, 2, 4};
    // Back 4 passes the depth of 3.
    EXPECT_EQ(texture->LockBox(0, &part, &outside, 0), D3DERR_INVALIDCALL);
    D3DVOLUME_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(1, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Depth, 1u);
    EXPECT_EQ(desc.Type, D3DRTYPE_VOLUME);
    // Level 1 is 4×2×1, with a 16-byte row pitch over 2 rows.
    EXPECT_EQ(desc.Size, 16u * 2u);
}

TEST_F(LayoutTest, CubeFacesAreSeparateSquareSurfaces)
{
    ComPtr<IDirect3DCubeTexture8> cube;
    ASSERT_EQ(device->CreateCubeTexture(8, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf()),
              D3D_OK);
    // An 8-edge cube gets 4 levels: 8, 4, 2, 1.
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
    void* bits[6] = {};
    // Each face's address is compared with every earlier face's, so no two of the six faces share
    // memory.
    for (UINT face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0), D3D_OK);
        bits[face] = locked.pBits;
        for (UINT other = 0; other < face; ++other)
            EXPECT_NE(bits[other], bits[face]);
        ASSERT_EQ(cube->UnlockRect(D3DCUBEMAP_FACES(face), 0), D3D_OK);
    }
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(cube->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 2u);
    ComPtr<IDirect3DSurface8> face;
    // Face 6 is past the six faces and level 4 is past the four levels. A null output is refused
    // even for a valid face and level.
    EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(6), 0, face.ReleaseAndGetAddressOf()), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 4, face.ReleaseAndGetAddressOf()),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 3, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace zolk::platform::testing
