/*
 * Converts rows between packed 8-bit-per-channel texels (A8R8G8B8, X8R8G8B8, R8G8B8, L8) and
 * ZolkColor floats using SSE2 or AVX2 registers. Whole groups of texels go through vector code,
 * and the remaining texels of a row go to the masked-row reference function of the same layout, so
 * the output matches the reference. Encoders add one of four per-position rounding offsets before
 * truncating. Inside a SIMD group, texel x + i takes offsets[i] because groups start at multiples
 * of four. The Fast wrappers of the 32-bit formats choose the AVX2 or SSE2 variant from CpuHasAvx2
 * on each call.
 */
#include "zolk/format/fast_rows.h"

#include <immintrin.h>

#include <cstring>

#include "zolk/core/cpu.h"
#include "zolk/format/masked_rows.h"

namespace zolk {
namespace {

// Lane order of ZolkColor (r, g, b, a) <-> the byte order of a B8G8R8A8 texel (b, g, r, a).
constexpr int kSwapRedBlue = _MM_SHUFFLE(3, 0, 1, 2);

// The shuffle moves the (b, g, r, a) lanes to ZolkColor order, and one multiply per channel keeps
// the reference's arithmetic.
inline __m128 WidenTexel(__m128i bgra32, __m128 recip)
{
    return _mm_mul_ps(_mm_cvtepi32_ps(_mm_shuffle_epi32(bgra32, kSwapRedBlue)), recip);
}

// Four texels of four 8-bit channels in (b, g, r, a) byte order to ZolkColors. Without alpha the
// fourth channel decodes to 1.
template <bool kAlpha>
inline void Widen4(__m128i bytes, ZolkColor* out)
{
    const __m128 recip = _mm_set1_ps(kRecip255);
    const __m128i zero = _mm_setzero_si128();
    // Zero-extending to 16 and then 32 bits puts each of the four texels in its own register, with
    // one channel per lane.
    const __m128i lo = _mm_unpacklo_epi8(bytes, zero);
    const __m128i hi = _mm_unpackhi_epi8(bytes, zero);
    __m128 c[4] = {
        WidenTexel(_mm_unpacklo_epi16(lo, zero), recip),
        WidenTexel(_mm_unpackhi_epi16(lo, zero), recip),
        WidenTexel(_mm_unpacklo_epi16(hi, zero), recip),
        WidenTexel(_mm_unpackhi_epi16(hi, zero), recip),
    };
    if constexpr (!kAlpha) {
        // Clearing the alpha lane and ORing in the bits of 1.0f makes alpha exactly 1, whatever
        // the unused byte held.
        const __m128 rgbMask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        const __m128 opaque = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
        for (__m128& v : c)
            v = _mm_or_ps(_mm_and_ps(v, rgbMask), opaque);
    }
    for (int i = 0; i < 4; ++i)
        _mm_storeu_ps(&out[i].r, c[i]);
}

// Four ZolkColors to sixteen bytes in (b, g, r, a) order per texel; texel i takes offset[i].
inline __m128i Narrow4(const ZolkColor* in, const __m128 offset[4])
{
    const __m128 scale = _mm_set1_ps(255.0f);
    __m128i q[4];
    for (int i = 0; i < 4; ++i) {
        const __m128 scaled = _mm_mul_ps(_mm_loadu_ps(&in[i].r), scale);
        // Truncating after the offset is the rounding. For example, 0.5 * 255 = 127.5, plus an
        // offset of 0.5 gives 128.0, which truncates to code 128.
        q[i] = _mm_shuffle_epi32(_mm_cvttps_epi32(_mm_add_ps(scaled, offset[i])), kSwapRedBlue);
    }
    // Signed then unsigned saturation clamps each code to 0 ... 255, as UnsignedCode does.
    return _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
}

inline void LoadOffsets(const float* offsets, __m128 out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = _mm_set1_ps(offsets[i]);
}

template <bool kAlpha, MaskedLayout kReference>
void Decode8888(const BYTE* src, ZolkColor* out, UINT count)
{
    UINT x = 0;
    for (; x + 4 <= count; x += 4)
        Widen4<kAlpha>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x)), out + x);
    // The tail is count mod 4 texels. For example, with count 10 the loop handles texels 0 to 7
    // and the reference decodes texels 8 and 9.
    DecodeMaskedRow<kReference>(src + 4 * x, out + x, count - x);
}

