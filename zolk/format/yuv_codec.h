// The members for the packed 4:2:2 formats D3DFMT_YUY2 and D3DFMT_UYVY. Two neighbouring texels
// share one chroma pair, so rows are converted a whole span of pairs at a time through a one-row
// cache that is written back when another row is fetched or the codec is destroyed.
#pragma once

#include <memory>

#include "zolk/format/pixel_codec.h"

namespace zolk {

class YuvCodec final : public PixelCodec {
public:
    // Null when the row cache cannot be allocated (the codec would be unable to convert anything).
    static std::unique_ptr<YuvCodec> Create(const BlitEndpoint& endpoint);
    explicit YuvCodec(const BlitEndpoint& endpoint);  // use Create: it allocates the row cache
    ~YuvCodec() override;

    HRESULT DecodeRow(UINT y, UINT z, ZolkColor* out) override;
    HRESULT EncodeRow(UINT y, UINT z, const ZolkColor* in) override;
    // The key is compared as given: a YUV texel cannot be stored alone to quantise it.
    void QuantizeColorKey() override { }

    // The absolute columns of the pairs the region touches.
    UINT spanLeft, spanRight;

private:
    void Fetch(UINT row, UINT slice, bool load);
    void WriteBack();
    std::uint16_t* PairAddress(UINT row, UINT slice, UINT column) const;

    std::unique_ptr<ZolkColor[]> m_rowCache;
    bool m_cacheHoldsRow = false;
    UINT m_cachedRow = 0, m_cachedSlice = 0;
    bool m_cacheDirty = false;
    int m_lumaShift, m_chromaShift;
};

// One texel pair: word 0 holds Y0 and U, word 1 holds Y1 and V.
struct YuvPair {
    BYTE y0, y1, u, v;
};
void DecodeYuvPair(const YuvPair& pair, ZolkColor* two);
YuvPair EncodeYuvPair(const ZolkColor* two);

}  // namespace zolk
