/*
 * Tests CopyRects between surfaces and UpdateTexture between textures of matching shape. The
 * CopyTest helpers write a byte pattern into lockable surfaces and read rows back without their
 * pitch padding. Surfaces the tests do not lock are read by first copying them into a fresh image
 * surface. Expected layouts follow from the formats: 4 bytes per texel for the 8-bit-per-channel
 * formats, 2 for R5G6B5, and one row of 4 by 4 blocks per pitch row for DXT1 (8 bytes a block) and
 * DXT5 (16). Every refused call must leave the destination unchanged.
 */
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"

namespace zolk::platform::testing {
namespace {

// Holds no state of its own; the helpers build on the fixture's device and its ImageSurface,
// MakeTexture and Level helpers.
class CopyTest : public DeviceTest {
protected:
    // Writes a pattern into every byte of a lockable surface: the rows' texel bytes and padding alike.
    static void Fill(IDirect3DSurface8* surface, BYTE seed)
    {
        // desc.Size is the whole allocation, so the loop reaches the padding bytes too.
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
        // Byte i gets seed + 7i modulo 256, so neighbouring bytes differ; with seed 1 the bytes
        // run 1, 8, 15, and so on.
        for (UINT i = 0; i < desc.Size; ++i)
            static_cast<BYTE*>(locked.pBits)[i] = BYTE(seed + i * 7);
        ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    }

    // The bytes of `rows` rows of `rowBytes` each, without the padding between rows.
    static std::vector<BYTE> Read(IDirect3DSurface8* surface, UINT rowBytes, UINT rows)
    {
        std::vector<BYTE> bytes;
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT row = 0; row < rows; ++row) {
            // Each row starts at a multiple of Pitch, so the bytes past rowBytes in a row are
            // skipped; for block formats one row here is one row of blocks.
            const BYTE* start = static_cast<const BYTE*>(locked.pBits) + size_t(row) * locked.Pitch;
            bytes.insert(bytes.end(), start, start + rowBytes);
        }
        EXPECT_EQ(surface->UnlockRect(), D3D_OK);
        return bytes;
    }