template <bool kAlpha, MaskedLayout kReference>
void Encode8888(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    __m128 offset[4];
    LoadOffsets(offsets, offset);
    // For X8R8G8B8 the mask clears the top byte of each little-endian texel, so the unused channel
    // is stored as 0.
    const __m128i keep = kAlpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00FFFFFF);
    UINT x = 0;
    for (; x + 4 <= count; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), _mm_and_si128(Narrow4(in + x, offset), keep));
    EncodeMaskedRow<kReference>(in + x, dst + 4 * x, count - x, offsets);
}

// Eight texels per step: two texels per 256-bit register.
template <bool kAlpha, MaskedLayout kReference>
__attribute__((target("avx2"))) void Decode8888Avx2(const BYTE* src, ZolkColor* out, UINT count)
{
    const __m256 recip = _mm256_set1_ps(kRecip255);
    const __m256 opaque = _mm256_set1_ps(1.0f);
    UINT x = 0;
    for (; x + 2 <= count; x += 2) {
        const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 4 * x));
        // The 8 loaded bytes are two texels widened to eight 32-bit lanes. The shuffle works
        // within each 128-bit half, so each texel is reordered on its own.
        const __m256i codes = _mm256_shuffle_epi32(_mm256_cvtepu8_epi32(two), kSwapRedBlue);
        __m256 c = _mm256_mul_ps(_mm256_cvtepi32_ps(codes), recip);
        if constexpr (!kAlpha)
            c = _mm256_blend_ps(c, opaque, 0x88);
        _mm256_storeu_ps(&out[x].r, c);
    }
    // At most one texel remains.
    DecodeMaskedRow<kReference>(src + 4 * x, out + x, count - x);
}

template <bool kAlpha, MaskedLayout kReference>
__attribute__((target("avx2"))) void Encode8888Avx2(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    const __m256 scale = _mm256_set1_ps(255.0f);
    // Texels 8k + 2j and 8k + 2j + 1 share a register, so pairs take offsets (0, 1) and (2, 3).
    const __m256 offset01 = _mm256_setr_m128(_mm_set1_ps(offsets[0]), _mm_set1_ps(offsets[1]));
    const __m256 offset23 = _mm256_setr_m128(_mm_set1_ps(offsets[2]), _mm_set1_ps(offsets[3]));
    const __m256i keep = kAlpha ? _mm256_set1_epi32(-1) : _mm256_set1_epi32(0x00FFFFFF);
    // Packing works within 128-bit halves and leaves texels in the order 0 2 4 6 1 3 5 7.
    const __m256i texelOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    UINT x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256i q[4];
        // Load i covers texels x + 2i and x + 2i + 1. Because x is a multiple of 8, i = 2 (texels
        // x + 4 and x + 5) reuses offsets 0 and 1.
        for (int i = 0; i < 4; ++i) {
            const __m256 scaled = _mm256_mul_ps(_mm256_loadu_ps(&in[x + 2 * i].r), scale);
            const __m256 sum = _mm256_add_ps(scaled, (i & 1) ? offset23 : offset01);
            q[i] = _mm256_shuffle_epi32(_mm256_cvttps_epi32(sum), kSwapRedBlue);
        }
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(q[0], q[1]), _mm256_packs_epi32(q[2], q[3]));
        // After packing, the dwords hold texels 0 2 4 6 1 3 5 7. Picking dwords 0, 4, 1, 5, ...
        // restores the order 0 1 2 3 ....
        const __m256i texels = _mm256_and_si256(_mm256_permutevar8x32_epi32(bytes, texelOrder), keep);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * x), texels);
    }
    // Fewer than eight texels remain, and they start at a multiple of 8, so offset positions still
    // line up. The SSE2 path handles groups of four and passes its own tail to the reference.
    Encode8888<kAlpha, kReference>(in + x, dst + 4 * x, count - x, offsets);
}

bool CpuHasAvx2()
{
    // AVX2 is used only when the usable row tier reported by the CPU query is exactly Avx2.
    const bool has = UsableRowSimdTier() == RowSimdTier::Avx2;
    return has;
}

}  // namespace

