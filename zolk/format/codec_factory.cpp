// CreatePixelCodec: picks the member of the codec family for an endpoint's format.
#include "zolk/core/memory.h"
#include "zolk/format/dxt/block_codec.h"
#include "zolk/format/format_info.h"
#include "zolk/format/packed_codec.h"
#include "zolk/format/palette_codec.h"
#include "zolk/format/pixel_codec.h"
#include "zolk/format/yuv_codec.h"

namespace zolk {
namespace {

// A box with equal start and end is empty but not inverted; only an end that lies before its start
// counts.
bool IsInverted(const TexelBox& r) { return r.right < r.left || r.bottom < r.top || r.back < r.front; }

PixelCodecPtr CreateMember(const BlitEndpoint& endpoint)
{
    // A Packed format that has no PackedFormat entry falls out of the switch to null, as does
    // family None.
    switch (LookupFormatInfo(endpoint.format).family) {
    case CodecFamily::Packed:
        if (const PackedFormat* member = FindPackedFormat(endpoint.format))
            return PixelCodecPtr(NewObject<PackedCodec>(endpoint, *member));
        break;
    case CodecFamily::Palette:
        return PixelCodecPtr(NewObject<PaletteCodec>(endpoint));
    case CodecFamily::Yuv:
        return YuvCodec::Create(endpoint);
    case CodecFamily::Block:
        return PixelCodecPtr(CreateBlockCodec(endpoint));
    case CodecFamily::None:
        break;
    }
    return nullptr;
}

}  // namespace

PixelCodecPtr CreatePixelCodec(const BlitEndpoint& endpoint)
{
    if (IsInverted(endpoint.region))
        return nullptr;  // an inverted region has no size
    PixelCodecPtr codec = CreateMember(endpoint);
    // The key is quantised only when one is set, and only after the member exists, so that
    // member's own QuantizeColorKey decides the precision.
    if (codec && codec->colorKey != 0)
        codec->QuantizeColorKey();
    return codec;
}

// Gives the error for a null CreatePixelCodec result: E_FAIL for an inverted region or a format
// with no family, and E_OUTOFMEMORY for anything else.
HRESULT PixelCodecCreationFailure(const BlitEndpoint& endpoint)
{
    const bool hasMember = LookupFormatInfo(endpoint.format).family != CodecFamily::None;
    return IsInverted(endpoint.region) || !hasMember ? E_FAIL : E_OUTOFMEMORY;
}

}  // namespace zolk
