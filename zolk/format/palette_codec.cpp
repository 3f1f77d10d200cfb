/*
 * Finds palette indices for colours, and turns indices back into colours for the palettised
 * formats. PaletteSearch copies the palette into four 16-byte-aligned channel arrays so that
 * Nearest can compare four entries per SSE operation. NearestReference does the same search one
 * entry at a time, with the same summation order and tie rule. PaletteCodec builds its search from
 * the base class's palette when it is constructed. Its row calls follow the same pattern as
 * PackedCodec's, while its texel functions handle the D3DFMT_P8 and D3DFMT_A8P8 layouts and reuse
 * the search result across runs of identical colours.
 */
#include "zolk/format/palette_codec.h"

#include <emmintrin.h>

#include <cstring>
#include <limits>

#include "zolk/format/texel_math.h"

namespace zolk {
namespace {

inline float Square(float d) { return d * d; }

inline bool SameColor(const ZolkColor& a, const ZolkColor& b)
{
    // Exact float equality, so only bit-identical inputs reuse a previous search result (apart
    // from NaN, which never compares equal).
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

PaletteSearch::PaletteSearch(const ZolkColor (&palette)[256])
{
    for (int n = 0; n < 256; ++n) {
        red[n] = palette[n].r;
        green[n] = palette[n].g;
        blue[n] = palette[n].b;
        alpha[n] = palette[n].a;
    }
}

BYTE PaletteSearch::NearestReference(const ZolkColor& c, bool withAlpha) const
{
    // Starting at infinity, the first finite distance is always taken. If every distance is NaN,
    // no comparison succeeds and the result is index 0.
    float best = std::numeric_limits<float>::infinity();
    int bestIndex = 0;
    for (int n = 0; n < 256; ++n) {
        float distance = Square(c.r - red[n]) + Square(c.g - green[n]);
        distance = distance + Square(c.b - blue[n]);
        if (withAlpha)
            distance = distance + Square(c.a - alpha[n]);
        // The strict comparison keeps the earliest entry among equal distances. For example, if
        // entries 3 and 9 both lie at distance 0.02, the answer is 3.
        if (distance < best) {
            best = distance;
            bestIndex = n;
        }
    }
    return BYTE(bestIndex);
}

BYTE PaletteSearch::Nearest(const ZolkColor& c, bool withAlpha) const
{
    const __m128 r = _mm_set1_ps(c.r), g = _mm_set1_ps(c.g), b = _mm_set1_ps(c.b), a = _mm_set1_ps(c.a);
    // Lane l looks at entries l, l + 4, l + 8, ...; a strict comparison keeps each lane's first
    // minimum, so the lowest index among the lanes' minima is the sequential answer.
    __m128 best = _mm_set1_ps(std::numeric_limits<float>::infinity());
    // The lanes start on entries 0 to 3 and step by four. If every distance is NaN, the lanes end
    // with infinity and indices 0 to 3, and the final reduction picks 0, as NearestReference does.
    __m128i bestIndex = _mm_setr_epi32(0, 1, 2, 3);
    __m128i index = bestIndex;
    const __m128i four = _mm_set1_epi32(4);
    for (int n = 0; n < 256; n += 4, index = _mm_add_epi32(index, four)) {
        // _mm_load_ps needs 16-byte alignment. The alignas(16) arrays together with n being a
        // multiple of 4 provide it.
        const __m128 dr = _mm_sub_ps(r, _mm_load_ps(red + n));
        const __m128 dg = _mm_sub_ps(g, _mm_load_ps(green + n));
        const __m128 db = _mm_sub_ps(b, _mm_load_ps(blue + n));
        __m128 distance = _mm_add_ps(_mm_mul_ps(dr, dr), _mm_mul_ps(dg, dg));
        distance = _mm_add_ps(distance, _mm_mul_ps(db, db));
        if (withAlpha) {
            const __m128 da = _mm_sub_ps(a, _mm_load_ps(alpha + n));
            distance = _mm_add_ps(distance, _mm_mul_ps(da, da));
        }
        const __m128 closer = _mm_cmplt_ps(distance, best);
        // SSE2 has no blend instruction, so the and/andnot/or mask picks the new distance in lanes
        // where `closer` is all ones.
        best = _mm_or_ps(_mm_and_ps(closer, distance), _mm_andnot_ps(closer, best));
        const __m128i take = _mm_castps_si128(closer);
        // The same comparison mask, reinterpreted as integers, picks the lane's current entry
        // index.
        bestIndex = _mm_or_si128(_mm_and_si128(take, index), _mm_andnot_si128(take, bestIndex));
    }
    alignas(16) float distances[4];
    alignas(16) std::int32_t indices[4];
    _mm_store_ps(distances, best);
    _mm_store_si128(reinterpret_cast<__m128i*>(indices), bestIndex);
    int winner = 0;
    // Reduces the four lane minima to one answer. Equal distances go to the smaller index, so the
    // result matches the sequential search.
    for (int l = 1; l < 4; ++l)
        if (distances[l] < distances[winner] || (distances[l] == distances[winner] && indices[l] < indices[winner]))
            winner = l;
    return BYTE(indices[winner]);
}

// A8P8 stores two bytes per texel and P8 one. `palette` is a base member that is filled before
// m_search copies it, so the search sees the endpoint's palette as it was at construction.
PaletteCodec::PaletteCodec(const BlitEndpoint& endpoint)
    : PixelCodec(endpoint, endpoint.format == D3DFMT_A8P8 ? 16 : 8, RangeUnsigned), m_search(palette)
{
}

HRESULT PaletteCodec::DecodeRow(UINT y, UINT z, ZolkColor* out)
{
    if (!RowInRegion(y, z))
        return E_INVALIDARG;
    DecodeTexels(RowAddress(y, z), out, width);
    ApplyColorKey(out, width);
    return S_OK;
}

HRESULT PaletteCodec::EncodeRow(UINT y, UINT z, const ZolkColor* in)
{
    if (!RowInRegion(y, z))
        return E_INVALIDARG;
    EncodeTexels(ConvertForEncoding(in, width), RowAddress(y, z), width, DitherRow(y, z));
    return S_OK;
}

void PaletteCodec::DecodeTexels(const BYTE* src, ZolkColor* out, UINT count)
{
    // An index byte can never exceed 255, so it always addresses one of the 256 palette entries.
    if (format == D3DFMT_P8) {
        for (UINT x = 0; x < count; ++x)
            out[x] = palette[src[x]];
    } else {
        for (UINT x = 0; x < count; ++x) {
            const ZolkColor& entry = palette[src[2 * x]];
            // The colour comes from the palette entry and the alpha from the second byte, widened
            // by kRecip255.
            out[x] = {entry.r, entry.g, entry.b, float(src[2 * x + 1]) * kRecip255};
        }
    }
}

void PaletteCodec::EncodeTexels(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    // Neighbouring texels often share a colour; the search is deterministic, so its last answer
    // can be reused.
    ZolkColor last{};
    BYTE lastIndex = 0;
    bool haveLast = false;
    // P8 has nowhere else to store alpha, so its search weighs alpha together with the colour
    // channels.
    if (format == D3DFMT_P8) {
        for (UINT x = 0; x < count; ++x) {
            if (!haveLast || !SameColor(in[x], last)) {
                last = in[x];
                lastIndex = m_search.Nearest(last, true);
                haveLast = true;
            }
            dst[x] = lastIndex;
        }
    } else {
        for (UINT x = 0; x < count; ++x) {
            if (!haveLast || !SameColor(in[x], last)) {
                last = in[x];
                // A8P8 stores alpha on its own, so the search compares only r, g and b.
                lastIndex = m_search.Nearest(last, false);
                haveLast = true;
            }
            dst[2 * x] = lastIndex;
            // Alpha is dithered and clamped to 0 to 255 independently of the index. Example: with
            // a = 0.5 and offset 0.5, 127.5 + 0.5 gives 128.
            dst[2 * x + 1] = BYTE(UnsignedCode(in[x].a, 255.0f, offsets[x & 3], 255));
        }
    }
}

}  // namespace zolk
