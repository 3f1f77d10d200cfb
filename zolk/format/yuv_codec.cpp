/*
 * Converts texel pairs of the packed 4:2:2 formats to and from float RGBA with the BT.601
 * studio-range coefficients, and builds a row codec on top of that conversion. Rows always go
 * through m_rowCache, which covers whole pairs from spanLeft to spanRight. Fetch makes a row
 * current and first writes back any row that is dirty. DecodeRow copies the region's texels out of
 * the cache, and EncodeRow copies them in and marks the cache dirty. WriteBack re-encodes the
 * whole span into the surface later, when another row is fetched or when the codec is destroyed.
 */
#include "zolk/format/yuv_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "zolk/core/memory.h"
#include "zolk/format/texel_math.h"

namespace zolk {
namespace {

// ITU-R BT.601 for 8-bit studio range, divided by 255 to give colours in 0 ... 1.
constexpr float kLumaToRgb = std::bit_cast<float>(0x3B95A025u);  // 1.164383 / 255
constexpr float kVToRed = std::bit_cast<float>(0x3BCD17B6u);  // 1.596027 / 255
constexpr float kUToGreen = std::bit_cast<float>(0x3AC95E58u);  // 0.391762 / 255
constexpr float kVToGreen = std::bit_cast<float>(0x3B50EF9Cu);  // 0.812968 / 255
constexpr float kUToBlue = std::bit_cast<float>(0x3C019BECu);  // 2.017232 / 255

// And the forward coefficients for r, g, b in 0 ... 1.
constexpr float kRedToY = 65.481f, kGreenToY = 128.553f, kBlueToY = 24.966f;
// All coefficients are positive; EncodeYuvPair applies the signs. With r = g = b = 1, U sums to
// 112 - 74.203 - 37.797 = 0 and V to 112 - 93.786 - 18.214 = 0, so grey keeps both chroma codes at
// 128.
constexpr float kRedToU = 37.797f, kGreenToU = 74.203f, kBlueToU = 112.0f;
constexpr float kRedToV = 112.0f, kGreenToV = 93.786f, kBlueToV = 18.214f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Sums that fall below 0 or above 255 after the offsets are added are pinned to the byte range
// instead of wrapping.
BYTE ClampCode(std::int32_t v) { return BYTE(std::clamp(v, 0, 255)); }

// Adds 0.5, rounds to single precision and truncates toward zero.
std::int32_t QuantiseSum(float sum) { return Quantize(sum, 1.0f, 0.5f); }

}  // namespace

void DecodeYuvPair(const YuvPair& pair, ZolkColor* two)
{
    // Luma 16 and chroma 128 become zero, so Y = 16 with U = V = 128 decodes to black. Y = 235
    // gives 219 x 1.164383 / 255, which is about 1.0, so it decodes to white.
    const float y0 = float(int(pair.y0) - 16) * kLumaToRgb;
    const float y1 = float(int(pair.y1) - 16) * kLumaToRgb;
    const float u = float(int(pair.u) - 128);
    const float v = float(int(pair.v) - 128);
    const float vr = v * kVToRed;
    const float ug = u * kUToGreen;
    const float vg = v * kVToGreen;
    const float ub = u * kUToBlue;
    const float luma[2] = {y0, y1};
    for (int i = 0; i < 2; ++i) {
        const float y = luma[i];
        const float green = y - ug;
        // Red uses only V, blue only U, and green subtracts both. Each channel is clamped to 0 ...
        // 1, and alpha is always 1 because the format stores none.
        two[i] = {Clamp01(y + vr), Clamp01(green - vg), Clamp01(y + ub), 1.0f};
    }
}

YuvPair EncodeYuvPair(const ZolkColor* two)
{
    const ZolkColor& c0 = two[0];
    const ZolkColor& c1 = two[1];
    // For white, 65.481 + 128.553 + 24.966 = 219. QuantiseSum gives 219, and adding 16 stores 235.
    const float y0Sum = (c0.r * kRedToY + c0.g * kGreenToY) + c0.b * kBlueToY;
    // The second texel's terms are summed in another order; the rounding of that order is kept.
    const float y1Sum = (c1.r * kRedToY + c1.b * kBlueToY) + c1.g * kGreenToY;
    // Chroma comes from the first texel of the pair alone.
    const float uSum = (c0.b * kBlueToU - c0.g * kGreenToU) - c0.r * kRedToU;
    const float vSum = c0.r * kRedToV - (c0.g * kGreenToV + c0.b * kBlueToV);
    return {ClampCode(QuantiseSum(y0Sum) + 16), ClampCode(QuantiseSum(y1Sum) + 16), ClampCode(QuantiseSum(uSum) + 128),
            ClampCode(QuantiseSum(vSum) + 128)};
}

// The cache holds one ZolkColor per texel column of the pair span. A null return means either the
// codec or its cache could not be allocated.
std::unique_ptr<YuvCodec> YuvCodec::Create(const BlitEndpoint& endpoint)
{
    std::unique_ptr<YuvCodec> codec(NewObject<YuvCodec>(endpoint));
    if (!codec)
        return nullptr;
    codec->m_rowCache = NewArray<ZolkColor>(codec->spanRight - codec->spanLeft);
    if (!codec->m_rowCache)
        return nullptr;
    return codec;
}

// The region is widened to whole pairs. With left 3 and right 7, the span runs from 2 to 8, which
// is three pairs. m_lumaShift and m_chromaShift pick the byte of each 16-bit word that holds luma
// and the byte that holds chroma.
YuvCodec::YuvCodec(const BlitEndpoint& endpoint)
    : PixelCodec(endpoint, 0, RangeUnsigned), spanLeft(region.left & ~1u), spanRight((region.right + 1) & ~1u),
      m_lumaShift(endpoint.format == D3DFMT_UYVY ? 8 : 0), m_chromaShift(endpoint.format == D3DFMT_UYVY ? 0 : 8)
{
}

YuvCodec::~YuvCodec()
{
    // Without this step, the last encoded row would stay only in the cache.
    if (m_cacheDirty)
        WriteBack();
}

std::uint16_t* YuvCodec::PairAddress(UINT row, UINT slice, UINT column) const
{
    // Each texel takes two bytes, so an even column lands on the start of a pair.
    BYTE* p = pixels + static_cast<ptrdiff_t>(rowPitch) * row + static_cast<ptrdiff_t>(slicePitch) * slice +
        static_cast<ptrdiff_t>(column) * 2;
    return reinterpret_cast<std::uint16_t*>(p);
}

void YuvCodec::Fetch(UINT row, UINT slice, bool load)
{
    // Repeated calls for the current row reuse the cache and do not reload it.
    if (m_cacheHoldsRow && m_cachedRow == row && m_cachedSlice == slice)
        return;
    if (m_cacheDirty)
        WriteBack();
    m_cacheHoldsRow = true;
    m_cachedRow = row;
    m_cachedSlice = slice;
    // When load is false, the cache keeps its old contents. This is used only when every texel of
    // the span is about to be overwritten.
    if (!load)
        return;
    const BYTE* src = reinterpret_cast<const BYTE*>(PairAddress(row, slice, spanLeft));
    ZolkColor* cache = m_rowCache.get();
    for (UINT x = spanLeft; x < spanRight; x += 2, src += 4, cache += 2) {
        std::uint16_t words[2];
        std::memcpy(words, src, 4);
        // Both luma bytes sit at m_lumaShift. U is taken from word 0 and V from word 1, both at
        // m_chromaShift.
        const YuvPair pair = {BYTE(words[0] >> m_lumaShift), BYTE(words[1] >> m_lumaShift),
                              BYTE(words[0] >> m_chromaShift), BYTE(words[1] >> m_chromaShift)};
        DecodeYuvPair(pair, cache);
    }
}

void YuvCodec::WriteBack()
{
    BYTE* dst = reinterpret_cast<BYTE*>(PairAddress(m_cachedRow, m_cachedSlice, spanLeft));
    const ZolkColor* cache = m_rowCache.get();
    // Encodes every pair of the span, including edge texels outside the region that were loaded
    // earlier.
    for (UINT x = spanLeft; x < spanRight; x += 2, dst += 4, cache += 2) {
        const YuvPair pair = EncodeYuvPair(cache);
        const std::uint16_t words[2] = {
            std::uint16_t(pair.y0 << m_lumaShift | pair.u << m_chromaShift),
            std::uint16_t(pair.y1 << m_lumaShift | pair.v << m_chromaShift),
        };
        std::memcpy(dst, words, 4);
    }
    m_cacheDirty = false;
}

HRESULT YuvCodec::DecodeRow(UINT y, UINT z, ZolkColor* out)
{
    if (!RowInRegion(y, z))
        return E_INVALIDARG;
    Fetch(region.top + y, region.front + z, true);
    // The region starts either on the first texel of the span or on the one after it, so the
    // offset is 0 or 1.
    std::copy_n(m_rowCache.get() + (region.left - spanLeft), width, out);
    ApplyColorKey(out, width);
    return S_OK;
}

HRESULT YuvCodec::EncodeRow(UINT y, UINT z, const ZolkColor* in)
{
    if (!RowInRegion(y, z))
        return E_INVALIDARG;
    in = ConvertForEncoding(in, width);
    // Load the stored pairs when the region leaves a texel of an edge pair outside, so that it
    // keeps its colour.
    Fetch(region.top + y, region.front + z, spanRight - spanLeft != width);
    std::copy_n(in, width, m_rowCache.get() + (region.left - spanLeft));
    // Nothing reaches the surface until WriteBack runs.
    m_cacheDirty = true;
    return S_OK;
}

}  // namespace zolk
