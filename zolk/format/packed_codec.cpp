#include "zolk/format/packed_codec.h"

#include "zolk/format/fast_rows.h"
#include "zolk/format/format_info.h"
#include "zolk/format/masked_rows.h"

namespace zolk {
namespace {

template <MaskedLayout L>
constexpr PackedFormat Masked(D3DFORMAT format, ChannelRange range = RangeUnsigned)
{
    return {format, UINT(L.bytes * 8), range, DecodeMaskedRow<L>, EncodeMaskedRow<L>};
}

using namespace layouts;

const PackedFormat kPackedFormats[] = {
    {D3DFMT_R8G8B8, 24, RangeUnsigned, DecodeR8G8B8Fast, EncodeR8G8B8Fast},
    {D3DFMT_A8R8G8B8, 32, RangeUnsigned, DecodeA8R8G8B8Fast, EncodeA8R8G8B8Fast},
    {D3DFMT_X8R8G8B8, 32, RangeUnsigned, DecodeX8R8G8B8Fast, EncodeX8R8G8B8Fast},
    Masked<R5G6B5>(D3DFMT_R5G6B5),
    Masked<X1R5G5B5>(D3DFMT_X1R5G5B5),
    Masked<A1R5G5B5>(D3DFMT_A1R5G5B5),
    Masked<A4R4G4B4>(D3DFMT_A4R4G4B4),
    Masked<X4R4G4B4>(D3DFMT_X4R4G4B4),
    Masked<R3G3B2>(D3DFMT_R3G3B2),
    Masked<A8R3G3B2>(D3DFMT_A8R3G3B2),
    Masked<A8>(D3DFMT_A8),
    Masked<A2B10G10R10>(D3DFMT_A2B10G10R10),
    Masked<G16R16>(D3DFMT_G16R16),
    {D3DFMT_L8, 8, RangeUnsigned, DecodeL8Fast, EncodeL8Fast},
    Masked<A8L8>(D3DFMT_A8L8),
    Masked<A4L4>(D3DFMT_A4L4),
    // The lockable depth format reads and writes as a grey image.
    Masked<L16>(D3DFMT_D16_LOCKABLE),
    Masked<L16>(ZOLK_FMT_L16),
    Masked<A16L16>(ZOLK_FMT_A16L16),
    Masked<R16G16B16>(ZOLK_FMT_R16G16B16),
    Masked<A16R16G16B16>(ZOLK_FMT_A16R16G16B16),
    Masked<V8U8>(D3DFMT_V8U8, RangeSignedRgb),
    Masked<L6V5U5>(D3DFMT_L6V5U5, RangeSignedRgb),
    Masked<X8L8V8U8>(D3DFMT_X8L8V8U8, RangeSignedRgb),
    Masked<Q8W8V8U8>(D3DFMT_Q8W8V8U8, RangeSignedRgba),
    Masked<V16U16>(D3DFMT_V16U16, RangeSignedRgb),
    Masked<W11V11U10>(D3DFMT_W11V11U10, RangeSignedRgb),
    Masked<A2W10V10U10>(D3DFMT_A2W10V10U10, RangeSignedRgb),
};

}  // namespace

const PackedFormat* FindPackedFormat(D3DFORMAT format)
{
    for (const PackedFormat& member : kPackedFormats)
        if (member.format == format)
            return &member;
    return nullptr;
}

PackedCodec::PackedCodec(const BlitEndpoint& endpoint, const PackedFormat& member)
    : PixelCodec(endpoint, member.bitsPerTexel, member.range), m_decode(member.decode), m_encode(member.encode)
{
}

HRESULT PackedCodec::DecodeRow(UINT y, UINT z, ZolkColor* out)
{
    if (!RowInRegion(y, z))
        return E_INVALIDARG;
    m_decode(RowAddress(y, z), out, width);
    ApplyColorKey(out, width);
    return S_OK;
}

HRESULT PackedCodec::EncodeRow(UINT y, UINT z, const ZolkColor* in)
{
    if (!RowInRegion(y, z))
        return E_INVALIDARG;
    m_encode(ConvertForEncoding(in, width), RowAddress(y, z), width, DitherRow(y, z));
    return S_OK;
}

}  // namespace zolk
