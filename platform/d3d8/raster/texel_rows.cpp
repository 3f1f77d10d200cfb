/*
 * Writes a run of texels onto a row of 32-bit target pixels, either replacing them or blending by
 * each texel's alpha. The plain, SSE2 and AVX2 variants all use the same rounding, per channel and
 * per pixel. Every variant ORs texelAlpha into the texels and targetAlpha into the target pixels
 * before shading, and reads the texels forwards or backwards by step. FindTexelRowFunction takes a
 * variant from a table by SimdLevel.
 */
#include "platform/d3d8/raster/texel_rows.h"

#include <immintrin.h>

#include "platform/win32/processor.h"

namespace zolk::platform::raster {
namespace {

// s * a + d * (255 - a), rounded as x / 255 is everywhere else: (t + (t >> 8)) >> 8 with
// t = x + 128, which equals (t * 257) >> 16 for every t below 65536 (x is at most 255 * 255).
inline DWORD BlendPixel(DWORD s, DWORD d)
{
    // All four channels, alpha included, are blended by the texel's alpha. With source 255, alpha
    // 128 and destination 0: t = 32768, and (32768 + 128) >> 8 = 128.
    const DWORD a = s >> 24;
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const DWORD t = ((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 128;
        out |= ((t + (t >> 8)) >> 8) << shift;
    }
    return out;
}

template <TexelRowOp Op>
inline DWORD ShadePixel(DWORD texel, DWORD target, DWORD texelAlpha, DWORD targetAlpha)
{
    // Replace ignores the target pixel entirely.
    if constexpr (Op == TexelRowOp::Replace)
        return texel | texelAlpha;
    else
        return BlendPixel(texel | texelAlpha, target | targetAlpha);
}

template <TexelRowOp Op>
void RowPlain(const DWORD* texels, int step, DWORD* target, int count, DWORD texelAlpha, DWORD targetAlpha)
{
    // The SIMD variants look only at step's sign and read adjacent texels, so they match this loop
    // when step is +1 or -1.
    for (int i = 0; i < count; ++i)
        target[i] = ShadePixel<Op>(texels[i * step], target[i], texelAlpha, targetAlpha);
}

// Four pixels: alpha spread over each pixel's words, both products in 16-bit lanes.
inline __m128i BlendHalf(__m128i s16, __m128i d16)
{
    const __m128i all255 = _mm_set1_epi16(255);
    // Copies word 3 (alpha) of each pixel over that pixel's four words.
    __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i t = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, _mm_sub_epi16(all255, a))), _mm_set1_epi16(128));
    // mulhi by 257 gives (t * 257) >> 16, the scalar rounding. t is at most 255 * 255 + 128 =
    // 65153, which fits an unsigned word.
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

inline __m128i Blend4(__m128i s, __m128i d)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                            BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
}

// The four texels of pixels i .. i + 3.
inline __m128i LoadTexels4(const DWORD* texels, int step, int i)
{
    if (step > 0)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
    // For backwards runs, pixels i..i+3 take texels[-i] down to texels[-i-3]. The load starts at
    // the lowest of these, and the shuffle reverses the four.
    const __m128i backwards = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels - i - 3));
    return _mm_shuffle_epi32(backwards, _MM_SHUFFLE(0, 1, 2, 3));
}

template <TexelRowOp Op>
inline __m128i Shade4(const DWORD* texels, int step, const DWORD* target, int i, __m128i sOr, __m128i dOr)
{
    const __m128i s = _mm_or_si128(LoadTexels4(texels, step, i), sOr);
    if constexpr (Op == TexelRowOp::Replace)
        return s;
    else
        return Blend4(s, _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i)), dOr));
}

// Runs that are not a whole number of vectors end with one vector over the last pixels,
// overlapping the one before; it is shaded from the target as it was, before any store, so the
// pixels shaded twice get the same value twice.
template <TexelRowOp Op>
void RowSse2(const DWORD* texels, int step, DWORD* target, int count, DWORD texelAlpha, DWORD targetAlpha)
{
    // Below four pixels, the closing vector would reach in front of the run.
    if (count < 4) {
        RowPlain<Op>(texels, step, target, count, texelAlpha, targetAlpha);
        return;
    }
    const __m128i sOr = _mm_set1_epi32(int(texelAlpha)), dOr = _mm_set1_epi32(int(targetAlpha));
    const __m128i last = Shade4<Op>(texels, step, target, count - 4, sOr, dOr);
    // The loop stops short of the last vector. For count 10 it stores at 0 and 4, and `last` then
    // covers pixels 6-9.
    for (int i = 0; i + 4 < count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), Shade4<Op>(texels, step, target, i, sOr, dOr));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + count - 4), last);
}

