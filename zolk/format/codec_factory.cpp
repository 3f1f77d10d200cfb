// CreatePixelCodec: picks the member of the codec family for an endpoint's format.
#include "zolk/core/memory.h"
#include "zolk/format/dxt/block_codec.h"
#include "zolk/format/packed_codec.h"
#include "zolk/format/palette_codec.h"
#include "zolk/format/pixel_codec.h"
#include "zolk/format/yuv_codec.h"

namespace zolk {
namespace {

bool IsBlockFormat(D3DFORMAT f)
{
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

bool HasMember(D3DFORMAT f)
{
    return FindPackedFormat(f) || f == D3DFMT_P8 || f == D3DFMT_A8P8 || f == D3DFMT_YUY2 || f == D3DFMT_UYVY ||
        IsBlockFormat(f);
}

bool IsInverted(const TexelBox& r) { return r.right < r.left || r.bottom < r.top || r.back < r.front; }

PixelCodecPtr CreateMember(const BlitEndpoint& endpoint)
{
    const D3DFORMAT f = endpoint.format;
    if (const PackedFormat* member = FindPackedFormat(f))
        return PixelCodecPtr(NewObject<PackedCodec>(endpoint, *member));
    if (f == D3DFMT_P8 || f == D3DFMT_A8P8)
        return PixelCodecPtr(NewObject<PaletteCodec>(endpoint));
    if (f == D3DFMT_YUY2 || f == D3DFMT_UYVY)
        return YuvCodec::Create(endpoint);
    if (IsBlockFormat(f))
        return PixelCodecPtr(CreateBlockCodec(endpoint));
    return nullptr;
}

}  // namespace

PixelCodecPtr CreatePixelCodec(const BlitEndpoint& endpoint)
{
    if (IsInverted(endpoint.region))
        return nullptr;  // an inverted region has no size
    PixelCodecPtr codec = CreateMember(endpoint);
    if (codec && codec->colorKey != 0)
        codec->QuantizeColorKey();
    return codec;
}

HRESULT PixelCodecCreationFailure(const BlitEndpoint& endpoint)
{
    return IsInverted(endpoint.region) || !HasMember(endpoint.format) ? E_FAIL : E_OUTOFMEMORY;
}

}  // namespace zolk
