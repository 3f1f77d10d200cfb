// How the software device lays out the texels of each format in memory: formats are stored in
// blocks (1 x 1 for ordinary formats, 2 x 1 texel pairs for YUY2 and UYVY, 4 x 4 for DXT1-5).
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8types.h"

namespace zolk::platform::d3d8 {

struct TexelLayout {
    D3DFORMAT format;
    UINT blockWidth;
    UINT blockHeight;
    UINT blockBytes;
};

// Null for a format the device cannot store (unknown codes, vertex and index data).
const TexelLayout* FindTexelLayout(D3DFORMAT format);

// Rows of ordinary formats start on this boundary, so that rows can be copied with aligned
// vector stores; rows of block formats are packed, as block-compressed files expect.
inline constexpr UINT kRowAlignment = 16;

// The extent of one level in bytes and rows of blocks. Computed in 64 bits; the caller checks
// the totals against its limits.
struct LevelExtent {
    std::uint64_t rowPitch;  // bytes from one row of blocks to the next
    std::uint64_t blockRows;  // rows of blocks
    std::uint64_t slicePitch;  // rowPitch * blockRows
};
LevelExtent MeasureLevel(const TexelLayout& layout, UINT width, UINT height);

// Whether a rectangle may be addressed in the layout's storage: its edges must fall on block
// boundaries, except that right and bottom may also stop at the surface's own edge.
bool IsBlockAligned(const TexelLayout& layout, UINT left, UINT top, UINT right, UINT bottom, UINT width, UINT height);

// Byte offset of texel (x, y) in a level whose rows are `rowPitch` apart; (x, y) on a block corner.
inline std::uint64_t TexelOffset(const TexelLayout& layout, std::uint64_t rowPitch, UINT x, UINT y)
{
    return std::uint64_t(y / layout.blockHeight) * rowPitch + std::uint64_t(x / layout.blockWidth) * layout.blockBytes;
}

// The width in bytes of the blocks covering texels [left, right) of a row.
inline std::uint64_t SpanBytes(const TexelLayout& layout, UINT left, UINT right)
{
    const UINT firstBlock = left / layout.blockWidth;
    const UINT endBlock = (right + layout.blockWidth - 1) / layout.blockWidth;
    return std::uint64_t(endBlock - firstBlock) * layout.blockBytes;
}

// The block rows covering texel rows [top, bottom).
inline UINT SpanRows(const TexelLayout& layout, UINT top, UINT bottom)
{
    return (bottom + layout.blockHeight - 1) / layout.blockHeight - top / layout.blockHeight;
}

// The size of mip level `level` of a chain whose top level has `size`.
inline UINT MipSize(UINT size, UINT level) { return level >= 32 ? 1u : (size >> level ? size >> level : 1u); }

// Levels of a full chain down to 1 x 1 for the largest of the sizes.
UINT FullChainLength(UINT width, UINT height, UINT depth);

bool IsDepthFormat(D3DFORMAT format);
bool IsBlockCompressed(D3DFORMAT format);

}  // namespace zolk::platform::d3d8
