// Runs of consecutive 16-bit packed texels decoded to 0xAARRGGBB eight at a time, each channel
// widened by the bit replication of texel::Widen, so that a run gives what FetchPacked gives texel
// by texel.
#pragma once

#include "platform/d3d8/raster/texel_fetch.h"

#include <emmintrin.h>

namespace zolk::platform::raster {

// One channel of eight texels in 16-bit lanes, widened to eight bits.
template <int Shift, int Bits>
inline __m128i WidenedChannel(__m128i texels)
{
    const __m128i v = _mm_and_si128(_mm_srli_epi16(texels, Shift), _mm_set1_epi16(short((1 << Bits) - 1)));
    if constexpr (Bits == 1)
        return _mm_mullo_epi16(v, _mm_set1_epi16(0xFF));
    else if constexpr (Bits == 2)
        return _mm_mullo_epi16(v, _mm_set1_epi16(0x55));
    else if constexpr (Bits == 3)
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(v, 5), _mm_slli_epi16(v, 2)), _mm_srli_epi16(v, 1));
    else if constexpr (Bits == 4)
        return _mm_mullo_epi16(v, _mm_set1_epi16(0x11));
    else if constexpr (Bits == 5)
        return _mm_or_si128(_mm_slli_epi16(v, 3), _mm_srli_epi16(v, 2));
    else if constexpr (Bits == 6)
        return _mm_or_si128(_mm_slli_epi16(v, 2), _mm_srli_epi16(v, 4));
    else
        return v;
}

// Decodes `count` texels starting at `texels`.
template <texel::PackedLayout L>
void DecodePackedRun(const BYTE* texels, int count, DWORD* out)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + 2 * i));
        __m128i a = _mm_set1_epi16(0xFF);  // no alpha bits: opaque
        if constexpr (L.aBits > 0)
            a = WidenedChannel<L.aShift, L.aBits>(p);
        const __m128i r = WidenedChannel<L.rShift, L.rBits>(p);
        const __m128i g = WidenedChannel<L.gShift, L.gBits>(p);
        const __m128i b = WidenedChannel<L.bShift, L.bBits>(p);
        const __m128i blueGreen = _mm_or_si128(b, _mm_slli_epi16(g, 8));
        const __m128i redAlpha = _mm_or_si128(r, _mm_slli_epi16(a, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(blueGreen, redAlpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi16(blueGreen, redAlpha));
    }
    for (; i < count; ++i)
        out[i] = texel::FetchPacked<WORD, L>(texels, 0, UINT(i), 0);
}

}  // namespace zolk::platform::raster
