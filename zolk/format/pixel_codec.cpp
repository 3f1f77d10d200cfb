// The common base of every pixel codec: construction from an endpoint, the rounding tables, range
// conversion and the colour key.
#include "zolk/format/pixel_codec.h"

#include "zolk/core/memory.h"
#include "zolk/format/format_info.h"
#include "zolk/format/texel_math.h"

namespace zolk {

// Each four-entry row is written twice, so `(z & 3) + (x & 3)`, which can be as large as 6, stays
// inside its 8-entry row. Example: y = 1, z = 2, x = 3 reads entry 8 + 2 + 3 = 13, which is 23/32.
#define ZOLK_DITHER_ROW(a, b, c, d)                                                                                    \
    a / 32.0f, b / 32.0f, c / 32.0f, d / 32.0f, a / 32.0f, b / 32.0f, c / 32.0f, d / 32.0f
const float kDitherOnTable[32] = {
    ZOLK_DITHER_ROW(31, 15, 27, 11),
    ZOLK_DITHER_ROW(7, 23, 3, 19),
    ZOLK_DITHER_ROW(25, 9, 29, 13),
    ZOLK_DITHER_ROW(1, 17, 5, 21),
};
#undef ZOLK_DITHER_ROW

// Every offset is 0.5, so the same indexing gives plain rounding with no pattern.
const float kDitherOffTable[32] = {
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
};

namespace {

enum class RangeStep { Keep, SignedToUnsigned, UnsignedToSigned };

// Separate steps for colour and alpha, because RangeSignedRgb keeps alpha unsigned.
struct RangeConversion {
    RangeStep rgb, alpha;
};

// kRangeConversions[to - 1][from - 1].
constexpr RangeConversion kRangeConversions[3][3] = {
    // to RangeUnsigned
    {{RangeStep::Keep, RangeStep::Keep},
     {RangeStep::SignedToUnsigned, RangeStep::Keep},
     {RangeStep::SignedToUnsigned, RangeStep::SignedToUnsigned}},
    // to RangeSignedRgb
    {{RangeStep::UnsignedToSigned, RangeStep::Keep},
     {RangeStep::Keep, RangeStep::Keep},
     {RangeStep::Keep, RangeStep::SignedToUnsigned}},
    // to RangeSignedRgba
    {{RangeStep::UnsignedToSigned, RangeStep::UnsignedToSigned},
     {RangeStep::Keep, RangeStep::UnsignedToSigned},
     {RangeStep::Keep, RangeStep::Keep}},
};

// Example: 0.25 unsigned becomes 0.25 * 2 - 1 = -0.5, and -0.5 signed becomes (-0.5 + 1) * 0.5 =
// 0.25.
float Apply(RangeStep step, float v)
{
    switch (step) {
    case RangeStep::SignedToUnsigned:
        return (v + 1.0f) * 0.5f;
    case RangeStep::UnsignedToSigned:
        return v * 2.0f - 1.0f;
    case RangeStep::Keep:
        break;
    }
    return v;
}

// Guards the [to - 1][from - 1] index. kNoRangeConversion (0) and any other value outside 1 to 3
// are rejected here.
bool IsRange(ChannelRange r) { return r >= RangeUnsigned && r <= RangeSignedRgba; }

CodecGeometry MakeGeometry(const BlitEndpoint& endpoint, UINT bitsPerTexel)
{
    const TexelBox& r = endpoint.region;
    const UINT width = r.right - r.left, height = r.bottom - r.top, depth = r.back - r.front;
    const UINT bytesPerTexel = bitsPerTexel / 8;
    BYTE* pixels = static_cast<BYTE*>(endpoint.pixels);
    // Non-byte-addressable members keep the endpoint's pointer and region unchanged, and have 0 as
    // rowBytes and bytesPerTexel.
    if (bitsPerTexel == 0)
        return {pixels, r, endpoint.rowPitch, endpoint.slicePitch, width, height, depth, 0, 0};
    // Moves `pixels` to the region's origin. Example: 32 bits per texel with left 2, top 3 and
    // rowPitch 256 gives an offset of 4 * 2 + 256 * 3 = 776 bytes.
    pixels += static_cast<ptrdiff_t>(bytesPerTexel) * r.left + static_cast<ptrdiff_t>(endpoint.rowPitch) * r.top +
        static_cast<ptrdiff_t>(endpoint.slicePitch) * r.front;
    return {pixels, {0, 0, width, height, 0, depth}, endpoint.rowPitch, endpoint.slicePitch, width, height,
            depth,  bytesPerTexel * width,           bytesPerTexel};
}

}  // namespace

void ConvertChannelRange(ChannelRange to, ChannelRange from, const ZolkColor* in, ZolkColor* out, UINT count)
{
    // With an invalid range, `out` is left untouched rather than copied from `in`.
    if (!IsRange(to) || !IsRange(from))
        return;
    const RangeConversion conversion = kRangeConversions[to - 1][from - 1];
    for (UINT x = 0; x < count; ++x) {
        out[x].r = Apply(conversion.rgb, in[x].r);
        out[x].g = Apply(conversion.rgb, in[x].g);
        out[x].b = Apply(conversion.rgb, in[x].b);
        out[x].a = Apply(conversion.alpha, in[x].a);
    }
}

CodecGeometry CodecGeometry::EvenPart(bool volume) const
{
    // A width of 1 stays 1. Example: width 5 becomes 4, and rowBytes loses one texel's bytes.
    const bool oddWidth = width > 1 && width % 2 != 0;
    // `pixels` and the pitches are unchanged, so the trimmed copy still addresses the same rows
    // from the same origin.
    return {pixels,
            region,
            rowPitch,
            slicePitch,
            oddWidth ? width - 1 : width,
            height > 1 ? height & ~1u : height,
            volume && depth > 1 ? depth & ~1u : depth,
            oddWidth ? rowBytes - bytesPerTexel : rowBytes,
            bytesPerTexel};
}

// Members are initialised in declaration order, with the geometry base first. `palettised` comes
// from the format table, not from whether a palette was supplied.
PixelCodec::PixelCodec(const BlitEndpoint& endpoint, UINT bitsPerTexel, ChannelRange memberRange)
    : CodecGeometry(MakeGeometry(endpoint, bitsPerTexel)), format(endpoint.format), range(memberRange),
      byteAddressable(bitsPerTexel != 0), colorKey(endpoint.colorKey),
      palettised(LookupFormatInfo(endpoint.format).family == CodecFamily::Palette), keyColor{0.0f, 0.0f, 0.0f, 0.0f},
      ditherTable(endpoint.dither != 0 ? kDitherOnTable : kDitherOffTable)
{
    if (colorKey != 0)
        keyColor = UnpackColor8888(colorKey);

    // A palette entry's peFlags byte becomes the entry's alpha. Without a palette, every entry is
    // opaque white.
    if (endpoint.palette) {
        for (int n = 0; n < 256; ++n) {
            const PALETTEENTRY& e = endpoint.palette[n];
            palette[n] = {e.peRed * kRecip255, e.peGreen * kRecip255, e.peBlue * kRecip255, e.peFlags * kRecip255};
        }
    } else {
        for (ZolkColor& entry : palette)
            entry = {1.0f, 1.0f, 1.0f, 1.0f};
    }
}

PixelCodec::~PixelCodec() = default;

HRESULT PixelCodec::PrepareConversionFrom(const PixelCodec& source)
{
    // Equal ranges need no buffer, and convertFrom stays kNoRangeConversion.
    if (source.range == range)
        return S_OK;
    // The buffer holds `width` texels, so ConvertForEncoding must never be given a larger count.
    // The row calls pass exactly `width`.
    conversionRow = NewArray<ZolkColor>(width);
    if (!conversionRow)
        return E_OUTOFMEMORY;
    // convertFrom is set only after the allocation succeeds, so a failed call leaves encoding
    // unconverted.
    convertFrom = source.range;
    return S_OK;
}

const ZolkColor* PixelCodec::ConvertForEncoding(const ZolkColor* in, UINT count)
{
    // Without a conversion the input is passed straight through, with no copy.
    if (convertFrom == kNoRangeConversion || !conversionRow)
        return in;
    ConvertChannelRange(range, convertFrom, in, conversionRow.get(), count);
    return conversionRow.get();
}

void PixelCodec::ApplyColorKey(ZolkColor* row, UINT count) const
{
    if (colorKey == 0)
        return;
    const ZolkColor key = keyColor;
    for (UINT x = 0; x < count; ++x) {
        ZolkColor& t = row[x];
        // Exact float comparison. This is why QuantizeColorKey replaces the key with a value the
        // format's own decoder can produce.
        if (t.r == key.r && t.g == key.g && t.b == key.b && t.a == key.a)
            t = {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void PixelCodec::DecodeTexels(const BYTE*, ZolkColor*, UINT) { }

void PixelCodec::EncodeTexels(const ZolkColor*, BYTE*, UINT, const float*) { }

void PixelCodec::QuantizeColorKey()
{
    // The key is given as an unsigned colour; it is stored once with plain rounding and read back.
    ZolkColor key = keyColor;
    // The key is always given as unsigned. Converting it first lets a signed member encode it the
    // same way it encodes its rows.
    if (range != RangeUnsigned)
        ConvertChannelRange(range, RangeUnsigned, &key, &key, 1);
    // Sixteen zeroed bytes hold one texel of any member in the table. The widest, A16R16G16B16,
    // takes 8 bytes.
    alignas(8) BYTE probe[16] = {};
    // Plain 0.5 rounding, so the key is independent of the endpoint's dither setting. For a member
    // that keeps the empty base texel functions, the probe does nothing and keyColor keeps only
    // the range-converted key.
    EncodeTexels(&key, probe, 1, kDitherOffTable);
    DecodeTexels(probe, &key, 1);
    keyColor = key;
}

}  // namespace zolk