bool Avx2RowsAvailable() { return CpuHasAvx2(); }

// The template flag true keeps the stored alpha. The layout argument selects the reference
// function that handles each row's tail.
void DecodeA8R8G8B8Sse2(const BYTE* src, ZolkColor* out, UINT count)
{
    Decode8888<true, layouts::A8R8G8B8>(src, out, count);
}
void DecodeA8R8G8B8Avx2(const BYTE* src, ZolkColor* out, UINT count)
{
    Decode8888Avx2<true, layouts::A8R8G8B8>(src, out, count);
}
void EncodeA8R8G8B8Sse2(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    Encode8888<true, layouts::A8R8G8B8>(in, dst, count, offsets);
}
void EncodeA8R8G8B8Avx2(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    Encode8888Avx2<true, layouts::A8R8G8B8>(in, dst, count, offsets);
}
// The X variants pass false: decoding sets alpha to 1, and encoding writes 0 into the unused byte.
void DecodeX8R8G8B8Sse2(const BYTE* src, ZolkColor* out, UINT count)
{
    Decode8888<false, layouts::X8R8G8B8>(src, out, count);
}
void DecodeX8R8G8B8Avx2(const BYTE* src, ZolkColor* out, UINT count)
{
    Decode8888Avx2<false, layouts::X8R8G8B8>(src, out, count);
}
void EncodeX8R8G8B8Sse2(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    Encode8888<false, layouts::X8R8G8B8>(in, dst, count, offsets);
}
void EncodeX8R8G8B8Avx2(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    Encode8888Avx2<false, layouts::X8R8G8B8>(in, dst, count, offsets);
}

// The processor is asked once; a row is then one indirect call, whatever its length.
void DecodeA8R8G8B8Fast(const BYTE* src, ZolkColor* out, UINT count)
{
    (CpuHasAvx2() ? DecodeA8R8G8B8Avx2 : DecodeA8R8G8B8Sse2)(src, out, count);
}
void EncodeA8R8G8B8Fast(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    (CpuHasAvx2() ? EncodeA8R8G8B8Avx2 : EncodeA8R8G8B8Sse2)(in, dst, count, offsets);
}
void DecodeX8R8G8B8Fast(const BYTE* src, ZolkColor* out, UINT count)
{
    (CpuHasAvx2() ? DecodeX8R8G8B8Avx2 : DecodeX8R8G8B8Sse2)(src, out, count);
}
void EncodeX8R8G8B8Fast(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    (CpuHasAvx2() ? EncodeX8R8G8B8Avx2 : EncodeX8R8G8B8Sse2)(in, dst, count, offsets);
}

void DecodeR8G8B8Fast(const BYTE* src, ZolkColor* out, UINT count)
{
    // Each texel is read as four bytes, the fourth belonging to the next texel and ignored; the
    // last texel of the row is left to the reference so that nothing past the row is read.
    UINT x = 0;
    // A group reads bytes 3x to 3x + 12, and byte 3x + 12 belongs to texel x + 4, so the loop
    // needs five texels. With count 8, only texels 0 to 3 go through here and texels 4 to 7 go to
    // the reference.
    for (; x + 5 <= count; x += 4) {
        const BYTE* p = src + 3 * x;
        std::int32_t t[4];
        for (int i = 0; i < 4; ++i)
            std::memcpy(&t[i], p + 3 * i, 4);
        // The borrowed fourth byte lands in the alpha lane, and Widen4<false> replaces it with 1.
        Widen4<false>(_mm_setr_epi32(t[0], t[1], t[2], t[3]), out + x);
    }
    DecodeMaskedRow<layouts::R8G8B8>(src + 3 * x, out + x, count - x);
}

