// The members for palettised formats: D3DFMT_P8 (an index per texel) and D3DFMT_A8P8 (an index
// for the colour and an alpha byte). Encoding searches the palette for the nearest entry.
#pragma once

#include "zolk/format/pixel_codec.h"

namespace zolk {

// Squared distances are summed as ((dr^2 + dg^2) + db^2) + da^2 in single precision; the lowest
// index wins among equal distances. Without alpha the da^2 term is left out.
struct PaletteSearch {
    alignas(16) float red[256];
    alignas(16) float green[256];
    alignas(16) float blue[256];
    alignas(16) float alpha[256];

    explicit PaletteSearch(const ZolkColor (&palette)[256]);

    // The plain search, entry by entry.
    BYTE NearestReference(const ZolkColor& c, bool withAlpha) const;
    // The same result, four entries at a time.
    BYTE Nearest(const ZolkColor& c, bool withAlpha) const;
};

class PaletteCodec final : public PixelCodec {
public:
    explicit PaletteCodec(const BlitEndpoint& endpoint);

    HRESULT DecodeRow(UINT y, UINT z, ZolkColor* out) override;
    HRESULT EncodeRow(UINT y, UINT z, const ZolkColor* in) override;

protected:
    void DecodeTexels(const BYTE* src, ZolkColor* out, UINT count) override;
    void EncodeTexels(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets) override;

private:
    PaletteSearch m_search;
};

}  // namespace zolk