    // Copies the whole surface into a new image surface of the same size and format, then reads
    // that, so the result depends on CopyRects working for this surface.
    std::vector<BYTE> ReadThroughCopy(IDirect3DSurface8* surface, UINT rowBytes, UINT rows)
    {
        D3DSURFACE_DESC desc{};
        EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
        ComPtr<IDirect3DSurface8> image = ImageSurface(desc.Width, desc.Height, desc.Format);
        EXPECT_EQ(device->CopyRects(surface, nullptr, 0, image.Get(), nullptr), D3D_OK);
        return Read(image.Get(), rowBytes, rows);
    }
};

// A null rectangle list copies the whole source to the destination's origin; the larger
// destination's bytes beyond the 3 by 2 source area, rows 2 and 3 and bytes 12 to 19 of each row,
// must keep their old values.
TEST_F(CopyTest, WholeSurfaceGoesToTheOrigin)
{
    ComPtr<IDirect3DSurface8> source = ImageSurface(3, 2, D3DFMT_A8R8G8B8);
    ComPtr<IDirect3DSurface8> same = ImageSurface(3, 2, D3DFMT_A8R8G8B8);
    ComPtr<IDirect3DSurface8> larger = ImageSurface(5, 4, D3DFMT_A8R8G8B8);
    Fill(source.Get(), 1);
    Fill(larger.Get(), 100);
    const std::vector<BYTE> before = Read(larger.Get(), 20, 4);
    ASSERT_EQ(device->CopyRects(source.Get(), nullptr, 0, same.Get(), nullptr), D3D_OK);
    EXPECT_EQ(Read(same.Get(), 12, 2), Read(source.Get(), 12, 2));
    ASSERT_EQ(device->CopyRects(source.Get(), nullptr, 0, larger.Get(), nullptr), D3D_OK);
    const std::vector<BYTE> after = Read(larger.Get(), 20, 4);
    const std::vector<BYTE> copied = Read(source.Get(), 12, 2);
    for (UINT row = 0; row < 4; ++row) {
        for (UINT byte = 0; byte < 20; ++byte) {
            const BYTE expected = row < 2 && byte < 12 ? copied[row * 12 + byte] : before[row * 20 + byte];
            ASSERT_EQ(after[row * 20 + byte], expected) << row << "," << byte;
        }
    }
}

// R5G6B5 has 2 bytes per texel, so the source rows are 8 bytes and the destination rows 16.
// Rectangle {1, 1, 3, 3} is 2 by 2 texels and lands at (5, 0), destination bytes 10 to 13 of rows
// 0 and 1. Rectangle {0, 3, 4, 4}, source row 3, lands on bytes 0 to 7 of destination row 0.
TEST_F(CopyTest, RectanglesGoToTheirPoints)
{
    ComPtr<IDirect3DSurface8> source = ImageSurface(4, 4, D3DFMT_R5G6B5);
    ComPtr<IDirect3DSurface8> destination = ImageSurface(8, 4, D3DFMT_R5G6B5);
    Fill(source.Get(), 3);
    Fill(destination.Get(), 50);
    const std::vector<BYTE> from = Read(source.Get(), 8, 4);
    const std::vector<BYTE> before = Read(destination.Get(), 16, 4);
    const RECT rects[] = {{1, 1, 3, 3}, {0, 3, 4, 4}};
    const POINT points[] = {{5, 0}, {0, 0}};
    ASSERT_EQ(device->CopyRects(source.Get(), rects, 2, destination.Get(), points), D3D_OK);
    const std::vector<BYTE> after = Read(destination.Get(), 16, 4);
    std::vector<BYTE> expected = before;
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 2; ++x)
            for (UINT b = 0; b < 2; ++b)
                expected[y * 16 + (5 + x) * 2 + b] = from[(1 + y) * 8 + (1 + x) * 2 + b];
    for (UINT x = 0; x < 8; ++x)
        expected[x] = from[3 * 8 + x];
    EXPECT_EQ(after, expected);
    // Without points each rectangle keeps its place.
    const RECT corner{2, 2, 4, 4};
    // The 2 by 2 corner lands at (2, 2); the check reads texel (3, 3), byte 3 * 16 + 3 * 2 in the
    // destination and 3 * 8 + 3 * 2 in the source.
    ASSERT_EQ(device->CopyRects(source.Get(), &corner, 1, destination.Get(), nullptr), D3D_OK);
    EXPECT_EQ(Read(destination.Get(), 16, 4)[3 * 16 + 3 * 2], from[3 * 8 + 3 * 2]);
}

