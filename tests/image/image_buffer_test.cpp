/*
 * Checks three things about ImageBuffer. First, Attach takes its geometry, pitches, pixels and
 * palette from a BlitEndpoint and moves the region's start back to a block or pixel-pair boundary.
 * Second, Attach and Release free memory the buffer owns. Third, a failed allocation leaves the
 * buffer unchanged. Endpoint builds every endpoint over the same static memory.
 * SetAllocationFailureCountdown forces allocations to fail, and tests that use it set it back to
 * -1 before they return.
 */
#include "zolk/image/image_buffer.h"

#include "zolk/core/memory.h"
#include "zolk/format/blit_endpoint.h"

#include <gtest/gtest.h>

namespace zolk {
namespace {

BlitEndpoint Endpoint(D3DFORMAT format, TexelBox region)
{
    // Static, so the pointers stay valid after Endpoint returns. Every endpoint shares these 64
    // bytes and the 256-entry palette.
    static BYTE memory[64];
    static PALETTEENTRY palette[256];
    BlitEndpoint e;
    e.pixels = memory;
    e.format = format;
    e.rowPitch = 32;
    e.slicePitch = 256;
    e.region = region;
    // Only P8 gets a palette; the test expects the buffer's palette to match, so it is null for
    // every other format.
    e.palette = format == D3DFMT_P8 ? palette : nullptr;
    return e;
}

TEST(ImageBufferAttach, RegionsStartOnWholeBlocksAndPixelPairs)
{
    struct Case {
        D3DFORMAT format;
        TexelBox region;
        D3DBOX expected;
    };
    // Worked cases: DXT1 left 5 and top 6 move back to 4 and 4, the previous multiple of 4. DXT5
    // 3,3 move back to 0,0. YUY2 left 5 becomes 4 while top stays 5, because the pairs run only
    // along a row. A8R8G8B8 and P8 keep their region, including Front 2 to Back 5.
    const Case cases[] = {
        {D3DFMT_DXT1, {5, 6, 13, 16, 0, 1}, {4, 4, 13, 16, 0, 1}},
        {D3DFMT_DXT5, {3, 3, 8, 8, 0, 1}, {0, 0, 8, 8, 0, 1}},
        {D3DFMT_YUY2, {5, 5, 9, 7, 0, 1}, {4, 5, 9, 7, 0, 1}},
        {D3DFMT_UYVY, {1, 1, 2, 2, 0, 1}, {0, 1, 2, 2, 0, 1}},
        {D3DFMT_A8R8G8B8, {5, 6, 9, 9, 2, 5}, {5, 6, 9, 9, 2, 5}},
        {D3DFMT_P8, {1, 1, 3, 3, 0, 1}, {1, 1, 3, 3, 0, 1}},
    };
    for (const Case& c : cases) {
        ImageBuffer buffer;
        const BlitEndpoint endpoint = Endpoint(c.format, c.region);
        ASSERT_EQ(buffer.Attach(endpoint), S_OK);
        const D3DBOX& b = buffer.box;
        // D3DBOX is compared field by field; the format is printed to show which case failed.
        EXPECT_TRUE(b.Left == c.expected.Left && b.Top == c.expected.Top && b.Right == c.expected.Right &&
                    b.Bottom == c.expected.Bottom && b.Front == c.expected.Front && b.Back == c.expected.Back)
            << "format " << c.format;
        // Sizes come from the adjusted box, so the DXT1 case expects width 13 - 4 = 9, not 8.
        EXPECT_EQ(buffer.width, c.expected.Right - c.expected.Left);
        EXPECT_EQ(buffer.height, c.expected.Bottom - c.expected.Top);
        EXPECT_EQ(buffer.depth, c.expected.Back - c.expected.Front);
        EXPECT_EQ(buffer.pixels, endpoint.pixels);
        EXPECT_EQ(buffer.palette, endpoint.palette);
        EXPECT_EQ(buffer.format, c.format);
        EXPECT_EQ(buffer.rowPitch, 32u);
        EXPECT_EQ(buffer.slicePitch, 256u);
        EXPECT_FALSE(buffer.ownsPixels);
        EXPECT_FALSE(buffer.ownsPalette);
    }
}

TEST(ImageBufferAttach, FreesOwnedMemoryButKeepsTheChain)
{
    ImageBuffer buffer;
    // The buffer owns pixels and a palette and has a level chain, so Attach must drop the owned
    // blocks while leaving nextLevel alone.
    ASSERT_EQ(buffer.AllocatePixels(100), S_OK);
    ASSERT_EQ(buffer.AllocatePalette(), S_OK);
    ImageBuffer* level = NewObject<ImageBuffer>();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->AllocatePixels(10), S_OK);
    buffer.nextLevel = level;
    ASSERT_EQ(buffer.Attach(Endpoint(D3DFMT_L8, {0, 0, 4, 4, 0, 1})), S_OK);
    EXPECT_EQ(buffer.nextLevel, level);  // the address sanitizer reports the old blocks if they leak
    EXPECT_FALSE(buffer.ownsPixels);
}

TEST(ImageBuffer, ReleaseFreesTheChainAndMayRunTwice)
{
    ImageBuffer buffer;
    ASSERT_EQ(buffer.AllocatePalette(), S_OK);
    // A new palette holds 256 four-byte entries, each with every bit set.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(reinterpret_cast<const DWORD*>(buffer.palette)[i], 0xFFFFFFFFu);
    // The chain runs through both links: a face with a level below it, and that level owns pixels.
    // Release must follow nextFace and then nextLevel.
    buffer.nextFace = NewObject<ImageBuffer>();
    buffer.nextFace->nextLevel = NewObject<ImageBuffer>();
    ASSERT_EQ(buffer.nextFace->nextLevel->AllocatePixels(8), S_OK);
    buffer.Release();
    EXPECT_EQ(buffer.nextFace, nullptr);
    EXPECT_EQ(buffer.palette, nullptr);
    // The second Release runs on a buffer with nothing left to free and must not free anything
    // twice.
    buffer.Release();
}

TEST(ImageBuffer, AllocationFailureLeavesTheBufferAsItWas)
{
    ImageBuffer buffer;
    // A countdown of 0 makes the next allocation fail. -1 is set afterwards so that later
    // allocations go through.
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(buffer.AllocatePixels(8), E_OUTOFMEMORY);
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(buffer.AllocatePalette(), E_OUTOFMEMORY);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(buffer.pixels, nullptr);
    EXPECT_EQ(buffer.palette, nullptr);
    EXPECT_FALSE(buffer.ownsPixels || buffer.ownsPalette);
}

}  // namespace
}  // namespace zolk
