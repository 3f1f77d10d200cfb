// The fused rows eight texels at a time: the four-texel scheme of the SSSE3 rows in both halves of
// a 256-bit register, each half holding four consecutive texels.
#include <immintrin.h>

#include <cstring>

#include "zolk/format/fused_rows.h"
#include "zolk/format/texel_math.h"

#define ZOLK_AVX2 __attribute__((target("avx2")))

namespace zolk {
namespace {

using enum FusedFormat;

// Texels past a group that its load touches: eight R8G8B8 texels are read as two sixteen-byte
// halves twelve bytes apart.
template <FusedFormat S>
constexpr UINT kLoadSlack = S == R8G8B8 ? 2 : 0;

template <FusedFormat S>
ZOLK_AVX2 inline __m256i LoadCodes8(const BYTE* p)
{
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    if constexpr (S == A8R8G8B8) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    } else if constexpr (S == X8R8G8B8) {
        return _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), opaque);
    } else if constexpr (S == R8G8B8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
        const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                                0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
        return _mm256_or_si256(_mm256_shuffle_epi8(bytes, spread), opaque);
    } else {
        const __m256i eight = _mm256_broadcastsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        const __m256i grey = _mm256_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1,  //
                                              4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7, 7, 7, -1);
        return _mm256_or_si256(_mm256_shuffle_epi8(eight, grey), opaque);
    }
}

// The L8 codes of eight colours, in the codec's order of operations.
ZOLK_AVX2 inline __m256i LuminanceCodes8(__m256i codes, __m256 offset)
{
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256 recip = _mm256_set1_ps(kRecip255);
    const __m256 b = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(codes, byte)), recip);
    const __m256 g = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(codes, 8), byte)), recip);
    const __m256 r = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(codes, 16), byte)), recip);
    const __m256 partial =
        _mm256_add_ps(_mm256_mul_ps(b, _mm256_set1_ps(kLumaBlue)), _mm256_mul_ps(g, _mm256_set1_ps(kLumaGreen)));
    const __m256 luminance = _mm256_add_ps(partial, _mm256_mul_ps(r, _mm256_set1_ps(kLumaRed)));
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(luminance, _mm256_set1_ps(255.0f)), offset));
}

template <FusedFormat D>
ZOLK_AVX2 inline void StoreCodes8(BYTE* p, __m256i codes, __m256 offset)
{
    if constexpr (D == A8R8G8B8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), codes);
    } else if constexpr (D == X8R8G8B8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_and_si256(codes, _mm256_set1_epi32(0x00FFFFFF)));
    } else if constexpr (D == R8G8B8) {
        // Each half squeezed to twelve bytes, then the halves' words moved together.
        const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                                 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m256i packed =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(codes, squeeze), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(packed, 1));
    } else {
        // Saturating packs clamp to 0 ... 255 as the codec does; each half ends with its four codes.
        const __m256i q = LuminanceCodes8(codes, offset);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(q, q), q);
        const std::uint64_t eight = std::uint32_t(_mm256_cvtsi256_si32(bytes)) |
            std::uint64_t(std::uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)))) << 32;
        std::memcpy(p, &eight, 8);
    }
}

template <FusedFormat S, FusedFormat D, bool kKeyed>
struct Avx2Row {
    ZOLK_AVX2 static void Convert(const BYTE* src, BYTE* dst, UINT count, const float* offsets, std::uint32_t key)
    {
        // Groups start at multiples of eight, so texel x + i of a group takes offsets[i & 3].
        const __m128 four = _mm_loadu_ps(offsets);
        const __m256 offset = _mm256_set_m128(four, four);
        const __m256i keyCodes = _mm256_set1_epi32(int(key));
        const UINT end = count > kLoadSlack<S> ? count - kLoadSlack<S> : 0;
        UINT x = 0;
        for (; x + 8 <= end; x += 8) {
            __m256i codes = LoadCodes8<S>(src + FusedTexelBytes(S) * x);
            if constexpr (kKeyed)
                codes = _mm256_andnot_si256(_mm256_cmpeq_epi32(codes, keyCodes), codes);
            StoreCodes8<D>(dst + FusedTexelBytes(D) * x, codes, offset);
        }
        kFusedRowsPlain[int(S)][int(D)][kKeyed](src + FusedTexelBytes(S) * x, dst + FusedTexelBytes(D) * x, count - x,
                                                offsets, key);
    }
};

}  // namespace

constinit const FusedRowTable kFusedRowsAvx2 = MakeFusedRowTable<Avx2Row>();

}  // namespace zolk