TEST_F(CopyTest, RefusesWhatItCannotCopyAndChangesNothing)
{
    ComPtr<IDirect3DSurface8> source = ImageSurface(4, 4, D3DFMT_A8R8G8B8);
    ComPtr<IDirect3DSurface8> destination = ImageSurface(4, 4, D3DFMT_A8R8G8B8);
    ComPtr<IDirect3DSurface8> small = ImageSurface(2, 2, D3DFMT_A8R8G8B8);
    // Same size as source but a different format, so copying into it is refused.
    ComPtr<IDirect3DSurface8> other = ImageSurface(4, 4, D3DFMT_X8R8G8B8);
    Fill(source.Get(), 1);
    Fill(destination.Get(), 9);
    const std::vector<BYTE> before = Read(destination.Get(), 16, 4);
    const RECT inside{0, 0, 2, 2};
    // Right edge 5 passes the 4-wide source.
    const RECT outside{2, 2, 5, 4};
    // Left 2 is greater than right 1.
    const RECT inverted{2, 0, 1, 1};
    // A 2 by 2 rectangle placed at (3, 3) would reach 5 on the 4 by 4 destination.
    const POINT off{3, 3};
    const POINT negative{-1, 0};
    const RECT both[] = {inside, outside};
    EXPECT_EQ(device->CopyRects(source.Get(), nullptr, 0, other.Get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(source.Get(), nullptr, 0, small.Get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(source.Get(), &outside, 1, destination.Get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(source.Get(), &inverted, 1, destination.Get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(source.Get(), &inside, 1, destination.Get(), &off), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(source.Get(), &inside, 1, destination.Get(), &negative), D3DERR_INVALIDCALL);
    // One bad rectangle refuses the whole call: the good first rectangle is not copied either,
    // which the comparison with before checks.
    EXPECT_EQ(device->CopyRects(source.Get(), both, 2, destination.Get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(source.Get(), nullptr, 0, source.Get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(nullptr, nullptr, 0, destination.Get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(source.Get(), nullptr, 0, nullptr, nullptr), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(destination->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The destination is locked, so the copy is refused; it is unlocked before the final
    // comparison.
    EXPECT_EQ(device->CopyRects(source.Get(), nullptr, 0, destination.Get(), nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(destination->UnlockRect(), D3D_OK);
    EXPECT_EQ(Read(destination.Get(), 16, 4), before);

    ComPtr<IDirect3DSurface8> depthA, depthB;
    ASSERT_EQ(device->CreateDepthStencilSurface(4, 4, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE,
                                                depthA.ReleaseAndGetAddressOf()),
              D3D_OK);
    ASSERT_EQ(device->CreateDepthStencilSurface(4, 4, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE,
                                                depthB.ReleaseAndGetAddressOf()),
              D3D_OK);
    // Two lockable depth surfaces of the same size and format are still refused.
    EXPECT_EQ(device->CopyRects(depthA.Get(), nullptr, 0, depthB.Get(), nullptr), D3DERR_INVALIDCALL);
}

TEST_F(CopyTest, BlockFormatsCopyWholeBlocks)
{
    // A 2 x 2 DXT1 level and a 4 x 4 scratch surface hold the same one block.
    ComPtr<IDirect3DTexture8> texture = MakeTexture(8, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_DEFAULT);
    // With a full chain, 8 by 8 gives levels 8, 4 and 2, so level 2 is 2 by 2, smaller than a
    // block.
    ComPtr<IDirect3DSurface8> tiny = Level(texture.Get(), 2);
    ComPtr<IDirect3DSurface8> scratch = ImageSurface(4, 4, D3DFMT_DXT1);
    Fill(scratch.Get(), 77);
    ASSERT_EQ(device->CopyRects(scratch.Get(), nullptr, 0, tiny.Get(), nullptr), D3D_OK);
    ComPtr<IDirect3DSurface8> back = ImageSurface(4, 4, D3DFMT_DXT1);
    ASSERT_EQ(device->CopyRects(tiny.Get(), nullptr, 0, back.Get(), nullptr), D3D_OK);
    // Eight bytes and one row are exactly the single DXT1 block, which must come back unchanged
    // after passing both ways through the default-pool level.
    EXPECT_EQ(Read(back.Get(), 8, 1), Read(scratch.Get(), 8, 1));

    // At 16 bytes per block, each 16 by 16 surface has 4 blocks a row, so 64 bytes a block row,
    // and 4 block rows.
    ComPtr<IDirect3DSurface8> source = ImageSurface(16, 16, D3DFMT_DXT5);
    ComPtr<IDirect3DSurface8> destination = ImageSurface(16, 16, D3DFMT_DXT5);
    Fill(source.Get(), 5);
    const RECT aligned{4, 8, 12, 12};
    const POINT to{0, 4};
    // {4, 8, 12, 12} covers block columns 1 and 2 of block row 2, source bytes 128 + 16 to 128 +
    // 47, and point (0, 4) puts them at block columns 0 and 1 of block row 1, destination bytes 64
    // to 95.
    ASSERT_EQ(device->CopyRects(source.Get(), &aligned, 1, destination.Get(), &to), D3D_OK);
    const std::vector<BYTE> from = Read(source.Get(), 64, 4);
    const std::vector<BYTE> got = Read(destination.Get(), 64, 4);
    for (UINT b = 0; b < 32; ++b)
        EXPECT_EQ(got[64 + b], from[2 * 64 + 16 + b]);
    // Left edge 2 and point x 2 are not multiples of the 4-texel block width.
    const RECT misaligned{2, 0, 6, 4};
    const POINT offBlock{2, 0};
    EXPECT_EQ(device->CopyRects(source.Get(), &misaligned, 1, destination.Get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(source.Get(), &aligned, 1, destination.Get(), &offBlock), D3DERR_INVALIDCALL);
}

TEST_F(CopyTest, DefaultPoolLevelsAreReachedThroughCopies)
{
    // One default-pool level of 8 by 8 X8R8G8B8, 32 bytes a row, written and read only through
    // copies.
    ComPtr<IDirect3DTexture8> texture = MakeTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    ComPtr<IDirect3DSurface8> level = Level(texture.Get(), 0);
    ComPtr<IDirect3DSurface8> image = ImageSurface(8, 8, D3DFMT_X8R8G8B8);
    Fill(image.Get(), 42);
    ASSERT_EQ(device->CopyRects(image.Get(), nullptr, 0, level.Get(), nullptr), D3D_OK);
    EXPECT_EQ(ReadThroughCopy(level.Get(), 32, 8), Read(image.Get(), 32, 8));
}

// Reuses CopyTest's helpers unchanged.
class UpdateTextureTest : public CopyTest { };

TEST_F(UpdateTextureTest, CopiesEveryLevelOnceWritten)
{
    // 8 by 4 with a full chain gives 8x4, 4x2, 2x1 and 1x1, four levels, which the assertion below
    // pins.
    ComPtr<IDirect3DTexture8> source = MakeTexture(8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    ComPtr<IDirect3DTexture8> destination = MakeTexture(8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    const UINT levels = source->GetLevelCount();
    ASSERT_EQ(levels, 4u);
    for (UINT i = 0; i < levels; ++i)
        Fill(Level(source.Get(), i).Get(), BYTE(10 * i + 1));
    ASSERT_EQ(device->UpdateTexture(source.Get(), destination.Get()), D3D_OK);
    for (UINT i = 0; i < levels; ++i) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(source->GetLevelDesc(i, &desc), D3D_OK);
        EXPECT_EQ(ReadThroughCopy(Level(destination.Get(), i).Get(), desc.Width * 4, desc.Height),
                  Read(Level(source.Get(), i).Get(), desc.Width * 4, desc.Height))
            << "level " << i;
    }

    // A write that asks not to be tracked is not sent; a dirty rectangle sends everything again.
    const std::vector<BYTE> sent = ReadThroughCopy(Level(destination.Get(), 0).Get(), 32, 4);
    D3DLOCKED_RECT locked{};
    // Byte 0 is XORed with 0xFF, so it always changes, but the lock flag keeps the change from
    // being marked dirty.
    ASSERT_EQ(source->LockRect(0, &locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    static_cast<BYTE*>(locked.pBits)[0] ^= 0xFF;
    ASSERT_EQ(source->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device->UpdateTexture(source.Get(), destination.Get()), D3D_OK);
    EXPECT_EQ(ReadThroughCopy(Level(destination.Get(), 0).Get(), 32, 4), sent);
    // A null dirty rectangle marks the whole texture dirty, so the next update must bring the
    // flipped byte across.
    ASSERT_EQ(source->AddDirtyRect(nullptr), D3D_OK);
    ASSERT_EQ(device->UpdateTexture(source.Get(), destination.Get()), D3D_OK);
    EXPECT_EQ(ReadThroughCopy(Level(destination.Get(), 0).Get(), 32, 4), Read(Level(source.Get(), 0).Get(), 32, 4));
}

TEST_F(UpdateTextureTest, RefusesWrongPoolsFormatsAndShapes)
{
    ComPtr<IDirect3DTexture8> system = MakeTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    ComPtr<IDirect3DTexture8> managed = MakeTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ComPtr<IDirect3DTexture8> target = MakeTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ComPtr<IDirect3DTexture8> otherFormat = MakeTexture(8, 8, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    ComPtr<IDirect3DTexture8> otherSize = MakeTexture(16, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    // One level against the destination's four.
    ComPtr<IDirect3DTexture8> oneLevel = MakeTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    ComPtr<IDirect3DCubeTexture8> cube;
    ASSERT_EQ(device->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, cube.ReleaseAndGetAddressOf()),
              D3D_OK);
    // A managed source or destination is refused, as are a different format, a different size, a
    // source with fewer levels, a cube destination and null on either side.
    EXPECT_EQ(device->UpdateTexture(managed.Get(), target.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateTexture(system.Get(), managed.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateTexture(system.Get(), otherFormat.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateTexture(system.Get(), otherSize.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateTexture(oneLevel.Get(), target.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateTexture(system.Get(), cube.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateTexture(nullptr, target.Get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->UpdateTexture(system.Get(), nullptr), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    // A source level that is locked makes the update fail; the same call succeeds once it is
    // unlocked.
    ASSERT_EQ(system->LockRect(1, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(device->UpdateTexture(system.Get(), target.Get()), D3DERR_INVALIDCALL);
    ASSERT_EQ(system->UnlockRect(1), D3D_OK);
    EXPECT_EQ(device->UpdateTexture(system.Get(), target.Get()), D3D_OK);
}

TEST_F(UpdateTextureTest, CubeFacesAndVolumesToo)
{
    ComPtr<IDirect3DCubeTexture8> cubeSource, cubeTarget;
    ASSERT_EQ(device->CreateCubeTexture(4, 0, 0, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, cubeSource.ReleaseAndGetAddressOf()),
              D3D_OK);
    ASSERT_EQ(device->CreateCubeTexture(4, 0, 0, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, cubeTarget.ReleaseAndGetAddressOf()),
              D3D_OK);
    ComPtr<IDirect3DSurface8> face;
    // A 4 by 4 R5G6B5 cube's level 1 is 2 by 2, so 4 bytes a row and 2 rows, which ReadThroughCopy
    // and Read take below.
    ASSERT_EQ(cubeSource->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, face.ReleaseAndGetAddressOf()), D3D_OK);
    Fill(face.Get(), 33);
    ASSERT_EQ(device->UpdateTexture(cubeSource.Get(), cubeTarget.Get()), D3D_OK);
    ComPtr<IDirect3DSurface8> sent;
    ASSERT_EQ(cubeTarget->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, sent.ReleaseAndGetAddressOf()), D3D_OK);
    EXPECT_EQ(ReadThroughCopy(sent.Get(), 4, 2), Read(face.Get(), 4, 2));

    ComPtr<IDirect3DVolumeTexture8> volumeSource, volumeTarget;
    ASSERT_EQ(device->CreateVolumeTexture(4, 4, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                          volumeSource.ReleaseAndGetAddressOf()),
              D3D_OK);
    // Unlike the texture targets above, the volume target is created dynamic and is read back by
    // locking it directly.
    ASSERT_EQ(device->CreateVolumeTexture(4, 4, 2, 0, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                          volumeTarget.ReleaseAndGetAddressOf()),
              D3D_OK);
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volumeSource->LockBox(0, &box, nullptr, 0), D3D_OK);
    // Offset SlicePitch + 5 is in slice 1, byte 1 of its second texel.
    static_cast<BYTE*>(box.pBits)[box.SlicePitch + 5] = 0x5A;
    ASSERT_EQ(volumeSource->UnlockBox(0), D3D_OK);
    ASSERT_EQ(device->UpdateTexture(volumeSource.Get(), volumeTarget.Get()), D3D_OK);
    ASSERT_EQ(volumeTarget->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Read at the same offset computed from the target's own slice pitch.
    EXPECT_EQ(static_cast<BYTE*>(box.pBits)[box.SlicePitch + 5], 0x5A);
    ASSERT_EQ(volumeTarget->UnlockBox(0), D3D_OK);
}

}  // namespace
}  // namespace zolk::platform::testing
