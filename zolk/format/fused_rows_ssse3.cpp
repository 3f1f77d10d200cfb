// The fused rows four texels at a time: each group is widened to the codes it decodes to, packed
// as A8R8G8B8 in four 32-bit lanes, and narrowed to the destination with byte shuffles (or with
// the codec's single-precision luminance for L8).
#include <immintrin.h>

#include <cstring>

#include "zolk/format/fused_rows.h"
#include "zolk/format/texel_math.h"

#define ZOLK_SSSE3 __attribute__((target("ssse3")))

namespace zolk {
namespace {

using enum FusedFormat;

// Texels past a group that its load touches: four R8G8B8 texels are read as sixteen bytes.
template <FusedFormat S>
constexpr UINT kLoadSlack = S == R8G8B8 ? 2 : 0;

template <FusedFormat S>
ZOLK_SSSE3 inline __m128i LoadCodes4(const BYTE* p)
{
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    if constexpr (S == A8R8G8B8) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else if constexpr (S == X8R8G8B8) {
        return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), opaque);
    } else if constexpr (S == R8G8B8) {
        const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
        return _mm_or_si128(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), spread), opaque);
    } else {
        std::int32_t four;
        std::memcpy(&four, p, 4);
        const __m128i grey = _mm_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1);
        return _mm_or_si128(_mm_shuffle_epi8(_mm_cvtsi32_si128(four), grey), opaque);
    }
}

// The L8 codes of four colours, in the codec's order of operations.
ZOLK_SSSE3 inline __m128i LuminanceCodes4(__m128i codes, __m128 offset)
{
    const __m128i byte = _mm_set1_epi32(255);
    const __m128 recip = _mm_set1_ps(kRecip255);
    const __m128 b = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(codes, byte)), recip);
    const __m128 g = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(codes, 8), byte)), recip);
    const __m128 r = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(codes, 16), byte)), recip);
    const __m128 partial = _mm_add_ps(_mm_mul_ps(b, _mm_set1_ps(kLumaBlue)), _mm_mul_ps(g, _mm_set1_ps(kLumaGreen)));
    const __m128 luminance = _mm_add_ps(partial, _mm_mul_ps(r, _mm_set1_ps(kLumaRed)));
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(luminance, _mm_set1_ps(255.0f)), offset));
}

template <FusedFormat D>
ZOLK_SSSE3 inline void StoreCodes4(BYTE* p, __m128i codes, __m128 offset)
{
    if constexpr (D == A8R8G8B8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), codes);
    } else if constexpr (D == X8R8G8B8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_and_si128(codes, _mm_set1_epi32(0x00FFFFFF)));
    } else if constexpr (D == R8G8B8) {
        const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m128i packed = _mm_shuffle_epi8(codes, squeeze);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
        const std::int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
        std::memcpy(p + 8, &last, 4);
    } else {
        // Saturating packs clamp to 0 ... 255 as the codec does.
        const __m128i q = LuminanceCodes4(codes, offset);
        const std::int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), q));
        std::memcpy(p, &four, 4);
    }
}

template <FusedFormat S, FusedFormat D, bool kKeyed>
struct Ssse3Row {
    ZOLK_SSSE3 static void Convert(const BYTE* src, BYTE* dst, UINT count, const float* offsets, std::uint32_t key)
    {
        // Groups start at multiples of four, so texel x + i of a group takes offsets[i].
        const __m128 offset = _mm_loadu_ps(offsets);
        const __m128i keyCodes = _mm_set1_epi32(int(key));
        const UINT end = count > kLoadSlack<S> ? count - kLoadSlack<S> : 0;
        UINT x = 0;
        for (; x + 4 <= end; x += 4) {
            __m128i codes = LoadCodes4<S>(src + FusedTexelBytes(S) * x);
            if constexpr (kKeyed)
                codes = _mm_andnot_si128(_mm_cmpeq_epi32(codes, keyCodes), codes);
            StoreCodes4<D>(dst + FusedTexelBytes(D) * x, codes, offset);
        }
        kFusedRowsPlain[int(S)][int(D)][kKeyed](src + FusedTexelBytes(S) * x, dst + FusedTexelBytes(D) * x, count - x,
                                                offsets, key);
    }
};

}  // namespace

constinit const FusedRowTable kFusedRowsSsse3 = MakeFusedRowTable<Ssse3Row>();

}  // namespace zolk
