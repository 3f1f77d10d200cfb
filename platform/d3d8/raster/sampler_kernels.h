// What the sampler's span routines share: addressing, the filters in 1/256 steps rounded after
// each axis (per channel, per pixel in SSE2, and four pixels at once), and the texel coordinates
// of four pixels computed as the one-pixel routines compute them.
#pragma once

#include <emmintrin.h>

#include "platform/d3d8/raster/sampler.h"

namespace zolk::platform::raster::sampling {

constexpr int kBorder = -1;

// A texel index for any integer coordinate, or kBorder.
inline int Address(int i, int size, DWORD mode)
{
    switch (mode) {
    case D3DTADDRESS_WRAP: {
        const int r = i % size;
        return r < 0 ? r + size : r;
    }
    case D3DTADDRESS_MIRROR: {
        int r = i % (2 * size);
        if (r < 0)
            r += 2 * size;
        return r < size ? r : 2 * size - 1 - r;
    }
    case D3DTADDRESS_BORDER:
        return (i < 0 || i >= size) ? kBorder : i;
    case D3DTADDRESS_MIRRORONCE:
        i = i < 0 ? -1 - i : i;
        return i >= size ? size - 1 : i;
    default:  // clamp
        return i < 0 ? 0 : (i >= size ? size - 1 : i);
    }
}

inline float Limit(float t) { return LimitCoordinate(t); }

// Two passes in 1/256 steps, each rounded: across (u) then down (v). Every intermediate fits
// 16 bits, which lets the SIMD version work on words.
inline DWORD Lerp256(DWORD a, DWORD b, DWORD w) { return (a * (256 - w) + b * w + 128) >> 8; }

inline DWORD Bilinear(DWORD t00, DWORD t10, DWORD t01, DWORD t11, DWORD fu, DWORD fv)
{
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const DWORD top = Lerp256((t00 >> shift) & 0xFF, (t10 >> shift) & 0xFF, fu);
        const DWORD bottom = Lerp256((t01 >> shift) & 0xFF, (t11 >> shift) & 0xFF, fu);
        out |= Lerp256(top, bottom, fv) << shift;
    }
    return out;
}

// The same arithmetic on the four channels of one pixel at once, left in words 0-3.
inline __m128i BilinearWords(DWORD t00, DWORD t10, DWORD t01, DWORD t11, DWORD fu, DWORD fv)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    // Words 0-3: the top row's texels, 4-7: the bottom row's; left texels in one register, right in the other.
    const __m128i left =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t00)), _mm_cvtsi32_si128(int(t01))), zero);
    const __m128i right =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t10)), _mm_cvtsi32_si128(int(t11))), zero);
    const __m128i wu = _mm_set1_epi16(short(fu)), wu0 = _mm_set1_epi16(short(256 - fu));
    __m128i across = _mm_add_epi16(_mm_mullo_epi16(left, wu0), _mm_mullo_epi16(right, wu));
    across = _mm_srli_epi16(_mm_add_epi16(across, round), 8);
    const __m128i bottom = _mm_unpackhi_epi64(across, across);
    __m128i down = _mm_add_epi16(_mm_mullo_epi16(across, _mm_set1_epi16(short(256 - fv))),
                                 _mm_mullo_epi16(bottom, _mm_set1_epi16(short(fv))));
    return _mm_srli_epi16(_mm_add_epi16(down, round), 8);
}

inline DWORD BilinearSse2(DWORD t00, DWORD t10, DWORD t01, DWORD t11, DWORD fu, DWORD fv)
{
    const __m128i down = BilinearWords(t00, t10, t01, t11, fu, fv);
    return DWORD(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
}

// Texel indices for a run of coordinates, the addressing mode decided outside the loop.
void AddressColumn(const int* in, int count, int size, DWORD mode, int* out);

constexpr int kChunk = 64;

// Each pixel's weight (0..256) spread over the four words of its channels, for pixels 0-1 and 2-3.
inline void SpreadWeights(__m128i weights, __m128i& low, __m128i& high)
{
    const __m128i words = _mm_packs_epi32(weights, _mm_setzero_si128());
    const __m128i pairs = _mm_unpacklo_epi16(words, words);  // w0 w0 w1 w1 w2 w2 w3 w3
    low = _mm_unpacklo_epi32(pairs, pairs);
    high = _mm_unpackhi_epi32(pairs, pairs);
}

// (a * (256 - w) + b * w + 128) >> 8 on words; no sum passes 255 * 256 + 128.
inline __m128i Lerp256Words(__m128i a, __m128i b, __m128i w)
{
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), w)), _mm_mullo_epi16(b, w));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

inline __m128i Bilinear4(__m128i t00, __m128i t10, __m128i t01, __m128i t11, __m128i wu, __m128i wv)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i uLow, uHigh, vLow, vHigh;
    SpreadWeights(wu, uLow, uHigh);
    SpreadWeights(wv, vLow, vHigh);
    const auto lo = [zero](__m128i t) { return _mm_unpacklo_epi8(t, zero); };
    const auto hi = [zero](__m128i t) { return _mm_unpackhi_epi8(t, zero); };
    const __m128i low = Lerp256Words(Lerp256Words(lo(t00), lo(t10), uLow), Lerp256Words(lo(t01), lo(t11), uLow), vLow);
    const __m128i high =
        Lerp256Words(Lerp256Words(hi(t00), hi(t10), uHigh), Lerp256Words(hi(t01), hi(t11), uHigh), vHigh);
    return _mm_packus_epi16(low, high);
}

// Limit, FloorToInt and the weight of the scalar path on four coordinates: the same operations
// in the same order, so the same values.
inline void TexelCoordinates4(const float* t, float size, __m128i& index, __m128i& weight)
{
    const __m128 limit = _mm_set1_ps(kCoordinateLimit);
    __m128 f = _mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(t), _mm_set1_ps(size)), _mm_set1_ps(0.5f));
    f = _mm_max_ps(_mm_min_ps(f, limit), _mm_sub_ps(_mm_setzero_ps(), limit));  // NaN becomes the limit
    const __m128i truncated = _mm_cvttps_epi32(f);
    index = _mm_add_epi32(truncated, _mm_castps_si128(_mm_cmplt_ps(f, _mm_cvtepi32_ps(truncated))));
    weight = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(f, _mm_cvtepi32_ps(index)), _mm_set1_ps(256.0f)));
}

constexpr DWORD kOpaque = 0xFF000000u;

inline int ClampIndex(int i, int size) { return i < 0 ? 0 : (i >= size ? size - 1 : i); }

}  // namespace zolk::platform::raster::sampling