// Only these functions are compiled for AVX2; callers must pass SimdLevel::Avx2 only when the
// processor supports it.
#define ZOLK_AVX2 __attribute__((target("avx2")))

ZOLK_AVX2 inline __m256i BlendHalf8(__m256i s16, __m256i d16)
{
    const __m256i all255 = _mm256_set1_epi16(255);
    __m256i a = _mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i t = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(s16, a), _mm256_mullo_epi16(d16, _mm256_sub_epi16(all255, a))),
        _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// Unpacking and packing stay within 128-bit lanes, so the pixels come back in their places.
ZOLK_AVX2 inline __m256i Blend8(__m256i s, __m256i d)
{
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packus_epi16(BlendHalf8(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                               BlendHalf8(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
}

ZOLK_AVX2 inline __m256i LoadTexels8(const DWORD* texels, int step, int i)
{
    if (step > 0)
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i));
    const __m256i backwards = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels - i - 7));
    // Unlike the 128-bit shuffle, this permute crosses lanes, so all eight texels are reversed.
    return _mm256_permutevar8x32_epi32(backwards, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

template <TexelRowOp Op>
ZOLK_AVX2 inline __m256i Shade8(const DWORD* texels, int step, const DWORD* target, int i, __m256i sOr, __m256i dOr)
{
    const __m256i s = _mm256_or_si256(LoadTexels8(texels, step, i), sOr);
    if constexpr (Op == TexelRowOp::Replace)
        return s;
    else
        return Blend8(s, _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i)), dOr));
}

// As RowSse2, eight pixels at a time.
template <TexelRowOp Op>
ZOLK_AVX2 void RowAvx2(const DWORD* texels, int step, DWORD* target, int count, DWORD texelAlpha, DWORD targetAlpha)
{
    // Runs of four to seven pixels still get SSE2 vectors.
    if (count < 8) {
        RowSse2<Op>(texels, step, target, count, texelAlpha, targetAlpha);
        return;
    }
    const __m256i sOr = _mm256_set1_epi32(int(texelAlpha)), dOr = _mm256_set1_epi32(int(targetAlpha));
    const __m256i last = Shade8<Op>(texels, step, target, count - 8, sOr, dOr);
    for (int i = 0; i + 8 < count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), Shade8<Op>(texels, step, target, i, sOr, dOr));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + count - 8), last);
}

#undef ZOLK_AVX2

struct RowFunctions {
    SimdLevel level;
    TexelRowFunction replace;
    TexelRowFunction blend;
};

constexpr RowFunctions kRowFunctions[] = {
    {SimdLevel::Plain, RowPlain<TexelRowOp::Replace>, RowPlain<TexelRowOp::BlendSourceAlpha>},
    {SimdLevel::Sse2, RowSse2<TexelRowOp::Replace>, RowSse2<TexelRowOp::BlendSourceAlpha>},
    {SimdLevel::Avx2, RowAvx2<TexelRowOp::Replace>, RowAvx2<TexelRowOp::BlendSourceAlpha>},
};

}  // namespace

SimdLevel BestSimdLevel()
{
    // Plain is never returned here; SSE2 is taken as present.
    const SimdLevel best =
        IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) ? SimdLevel::Avx2 : SimdLevel::Sse2;
    return best;
}

TexelRowFunction FindTexelRowFunction(TexelRowOp op, SimdLevel level)
{
    for (const RowFunctions& row : kRowFunctions)
        if (row.level == level)
            return op == TexelRowOp::Replace ? row.replace : row.blend;
    // A level missing from the table falls back to the plain routines.
    return op == TexelRowOp::Replace ? RowPlain<TexelRowOp::Replace> : RowPlain<TexelRowOp::BlendSourceAlpha>;
}

}  // namespace zolk::platform::raster
