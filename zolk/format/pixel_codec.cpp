// The common base of every pixel codec: construction from an endpoint, the rounding tables, range
// conversion and the colour key.
#include "zolk/format/pixel_codec.h"

#include "zolk/core/memory.h"
#include "zolk/format/format_info.h"
#include "zolk/format/texel_math.h"

namespace zolk {

#define ZOLK_DITHER_ROW(a, b, c, d)                                                                                    \
    a / 32.0f, b / 32.0f, c / 32.0f, d / 32.0f, a / 32.0f, b / 32.0f, c / 32.0f, d / 32.0f
const float kDitherOnTable[32] = {
    ZOLK_DITHER_ROW(31, 15, 27, 11),
    ZOLK_DITHER_ROW(7, 23, 3, 19),
    ZOLK_DITHER_ROW(25, 9, 29, 13),
    ZOLK_DITHER_ROW(1, 17, 5, 21),
};
#undef ZOLK_DITHER_ROW

const float kDitherOffTable[32] = {
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
};

namespace {

enum class RangeStep { Keep, SignedToUnsigned, UnsignedToSigned };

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

bool IsRange(ChannelRange r) { return r >= RangeUnsigned && r <= RangeSignedRgba; }

}  // namespace

void ConvertChannelRange(ChannelRange to, ChannelRange from, const ZolkColor* in, ZolkColor* out, UINT count)
{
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

PixelCodec::PixelCodec(const BlitEndpoint& endpoint, UINT bitsPerTexel, ChannelRange memberRange)
    : format(endpoint.format), range(memberRange), byteAddressable(bitsPerTexel != 0), colorKey(endpoint.colorKey),
      palettised(LookupFormatInfo(endpoint.format).family == CodecFamily::Palette),
      pixels(static_cast<BYTE*>(endpoint.pixels)), keyColor{0.0f, 0.0f, 0.0f, 0.0f},
      ditherTable(endpoint.dither != 0 ? kDitherOnTable : kDitherOffTable), region(endpoint.region),
      rowPitch(endpoint.rowPitch), slicePitch(endpoint.slicePitch), width(endpoint.region.right - endpoint.region.left),
      height(endpoint.region.bottom - endpoint.region.top), depth(endpoint.region.back - endpoint.region.front),
      bytesPerTexel(bitsPerTexel / 8)
{
    if (colorKey != 0)
        keyColor = UnpackColor8888(colorKey);

    if (endpoint.palette) {
        for (int n = 0; n < 256; ++n) {
            const PALETTEENTRY& e = endpoint.palette[n];
            palette[n] = {e.peRed * kRecip255, e.peGreen * kRecip255, e.peBlue * kRecip255, e.peFlags * kRecip255};
        }
    } else {
        for (ZolkColor& entry : palette)
            entry = {1.0f, 1.0f, 1.0f, 1.0f};
    }

    rowBytes = bytesPerTexel * width;
    if (byteAddressable) {
        pixels += static_cast<ptrdiff_t>(bytesPerTexel) * region.left + static_cast<ptrdiff_t>(rowPitch) * region.top +
            static_cast<ptrdiff_t>(slicePitch) * region.front;
        region = {0, 0, width, height, 0, depth};
    }
}

PixelCodec::~PixelCodec() = default;

HRESULT PixelCodec::PrepareConversionFrom(const PixelCodec& source)
{
    if (source.range == range)
        return S_OK;
    conversionRow = NewArray<ZolkColor>(width);
    if (!conversionRow)
        return E_OUTOFMEMORY;
    convertFrom = source.range;
    return S_OK;
}

const ZolkColor* PixelCodec::ConvertForEncoding(const ZolkColor* in, UINT count)
{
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
        if (t.r == key.r && t.g == key.g && t.b == key.b && t.a == key.a)
            t = {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void PixelCodec::QuantizeColorKey()
{
    BYTE* const savedPixels = pixels;
    const UINT savedWidth = width, savedHeight = height, savedDepth = depth;
    const UINT savedRowBytes = rowBytes;
    const float* const savedDither = ditherTable;
    const DWORD savedKey = colorKey;
    const ChannelRange savedConversion = convertFrom;

    alignas(8) BYTE probe[16] = {};
    pixels = probe;
    width = height = depth = 1;
    rowBytes = bytesPerTexel;
    ditherTable = kDitherOffTable;
    colorKey = 0;
    convertFrom = kNoRangeConversion;

    // The key is given as an unsigned colour.
    if (range != RangeUnsigned)
        ConvertChannelRange(range, RangeUnsigned, &keyColor, &keyColor, 1);
    (void)EncodeRow(0, 0, &keyColor);
    (void)DecodeRow(0, 0, &keyColor);

    pixels = savedPixels;
    width = savedWidth;
    height = savedHeight;
    depth = savedDepth;
    rowBytes = savedRowBytes;
    ditherTable = savedDither;
    colorKey = savedKey;
    convertFrom = savedConversion;
}

}  // namespace zolk
