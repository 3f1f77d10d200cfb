// The pixel codec of the block-compressed formats DXT1-5. The blit engine works in rows; this
// codec decodes a whole row of blocks once and serves its four texel rows from a cache, and
// assembles whole rows of blocks before encoding them.
#pragma once

#include <cstdint>
#include <memory>

#include "zolk/format/blit_endpoint.h"
#include "zolk/format/dxt/dxt_block.h"
#include "zolk/format/pixel_codec.h"

namespace zolk {

// The codec for a DXT1-5 endpoint, or null when memory runs out, the format is not a block
// format or the region is malformed (inverted, or outside a non-empty extent). The colour key is
// not yet quantised: like every member, the caller runs QuantizeColorKey when the key is set.
PixelCodec* CreateBlockCodec(const BlitEndpoint& endpoint);

// Whether the compressed bytes can move unchanged between two codecs: the same block format, the
// same size, and both regions on block boundaries, where an image's own right or bottom edge
// counts as one (its last block covers the padding). Otherwise the caller converts rows.
bool CanCopyBlocks(const PixelCodec& source, const PixelCodec& destination);
// Copies the compressed bytes when CanCopyBlocks allows it; does nothing otherwise.
void CopyBlocks(const PixelCodec& source, const PixelCodec& destination);

class BlockCodec final : public PixelCodec {
public:
    BlockCodec(const BlitEndpoint& endpoint, const dxt::BlockFormat& blockFormat);
    ~BlockCodec() override;

    // Both return E_OUTOFMEMORY when their buffers cannot be allocated (the row is then neither
    // read nor written) and E_INVALIDARG for rows or slices outside the region.
    HRESULT DecodeRow(UINT y, UINT z, ZolkColor* out) override;
    HRESULT EncodeRow(UINT y, UINT z, const ZolkColor* in) override;
    void QuantizeColorKey() override;

    // Block-row buffers currently held for encoding (at most two while rows arrive in order).
    UINT LiveBuffers() const { return m_liveBuffers; }
    // The image's width and height from the endpoint's extent; 0 when it gave none.
    UINT ImageWidth() const { return m_imageWidth; }
    UINT ImageHeight() const { return m_imageHeight; }

private:
    struct EncodeEntry {
        std::uint32_t placedRows = 0;  // bit j: row j of the block row is in the buffer
        std::unique_ptr<ZolkColor[]> texels;
    };

    BYTE* BlockAddress(UINT blockRow, UINT blockColumn, UINT slice) const;
    void DecodeBlockRow(UINT blockRow, UINT slice, ZolkColor* texels) const;
    // The mask bits that placing row `row` (0...3) of a block row completes.
    std::uint32_t RowBits(UINT row) const;
    // Fills a fresh buffer with the destination texels that the region does not cover and returns
    // the rows that are thereby complete.
    std::uint32_t ReadBackOutsideRegion(UINT blockTop, UINT slice, ZolkColor* texels) const;
    // Gives the texels outside the image (replicas of a tiny image, or the padding of the last
    // block row and column) their values before a block row is encoded.
    void FillPadding(UINT blockTop, ZolkColor* texels) const;
    void WriteBlockRow(UINT blockTop, UINT slice, ZolkColor* texels);
    void KeyOutRow(ZolkColor* row, UINT count) const;

    const dxt::BlockFormat& m_block;
    bool m_replicate;
    UINT m_xMask, m_yMask;
    UINT m_imageWidth, m_imageHeight;
    TexelBox m_aligned;
    UINT m_blocksPerRow, m_blockRows;

    std::unique_ptr<ZolkColor[]> m_decodeCache;
    bool m_cacheValid = false;
    UINT m_cachedBlockRow = 0, m_cachedSlice = 0;

    std::unique_ptr<EncodeEntry[]> m_encodeTable;
    UINT m_liveBuffers = 0;
};

}  // namespace zolk
