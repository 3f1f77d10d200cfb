#include "zolk/format/dxt/block_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "zolk/core/memory.h"
#include "zolk/format/dxt/dxt_math.h"

namespace zolk {

namespace {

constexpr UINT kTexelsPerBlock = 16;

// 0 for an image one texel across, 1 for two, else 3: the texel a replicated block repeats.
UINT ReplicationMask(UINT imageSize) { return imageSize == 1 ? 0 : imageSize == 2 ? 1 : 3; }

TexelBox AlignToBlocks(const TexelBox& box)
{
    return {box.left & ~3u, box.top & ~3u, (box.right + 3) & ~3u, (box.bottom + 3) & ~3u, box.front, box.back};
}

bool RegionIsWellFormed(const BlitEndpoint& endpoint)
{
    const TexelBox& r = endpoint.region;
    constexpr UINT kLargestEdge = std::numeric_limits<UINT>::max() - 3;  // room to round up to a block
    if (r.left > r.right || r.top > r.bottom || r.front > r.back || r.right > kLargestEdge || r.bottom > kLargestEdge)
        return false;
    // An extent, when given, bounds what may be addressed.
    const TexelBox& e = endpoint.extent;
    return (e.right == 0 || r.right <= e.right) && (e.bottom == 0 || r.bottom <= e.bottom);
}

// Whether a codec's region starts on a block edge and ends on one or on the image's own edge.
bool RegionOnBlocks(const PixelCodec& codec)
{
    const TexelBox& r = codec.region;
    if (((r.left | r.top) & 3) != 0)
        return false;
    const auto* blockCodec = dynamic_cast<const BlockCodec*>(&codec);
    const UINT imageWidth = blockCodec ? blockCodec->ImageWidth() : 0;
    const UINT imageHeight = blockCodec ? blockCodec->ImageHeight() : 0;
    return ((r.right & 3) == 0 || r.right == imageWidth) && ((r.bottom & 3) == 0 || r.bottom == imageHeight);
}

// Whether two ranges of `bytes` bytes share no byte.
bool Disjoint(const BYTE* a, const BYTE* b, size_t bytes)
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    return x + bytes <= y || y + bytes <= x;
}

}  // namespace

PixelCodec* CreateBlockCodec(const BlitEndpoint& endpoint)
{
    const dxt::BlockFormat* blockFormat = dxt::FindBlockFormat(endpoint.format);
    if (!blockFormat || !RegionIsWellFormed(endpoint))
        return nullptr;
    return NewObject<BlockCodec>(endpoint, *blockFormat);
}

BlockCodec::BlockCodec(const BlitEndpoint& endpoint, const dxt::BlockFormat& blockFormat)
    : PixelCodec(endpoint, 0, RangeUnsigned), m_block(blockFormat),
      m_replicate(endpoint.extent.right == 1 || endpoint.extent.right == 2 || endpoint.extent.bottom == 1 ||
                  endpoint.extent.bottom == 2),
      m_xMask(ReplicationMask(endpoint.extent.right)), m_yMask(ReplicationMask(endpoint.extent.bottom)),
      m_imageWidth(endpoint.extent.right), m_imageHeight(endpoint.extent.bottom), m_aligned(AlignToBlocks(region)),
      m_blocksPerRow((m_aligned.right - m_aligned.left) / 4), m_blockRows((m_aligned.bottom - m_aligned.top) / 4)
{
}

BlockCodec::~BlockCodec() = default;

BYTE* BlockCodec::BlockAddress(UINT blockRow, UINT blockColumn, UINT slice) const
{
    return pixels + static_cast<ptrdiff_t>(rowPitch) * blockRow +
        static_cast<ptrdiff_t>(m_aligned.left / 4 + blockColumn) * m_block.blockBytes +
        static_cast<ptrdiff_t>(slicePitch) * slice;
}

void BlockCodec::DecodeBlockRow(UINT blockRow, UINT slice, ZolkColor* texels) const
{
    const BYTE* block = BlockAddress(blockRow, 0, slice);
    for (UINT k = 0; k < m_blocksPerRow; ++k, block += m_block.blockBytes)
        m_block.decode(block, texels + k * kTexelsPerBlock);
}

