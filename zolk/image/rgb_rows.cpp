#include "zolk/image/rgb_rows.h"

#include <immintrin.h>

#include "zolk/core/cpu.h"

namespace zolk {

namespace {

void ExpandPlain(const BYTE* rgb, BYTE* texels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, rgb += 3, texels += 4) {
        texels[0] = rgb[2];
        texels[1] = rgb[1];
        texels[2] = rgb[0];
        texels[3] = 0xFF;
    }
}

#define ZOLK_SSSE3 __attribute__((target("ssse3")))

// Four triples at a time: one shuffle reverses each and leaves the fourth bytes to the mask. Each
// load takes 16 bytes for the 12 it uses, so the last texels, whose load would pass the end of the
// row, are left to the plain loop.
ZOLK_SSSE3 void ExpandSsse3(const BYTE* rgb, BYTE* texels, std::size_t count)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    std::size_t i = 0;
    for (; (i + 8) * 3 + 4 <= count * 3; i += 8, rgb += 24, texels += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(texels), _mm_or_si128(_mm_shuffle_epi8(low, order), opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(texels + 16), _mm_or_si128(_mm_shuffle_epi8(high, order), opaque));
    }
    ExpandPlain(rgb, texels, count - i);
}

#undef ZOLK_SSSE3

}  // namespace

void ExpandRgbRow(const BYTE* rgb, BYTE* texels, std::size_t count)
{
    if (UsableRowSimdTier() >= RowSimdTier::Ssse3)
        ExpandSsse3(rgb, texels, count);
    else
        ExpandPlain(rgb, texels, count);
}

}  // namespace zolk
