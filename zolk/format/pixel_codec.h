// The codec family that turns rows of packed texels into rows of ZolkColor and back.
//
// A codec is built for one side of one blit. The blit engine and the filters read its fields
// directly; the members convert whole rows per virtual call.
#pragma once

#include <memory>

#include "zolk/core/color.h"
#include "zolk/format/blit_endpoint.h"

namespace zolk {

// The value range a codec decodes to and expects to encode from.
enum ChannelRange : UINT {
    RangeUnsigned = 1,  // r, g, b, a in 0 ... 1
    RangeSignedRgb = 2,  // r, g, b in -1 ... 1, a in 0 ... 1
    RangeSignedRgba = 3,  // r, g, b, a in -1 ... 1
};
// `convertFrom` when the values handed to EncodeRow already are in the codec's range.
constexpr ChannelRange kNoRangeConversion = ChannelRange(0);

// Rounding offsets, 4 rows of 8: the offset of texel x in row y of slice z is
// table[(y & 3) * 8 + (z & 3) + (x & 3)].
extern const float kDitherOffTable[32];  // every entry 0.5: round half up
extern const float kDitherOnTable[32];  // 4x4 ordered dither, shifted one column per slice

// Where a codec's texels lie and how many there are, fixed when the codec is built. For
// byte-addressable members `pixels` is texel (0, 0, 0) of the region and `region` is rewritten to
// (0, 0, width, height, 0, depth). The fields are const so that no path rewrites a codec to see
// less of it: it takes a trimmed copy (EvenPart) instead.
struct CodecGeometry {
    BYTE* const pixels;
    const TexelBox region;
    const INT rowPitch;
    const INT slicePitch;
    const UINT width, height, depth;
    const UINT rowBytes;
    const UINT bytesPerTexel;

    // The first byte of row y, slice z (region-relative for byte-addressable members).
    BYTE* RowAddress(UINT y, UINT z) const
    {
        return pixels + static_cast<ptrdiff_t>(rowPitch) * y + static_cast<ptrdiff_t>(slicePitch) * z;
    }
    // The box filter's source: an odd width or height above 1 loses its last column or row, and
    // with `volume` an odd depth above 1 its last slice.
    CodecGeometry EvenPart(bool volume) const;
};

// Every codec is its geometry: callers read `codec.width`, and the const fields keep them from
// writing it.
class PixelCodec : public CodecGeometry {
public:
    virtual ~PixelCodec();
    PixelCodec(const PixelCodec&) = delete;
    PixelCodec& operator=(const PixelCodec&) = delete;

    // Reads `width` texels of row y, slice z into `out` and keys out texels equal to `keyColor`.
    // Rows and slices outside the region give E_INVALIDARG and touch nothing; members with their
    // own buffers report E_OUTOFMEMORY when those cannot be allocated.
    virtual HRESULT DecodeRow(UINT y, UINT z, ZolkColor* out) = 0;
    // Writes `width` texels of row y, slice z from `in` (in the range of `convertFrom` when set).
    virtual HRESULT EncodeRow(UINT y, UINT z, const ZolkColor* in) = 0;
    // Replaces `keyColor` by what the texel of this format nearest to it decodes to.
    virtual void QuantizeColorKey();

    // Called on a destination codec with its source: arranges for EncodeRow to convert the
    // source's range into this codec's.
    [[nodiscard]] HRESULT PrepareConversionFrom(const PixelCodec& source);

    const CodecGeometry& Geometry() const { return *this; }

    D3DFORMAT format;
    ChannelRange range;
    bool byteAddressable;  // whole bytes per texel; false for block and YUV members
    DWORD colorKey;  // A8R8G8B8; 0 means none
    bool palettised;
    ZolkColor keyColor;
    const float* ditherTable;
    ZolkColor palette[256];
    ChannelRange convertFrom = kNoRangeConversion;
    std::unique_ptr<ZolkColor[]> conversionRow;

protected:
    PixelCodec(const BlitEndpoint& endpoint, UINT bitsPerTexel, ChannelRange range);

    // For QuantizeColorKey: `count` texels between packed bytes and colours, without the colour
    // key, range conversion or geometry of a row. Byte-addressable members implement both.
    virtual void DecodeTexels(const BYTE* src, ZolkColor* out, UINT count);
    virtual void EncodeTexels(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets);

    bool RowInRegion(UINT y, UINT z) const { return y < height && z < depth; }
    // The four offsets of row y, slice z: texel x takes DitherRow(y, z)[x & 3].
    const float* DitherRow(UINT y, UINT z) const { return ditherTable + (y & 3) * 8 + (z & 3); }
    // `in` itself, or `count` texels of it converted into `conversionRow` when a conversion is set.
    const ZolkColor* ConvertForEncoding(const ZolkColor* in, UINT count);
    // Replaces every texel exactly equal to `keyColor` by transparent black (when a key is set).
    void ApplyColorKey(ZolkColor* row, UINT count) const;
};

using PixelCodecPtr = std::unique_ptr<PixelCodec>;

// The codec for the endpoint's format with its colour key quantised, or null when the format has
// no codec or memory runs out.
PixelCodecPtr CreatePixelCodec(const BlitEndpoint& endpoint);

// Why CreatePixelCodec gave null for `endpoint`: E_FAIL when the format has no codec or the region
// is inverted, otherwise E_OUTOFMEMORY.
HRESULT PixelCodecCreationFailure(const BlitEndpoint& endpoint);

// Converts `count` texels from one range to another (in may equal out).
void ConvertChannelRange(ChannelRange to, ChannelRange from, const ZolkColor* in, ZolkColor* out, UINT count);

}  // namespace zolk