// A block row is laid out block after block, 16 texels each. This visits `count` texels of texel
// row `rowInBlock`, starting at column `column`, as texel-by-texel pieces at the ends and whole
// runs of 4 in between, which move as one fixed-size copy.
template <class CopyOne, class CopyFour>
static void ForEachInBlockRow(UINT column, UINT rowInBlock, UINT count, CopyOne copyOne, CopyFour copyFour)
{
    const auto index = [rowInBlock](UINT c) { return (c >> 2) * kTexelsPerBlock + rowInBlock * 4 + (c & 3); };
    UINT x = 0;
    for (; x < count && ((column + x) & 3) != 0; ++x)
        copyOne(index(column + x), x);
    for (; x + 4 <= count; x += 4)
        copyFour(index(column + x), x);
    for (; x < count; ++x)
        copyOne(index(column + x), x);
}

static void CopyFromBlockRow(const ZolkColor* blocks, ZolkColor* row, UINT column, UINT rowInBlock, UINT count)
{
    ForEachInBlockRow(
        column, rowInBlock, count, [&](UINT texel, UINT x) { row[x] = blocks[texel]; },
        [&](UINT texel, UINT x) { std::memcpy(row + x, blocks + texel, 4 * sizeof(ZolkColor)); });
}

static void CopyToBlockRow(const ZolkColor* row, ZolkColor* blocks, UINT column, UINT rowInBlock, UINT count)
{
    ForEachInBlockRow(
        column, rowInBlock, count, [&](UINT texel, UINT x) { blocks[texel] = row[x]; },
        [&](UINT texel, UINT x) { std::memcpy(blocks + texel, row + x, 4 * sizeof(ZolkColor)); });
}

HRESULT BlockCodec::DecodeRow(UINT y, UINT z, ZolkColor* out)
{
    if (y >= height || z >= depth)
        return E_INVALIDARG;
    if (width == 0)
        return S_OK;
    if (!m_decodeCache) {
        m_decodeCache = NewArray<ZolkColor>(static_cast<size_t>(m_blocksPerRow) * kTexelsPerBlock);
        if (!m_decodeCache)
            return E_OUTOFMEMORY;
    }
    const UINT row = region.top + y;
    const UINT slice = region.front + z;
    if (!m_cacheValid || m_cachedBlockRow != row / 4 || m_cachedSlice != slice) {
        DecodeBlockRow(row / 4, slice, m_decodeCache.get());
        m_cacheValid = true;
        m_cachedBlockRow = row / 4;
        m_cachedSlice = slice;
    }
    CopyFromBlockRow(m_decodeCache.get(), out, region.left - m_aligned.left, row & 3, width);
    KeyOutRow(out, width);
    return S_OK;
}

