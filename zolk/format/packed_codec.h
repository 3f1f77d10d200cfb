// The members of the codec family for formats whose texels are whole bytes of bit fields.
#pragma once

#include "zolk/format/pixel_codec.h"
#include "zolk/format/row_functions.h"

namespace zolk {

struct PackedFormat {
    D3DFORMAT format;
    UINT bitsPerTexel;
    ChannelRange range;
    DecodeRowFunction decode;
    EncodeRowFunction encode;
};

// The row functions of a packed format, or null when it is not one.
const PackedFormat* FindPackedFormat(D3DFORMAT format);

// A codec that runs the row functions chosen for its format once, at construction.
class PackedCodec final : public PixelCodec {
public:
    PackedCodec(const BlitEndpoint& endpoint, const PackedFormat& member);

    HRESULT DecodeRow(UINT y, UINT z, ZolkColor* out) override;
    HRESULT EncodeRow(UINT y, UINT z, const ZolkColor* in) override;

protected:
    void DecodeTexels(const BYTE* src, ZolkColor* out, UINT count) override { m_decode(src, out, count); }
    void EncodeTexels(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets) override
    {
        m_encode(in, dst, count, offsets);
    }

private:
    DecodeRowFunction m_decode;
    EncodeRowFunction m_encode;
};

}  // namespace zolk
