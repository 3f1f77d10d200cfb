/*
 * Holds the table of block layouts for each format and the arithmetic built on it. FindTexelLayout
 * searches the table linearly, and a static_assert checks at compile time that no format appears
 * twice, so the first match is the only one. MeasureLevel turns a level's size into a row pitch, a
 * count of block rows and a slice pitch. It pads rows of one-row-high blocks to kRowAlignment and
 * leaves block-compressed rows packed. The other helpers test whether a rectangle is
 * block-aligned, count mip levels and classify formats.
 */
#include "platform/d3d8/texel_layout.h"

#include <array>

namespace zolk::platform::d3d8 {

namespace {

//                                        format                  block w  block h  bytes
constexpr std::array kLayouts = {
    // clang-format off
    TexelLayout{D3DFMT_R8G8B8,            1, 1, 3},
    TexelLayout{D3DFMT_A8R8G8B8,          1, 1, 4},
    TexelLayout{D3DFMT_X8R8G8B8,          1, 1, 4},
    TexelLayout{D3DFMT_R5G6B5,            1, 1, 2},
    TexelLayout{D3DFMT_X1R5G5B5,          1, 1, 2},
    TexelLayout{D3DFMT_A1R5G5B5,          1, 1, 2},
    TexelLayout{D3DFMT_A4R4G4B4,          1, 1, 2},
    TexelLayout{D3DFMT_R3G3B2,            1, 1, 1},
    TexelLayout{D3DFMT_A8,                1, 1, 1},
    TexelLayout{D3DFMT_A8R3G3B2,          1, 1, 2},
    TexelLayout{D3DFMT_X4R4G4B4,          1, 1, 2},
    TexelLayout{D3DFMT_A2B10G10R10,       1, 1, 4},
    TexelLayout{D3DFMT_G16R16,            1, 1, 4},
    TexelLayout{D3DFMT_A8P8,              1, 1, 2},
    TexelLayout{D3DFMT_P8,                1, 1, 1},
    TexelLayout{D3DFMT_L8,                1, 1, 1},
    TexelLayout{D3DFMT_A8L8,              1, 1, 2},
    TexelLayout{D3DFMT_A4L4,              1, 1, 1},
    TexelLayout{D3DFMT_V8U8,              1, 1, 2},
    TexelLayout{D3DFMT_L6V5U5,            1, 1, 2},
    TexelLayout{D3DFMT_X8L8V8U8,          1, 1, 4},
    TexelLayout{D3DFMT_Q8W8V8U8,          1, 1, 4},
    TexelLayout{D3DFMT_V16U16,            1, 1, 4},
    TexelLayout{D3DFMT_W11V11U10,         1, 1, 4},
    TexelLayout{D3DFMT_A2W10V10U10,       1, 1, 4},
    TexelLayout{D3DFMT_UYVY,              2, 1, 4},
    TexelLayout{D3DFMT_YUY2,              2, 1, 4},
    TexelLayout{D3DFMT_DXT1,              4, 4, 8},
    TexelLayout{D3DFMT_DXT2,              4, 4, 16},
    TexelLayout{D3DFMT_DXT3,              4, 4, 16},
    TexelLayout{D3DFMT_DXT4,              4, 4, 16},
    TexelLayout{D3DFMT_DXT5,              4, 4, 16},
    TexelLayout{D3DFMT_D16_LOCKABLE,      1, 1, 2},
    TexelLayout{D3DFMT_D32,               1, 1, 4},
    TexelLayout{D3DFMT_D15S1,             1, 1, 2},
    TexelLayout{D3DFMT_D24S8,             1, 1, 4},
    TexelLayout{D3DFMT_D16,               1, 1, 2},
    TexelLayout{D3DFMT_D24X8,             1, 1, 4},
    TexelLayout{D3DFMT_D24X4S4,           1, 1, 4},
    // clang-format on
};

// Compares every pair, which is quadratic over the table; it runs only inside the static_assert
// below.
constexpr bool FormatsUnique()
{
    for (size_t i = 0; i < kLayouts.size(); ++i)
        for (size_t j = i + 1; j < kLayouts.size(); ++j)
            if (kLayouts[i].format == kLayouts[j].format)
                return false;
    return true;
}
static_assert(FormatsUnique(), "each format has one layout");

// Rounds up to a multiple of alignment: AlignUp(6, 16) = (6 + 15) / 16 * 16 = 16, and AlignUp(32,
// 16) stays 32.
constexpr std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

}  // namespace

// Linear scan that returns null for any format missing from the table.
const TexelLayout* FindTexelLayout(D3DFORMAT format)
{
    for (const TexelLayout& layout : kLayouts)
        if (layout.format == format)
            return &layout;
    return nullptr;
}

LevelExtent MeasureLevel(const TexelLayout& layout, UINT width, UINT height)
{
    // The width is rounded up to whole blocks. For 5 texels of YUY2 (blocks 2 wide, 4 bytes) that
    // is 3 blocks, or 12 bytes packed, padded to a pitch of 16.
    const std::uint64_t blocksAcross = (std::uint64_t(width) + layout.blockWidth - 1) / layout.blockWidth;
    const std::uint64_t packed = blocksAcross * layout.blockBytes;
    LevelExtent extent;
    // Only the DXT entries have blocks taller than one row, so only they keep packed, unpadded
    // rows.
    extent.rowPitch = layout.blockHeight > 1 ? packed : AlignUp(packed, kRowAlignment);
    // For example, a DXT level 10 texels high has (10 + 3) / 4 = 3 block rows.
    extent.blockRows = (std::uint64_t(height) + layout.blockHeight - 1) / layout.blockHeight;
    extent.slicePitch = extent.rowPitch * extent.blockRows;
    return extent;
}

bool IsBlockAligned(const TexelLayout& layout, UINT left, UINT top, UINT right, UINT bottom, UINT width, UINT height)
{
    const auto onEdge = [](UINT value, UINT block) { return value % block == 0; };
    // Left and top must fall on block corners, but right and bottom may stop at the surface edge.
    // So a 6 x 6 DXT surface accepts the rect (4, 4)-(6, 6).
    return onEdge(left, layout.blockWidth) && onEdge(top, layout.blockHeight) &&
        (onEdge(right, layout.blockWidth) || right == width) &&
        (onEdge(bottom, layout.blockHeight) || bottom == height);
}

// Halves the largest extent until it reaches 1, counting each step. 256 x 64 x 1 goes 256, 128,
// ..., 1, which is 9 levels; all-zero sizes give 1.
UINT FullChainLength(UINT width, UINT height, UINT depth)
{
    UINT largest = width > height ? width : height;
    largest = largest > depth ? largest : depth;
    UINT levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

bool IsDepthFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D16:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
        return true;
    default:
        return false;
    }
}

// Recognizes the DXT entries by their 4-row blocks; a format without a layout gives false.
bool IsBlockCompressed(D3DFORMAT format)
{
    const TexelLayout* layout = FindTexelLayout(format);
    return layout && layout->blockHeight == 4;
}

}  // namespace zolk::platform::d3d8