void BlockCodec::KeyOutRow(ZolkColor* row, UINT count) const
{
    if (colorKey == 0)
        return;
    // Compare at the format's own precision, so that interpolated colours that round to the key
    // are keyed as well as the endpoints.
    const float alphaScale = static_cast<float>(m_block.alphaScale);
    const float alphaInverse = m_block.alphaScale == 15 ? dxt::kInv15 : dxt::kInv255;
    const ZolkColor key = keyColor;
    for (UINT x = 0; x < count; ++x) {
        ZolkColor& t = row[x];
        const float r = static_cast<float>(dxt::Quantize(t.r, 31.0f)) * dxt::kInv31;
        const float g = static_cast<float>(dxt::Quantize(t.g, 63.0f)) * dxt::kInv63;
        const float b = static_cast<float>(dxt::Quantize(t.b, 31.0f)) * dxt::kInv31;
        const float a = static_cast<float>(dxt::Quantize(t.a, alphaScale)) * alphaInverse;
        if (r == key.r && g == key.g && b == key.b && a == key.a)
            t = {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void BlockCodec::QuantizeColorKey()
{
    const float alphaScale = static_cast<float>(m_block.alphaScale);
    const float alphaInverse = m_block.alphaScale == 15 ? dxt::kInv15 : dxt::kInv255;
    const ZolkColor k = keyColor;
    keyColor = {static_cast<float>(dxt::Quantize(k.r, 31.0f)) * dxt::kInv31,
                static_cast<float>(dxt::Quantize(k.g, 63.0f)) * dxt::kInv63,
                static_cast<float>(dxt::Quantize(k.b, 31.0f)) * dxt::kInv31,
                static_cast<float>(dxt::Quantize(k.a, alphaScale)) * alphaInverse};
}

std::uint32_t BlockCodec::RowBits(UINT row) const
{
    if (!m_replicate)
        return 1u << row;
    std::uint32_t bits = 0;
    for (UINT j = 0; j < 4; ++j)
        if ((j & m_yMask) == row)
            bits |= 1u << j;
    return bits;
}

std::uint32_t BlockCodec::ReadBackOutsideRegion(UINT blockTop, UINT slice, ZolkColor* texels) const
{
    // Rows of this block row that the region does not cover: those of the image are read back;
    // those below the image are padding, filled from the image's last row when the block row is
    // written. When the image is one or two texels high, the rows below it are replicas instead.
    const UINT rowsToConsider = m_yMask == 3 ? 4 : m_yMask + 1;
    std::uint32_t rowsToRead = 0, paddingRows = 0;
    for (UINT j = 0; j < rowsToConsider; ++j) {
        const UINT row = blockTop + j;
        if (row >= region.top && row < region.bottom)
            continue;
        if (m_imageHeight != 0 && row >= m_imageHeight)
            paddingRows |= RowBits(j);
        else
            rowsToRead |= RowBits(j);
    }
    if (rowsToRead != 0) {
        DecodeBlockRow(blockTop / 4, slice, texels);
        return rowsToRead | paddingRows;
    }

    // Only the first and last block can hold texels left or right of the region; columns past the
    // image's right edge are padding.
    const UINT last = m_blocksPerRow - 1;
    const UINT imageRight = m_imageWidth != 0 ? std::min(m_aligned.right, m_imageWidth) : m_aligned.right;
    if (m_aligned.left < region.left)
        m_block.decode(BlockAddress(blockTop / 4, 0, slice), texels);
    if (region.right < imageRight && (last != 0 || m_aligned.left == region.left))
        m_block.decode(BlockAddress(blockTop / 4, last, slice), texels + last * kTexelsPerBlock);
    return paddingRows;
}

void BlockCodec::FillPadding(UINT blockTop, ZolkColor* texels) const
{
    // An image one or two texels across repeats them over the whole block.
    if (m_replicate) {
        for (UINT k = 0; k < m_blocksPerRow; ++k) {
            ZolkColor* t = texels + k * kTexelsPerBlock;
            for (UINT j = 0; j < 4; ++j)
                for (UINT i = 0; i < 4; ++i)
                    t[j * 4 + i] = t[(j & m_yMask) * 4 + (i & m_xMask)];
        }
    }
    // Texels past a larger image's bottom or right edge are never seen; repeating the edge keeps
    // them from pulling the block's endpoints away from the texels that are.
    if (m_yMask == 3 && m_imageHeight != 0 && blockTop + 4 > m_imageHeight) {
        const UINT lastRow = m_imageHeight - 1 - blockTop;
        for (UINT k = 0; k < m_blocksPerRow; ++k)
            for (UINT j = lastRow + 1; j < 4; ++j)
                std::memcpy(texels + k * kTexelsPerBlock + j * 4, texels + k * kTexelsPerBlock + lastRow * 4,
                            4 * sizeof(ZolkColor));
    }
    if (m_xMask == 3 && m_imageWidth != 0 && m_aligned.right > m_imageWidth) {
        const UINT last = m_blocksPerRow - 1;
        const UINT lastColumn = m_imageWidth - 1 - (m_aligned.left + 4 * last);
        ZolkColor* t = texels + last * kTexelsPerBlock;
        for (UINT j = 0; j < 4; ++j)
            for (UINT i = lastColumn + 1; i < 4; ++i)
                t[j * 4 + i] = t[j * 4 + lastColumn];
    }
}

void BlockCodec::WriteBlockRow(UINT blockTop, UINT slice, ZolkColor* texels)
{
    FillPadding(blockTop, texels);
    m_block.encodeBlocks(texels, m_blocksPerRow, BlockAddress(blockTop / 4, 0, slice));
}

HRESULT BlockCodec::EncodeRow(UINT y, UINT z, const ZolkColor* in)
{
    if (y >= height || z >= depth)
        return E_INVALIDARG;
    if (width == 0)
        return S_OK;
    const size_t entryCount = static_cast<size_t>(m_blockRows) * depth;
    if (!m_encodeTable) {
        m_encodeTable = NewArray<EncodeEntry>(entryCount);
        if (!m_encodeTable)
            return E_OUTOFMEMORY;
    }

    const UINT row = region.top + y;
    const UINT slice = region.front + z;
    const UINT blockTop = row & ~3u;
    const size_t index = static_cast<size_t>(z) * m_blockRows + (blockTop - m_aligned.top) / 4;
    EncodeEntry& entry = m_encodeTable[index];
    if (!entry.texels) {
        entry.texels = NewArray<ZolkColor>(static_cast<size_t>(m_blocksPerRow) * kTexelsPerBlock);
        if (!entry.texels)
            return E_OUTOFMEMORY;
        entry.placedRows = 0;
        ++m_liveBuffers;
    }
    if (entry.placedRows == 0)
        entry.placedRows = ReadBackOutsideRegion(blockTop, slice, entry.texels.get());

    const ZolkColor* source = ConvertForEncoding(in, width);
    CopyToBlockRow(source, entry.texels.get(), region.left - m_aligned.left, row & 3, width);
    entry.placedRows |= RowBits(row & 3);
    if (entry.placedRows != 15)
        return S_OK;

    WriteBlockRow(blockTop, slice, entry.texels.get());
    // Hand the buffer to the next block row rather than freeing and allocating again.
    if (index + 1 < entryCount && !m_encodeTable[index + 1].texels && m_encodeTable[index + 1].placedRows == 0) {
        m_encodeTable[index + 1].texels = std::move(entry.texels);
    } else {
        entry.texels.reset();
        --m_liveBuffers;
    }
    entry.placedRows = 0;
    return S_OK;
}

bool CanCopyBlocks(const PixelCodec& source, const PixelCodec& destination)
{
    if (!dxt::FindBlockFormat(destination.format) || source.format != destination.format)
        return false;
    if (source.width != destination.width || source.height != destination.height || source.depth != destination.depth)
        return false;
    return RegionOnBlocks(source) && RegionOnBlocks(destination);
}

void CopyBlocks(const PixelCodec& source, const PixelCodec& destination)
{
    const dxt::BlockFormat* blockFormat = dxt::FindBlockFormat(destination.format);
    if (!blockFormat || !CanCopyBlocks(source, destination))
        return;

    const size_t rowBytes = static_cast<size_t>((destination.width + 3) / 4) * blockFormat->blockBytes;
    const auto address = [&](const PixelCodec& codec, UINT blockRow, UINT z) {
        const TexelBox& r = codec.region;
        return codec.pixels + static_cast<ptrdiff_t>(codec.rowPitch) * (r.top / 4 + blockRow) +
            static_cast<ptrdiff_t>(r.left / 4) * blockFormat->blockBytes +
            static_cast<ptrdiff_t>(codec.slicePitch) * (r.front + z);
    };
    const UINT blockRows = (destination.height + 3) / 4;
    // Whole levels whose block rows follow each other move as one copy. Overlapping ranges keep the
    // row-by-row order, whose result a single move would not reproduce.
    const size_t levelBytes = rowBytes * blockRows;
    const auto pitchIs = [](INT pitch, size_t bytes) { return pitch > 0 && static_cast<size_t>(pitch) == bytes; };
    if (blockRows > 0 && pitchIs(source.rowPitch, rowBytes) && pitchIs(destination.rowPitch, rowBytes)) {
        const bool slicesFollow = pitchIs(source.slicePitch, levelBytes) && pitchIs(destination.slicePitch, levelBytes);
        const UINT moves = slicesFollow ? 1 : destination.depth;
        const size_t moveBytes = slicesFollow ? levelBytes * destination.depth : levelBytes;
        for (UINT z = 0; z < moves; ++z) {
            BYTE* to = address(destination, 0, z);
            const BYTE* from = address(source, 0, z);
            if (Disjoint(to, from, moveBytes)) {
                std::memcpy(to, from, moveBytes);
                continue;
            }
            for (size_t offset = 0; offset < moveBytes; offset += rowBytes)
                std::memmove(to + offset, from + offset, rowBytes);
        }
        return;
    }
    for (UINT z = 0; z < destination.depth; ++z)
        for (UINT r = 0; r < blockRows; ++r)
            std::memmove(address(destination, r, z), address(source, r, z), rowBytes);
}

}  // namespace zolk
