// The field arithmetic four texels at a time in SSE2 lanes, one texel per 32-bit lane: the same
// single-precision multiplies, sums and truncations as the plain texel code, so the same bits.
#pragma once

#include <emmintrin.h>

#include <cstring>

#include "zolk/format/field_rows.h"

namespace zolk::field_lanes {

struct Colors4 {
    __m128 r, g, b, a;
};

template <UINT kBytes>
inline __m128i Load4(const BYTE* p)
{
    const __m128i zero = _mm_setzero_si128();
    if constexpr (kBytes == 4)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (kBytes == 2)
        return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    std::int32_t four;
    std::memcpy(&four, p, 4);
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
}

// The lanes hold codes that fit the texel size.
template <UINT kBytes>
inline void Store4(BYTE* p, __m128i t)
{
    if constexpr (kBytes == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), t);
    } else if constexpr (kBytes == 2) {
        // Sign-extending the low halves lets the signed pack keep them whole.
        const __m128i halves = _mm_srai_epi32(_mm_slli_epi32(t, 16), 16);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(halves, halves));
    } else {
        const __m128i words = _mm_packs_epi32(t, t);
        const std::int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(p, &four, 4);
    }
}

template <FieldSpec F>
inline __m128 Widen4(__m128i t)
{
    if constexpr (!F.present()) {
        return _mm_set1_ps(F.absent);
    } else {
        const __m128i field = _mm_and_si128(_mm_srli_epi32(t, int(F.shift)), _mm_set1_epi32(int(F.mask())));
        return _mm_mul_ps(_mm_cvtepi32_ps(field), _mm_set1_ps(F.recip()));
    }
}

template <FieldLayout L>
inline Colors4 Decode4(__m128i t)
{
    return {Widen4<L.r>(t), Widen4<L.g>(t), Widen4<L.b>(t), Widen4<L.a>(t)};
}

// Out-of-range codes saturate as UnsignedCode's do: below 0 (and the 0x80000000 of values that
// do not convert) to 0, above the field to its largest code.
inline __m128i Saturate4(__m128i code, std::int32_t maxCode)
{
    const __m128i top = _mm_set1_epi32(maxCode);
    code = _mm_andnot_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), code), code);
    const __m128i over = _mm_cmpgt_epi32(code, top);
    return _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, code));
}

// Values decoded from texels stay in range and need no saturation; values from filters may not.
template <FieldSpec F, bool kSaturate>
inline __m128i Narrow4(__m128 value, __m128 offset)
{
    if constexpr (!F.present()) {
        return _mm_setzero_si128();
    } else {
        __m128i code = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(value, _mm_set1_ps(F.scale())), offset));
        if constexpr (kSaturate)
            code = Saturate4(code, std::int32_t(F.mask()));
        return _mm_slli_epi32(code, int(F.shift));
    }
}

inline __m128 Luminance4(const Colors4& c)
{
    const __m128 blue = _mm_mul_ps(c.b, _mm_set1_ps(kLumaBlue));
    const __m128 green = _mm_mul_ps(c.g, _mm_set1_ps(kLumaGreen));
    const __m128 red = _mm_mul_ps(c.r, _mm_set1_ps(kLumaRed));
    return _mm_add_ps(_mm_add_ps(blue, green), red);
}

template <FieldLayout L, bool kSaturate>
inline __m128i Encode4(const Colors4& c, __m128 offset)
{
    __m128i colour;
    if constexpr (L.grey)
        colour = Narrow4<L.r, true>(Luminance4(c), offset);
    else
        colour = _mm_or_si128(_mm_or_si128(Narrow4<L.r, kSaturate>(c.r, offset), Narrow4<L.g, kSaturate>(c.g, offset)),
                              Narrow4<L.b, kSaturate>(c.b, offset));
    return _mm_or_si128(colour, Narrow4<L.a, kSaturate>(c.a, offset));
}

}  // namespace zolk::field_lanes