void EncodeR8G8B8Fast(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    __m128 offset[4];
    LoadOffsets(offsets, offset);
    UINT x = 0;
    for (; x + 4 <= count; x += 4) {
        // Four (b, g, r, a) texels squeezed to twelve bytes: 8 + 4.
        const __m128i bgra = Narrow4(in + x, offset);
        const std::uint64_t lo = std::uint64_t(_mm_cvtsi128_si64(bgra));
        const std::uint64_t hi = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bgra, bgra)));
        // lo holds texels 0 and 1, hi holds texels 2 and 3. The first term keeps b0 g0 r0, the
        // shift by 8 drops a0 so that b1 g1 r1 fill bytes 3 to 5, and hi << 48 places b2 g2 in
        // bytes 6 and 7.
        const std::uint64_t first = (lo & 0xFFFFFF) | ((lo >> 8) & 0xFFFFFF000000) | (hi << 48);
        // The second word holds r2 in its low byte and b3 g3 r3 above it. Every alpha byte is
        // dropped, so each group writes exactly 12 bytes.
        const std::uint32_t second = std::uint32_t((hi >> 16) & 0xFF) | (std::uint32_t(hi >> 24) & 0xFFFFFF00u);
        BYTE* p = dst + 3 * x;
        std::memcpy(p, &first, 8);
        std::memcpy(p + 8, &second, 4);
    }
    EncodeMaskedRow<layouts::R8G8B8>(in + x, dst + 3 * x, count - x, offsets);
}

void DecodeL8Fast(const BYTE* src, ZolkColor* out, UINT count)
{
    const __m128 recip = _mm_set1_ps(kRecip255);
    const __m128 rgbMask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 opaque = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
    const __m128i zero = _mm_setzero_si128();
    UINT x = 0;
    for (; x + 4 <= count; x += 4) {
        std::int32_t four;
        std::memcpy(&four, src + x, 4);
        // Each of the four grey codes sits in its own 32-bit lane.
        const __m128i codes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
        const __m128 grey = _mm_mul_ps(_mm_cvtepi32_ps(codes), recip);
        // Each grey value is broadcast to every lane, so red, green and blue are equal, and the
        // alpha lane is then forced to 1.
        const __m128 c[4] = {
            _mm_shuffle_ps(grey, grey, _MM_SHUFFLE(0, 0, 0, 0)),
            _mm_shuffle_ps(grey, grey, _MM_SHUFFLE(1, 1, 1, 1)),
            _mm_shuffle_ps(grey, grey, _MM_SHUFFLE(2, 2, 2, 2)),
            _mm_shuffle_ps(grey, grey, _MM_SHUFFLE(3, 3, 3, 3)),
        };
        for (int i = 0; i < 4; ++i)
            _mm_storeu_ps(&out[x + i].r, _mm_or_ps(_mm_and_ps(c[i], rgbMask), opaque));
    }
    DecodeMaskedRow<layouts::L8>(src + x, out + x, count - x);
}

void EncodeL8Fast(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    // Each register here holds one channel of four texels, not one texel, so the four offsets load
    // as one vector instead of being broadcast as in LoadOffsets.
    const __m128 offset = _mm_loadu_ps(offsets);  // texels x .. x + 3 of a group take offsets 0 .. 3
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128 blueWeight = _mm_set1_ps(kLumaBlue);
    const __m128 greenWeight = _mm_set1_ps(kLumaGreen);
    const __m128 redWeight = _mm_set1_ps(kLumaRed);
    UINT x = 0;
    for (; x + 4 <= count; x += 4) {
        __m128 r = _mm_loadu_ps(&in[x].r);
        __m128 g = _mm_loadu_ps(&in[x + 1].r);
        __m128 b = _mm_loadu_ps(&in[x + 2].r);
        __m128 a = _mm_loadu_ps(&in[x + 3].r);
        // After the transpose, r holds the reds of the four texels, g their greens and b their
        // blues. The alphas are not used.
        _MM_TRANSPOSE4_PS(r, g, b, a);
        // Blue is weighted first, then green, then red is added, in the codec's order, so the sum
        // matches the reference bit for bit.
        const __m128 partial = _mm_add_ps(_mm_mul_ps(b, blueWeight), _mm_mul_ps(g, greenWeight));
        const __m128 luminance = _mm_add_ps(partial, _mm_mul_ps(r, redWeight));
        const __m128i codes = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(luminance, scale), offset));
        // Signed and then unsigned saturation clamp each code to 0 to 255, and the low four bytes
        // are the four texels.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(codes, codes), codes);
        const std::int32_t four = _mm_cvtsi128_si32(bytes);
        std::memcpy(dst + x, &four, 4);
    }
    EncodeMaskedRow<layouts::L8>(in + x, dst + x, count - x, offsets);
}

}  // namespace zolk
