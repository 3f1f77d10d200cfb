// The field rows eight texels at a time in AVX2: the SSE2 scheme, one texel per 32-bit lane, in
// 256-bit registers.
#include <immintrin.h>

#include <cstring>

#include "zolk/format/field_rows.h"

// Builds each marked function for AVX2 without assuming it for the rest of the build, so these
// functions may only run where AVX2 is present.
#define ZOLK_AVX2 __attribute__((target("avx2")))

namespace zolk {
namespace {

// Holds the widened channels of eight texels, one float per lane; a channel the layout lacks holds
// its field's absent value.
struct Colors8 {
    __m256 r, g, b, a;
};

// Zero-extends eight texels into 32-bit lanes, reading 32 bytes for four-byte texels, 16 for
// two-byte texels and 8 for one-byte texels.
template <UINT kBytes>
ZOLK_AVX2 inline __m256i Load8(const BYTE* p)
{
    if constexpr (kBytes == 4)
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if constexpr (kBytes == 2)
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// The lanes hold codes that fit the texel size. Packing works within 128-bit halves.
template <UINT kBytes>
ZOLK_AVX2 inline void Store8(BYTE* p, __m256i t)
{
    if constexpr (kBytes == 4) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), t);
    } else if constexpr (kBytes == 2) {
        // The pack leaves texels 0-3 in quadword 0 and texels 4-7 in quadword 2; shuffling the
        // quadwords to 0, 2, 1, 3 puts all eight words in the low 16 bytes.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(t, t), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(words));
    } else {
        // After the two packs, each half's four bytes sit in its low 32 bits; the unpack joins
        // texels 0-3 and 4-7 into the 8 bytes that are stored.
        const __m256i words = _mm256_packus_epi32(t, t);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const __m128i eight = _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), eight);
    }
}

template <FieldSpec F>
ZOLK_AVX2 inline __m256 Widen8(__m256i t)
{
    if constexpr (!F.present()) {
        return _mm256_set1_ps(F.absent);
    } else {
        // The code is shifted down, masked to its width, converted and scaled by F.recip().
        const __m256i field = _mm256_and_si256(_mm256_srli_epi32(t, int(F.shift)), _mm256_set1_epi32(int(F.mask())));
        return _mm256_mul_ps(_mm256_cvtepi32_ps(field), _mm256_set1_ps(F.recip()));
    }
}

template <FieldLayout L>
ZOLK_AVX2 inline Colors8 Decode8(__m256i t)
{
    return {Widen8<L.r>(t), Widen8<L.g>(t), Widen8<L.b>(t), Widen8<L.a>(t)};
}

// Decoded values stay in range, so only luminance, whose weights may sum past 1 by a rounding,
// is saturated as UnsignedCode does.
template <FieldSpec F, bool kSaturate>
ZOLK_AVX2 inline __m256i Narrow8(__m256 value, __m256 offset)
{
    if constexpr (!F.present()) {
        return _mm256_setzero_si256();
    } else {
        // The scaled value plus the lane's offset is truncated toward zero, so the offset sets
        // where each code rounds.
        __m256i code = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(value, _mm256_set1_ps(F.scale())), offset));
        if constexpr (kSaturate)
            code = _mm256_min_epi32(_mm256_max_epi32(code, _mm256_setzero_si256()), _mm256_set1_epi32(int(F.mask())));
        return _mm256_slli_epi32(code, int(F.shift));
    }
}

// Sums blue, green and red in that order; float addition is not associative, so the order fixes
// the exact result.
ZOLK_AVX2 inline __m256 Luminance8(const Colors8& c)
{
    const __m256 blue = _mm256_mul_ps(c.b, _mm256_set1_ps(kLumaBlue));
    const __m256 green = _mm256_mul_ps(c.g, _mm256_set1_ps(kLumaGreen));
    const __m256 red = _mm256_mul_ps(c.r, _mm256_set1_ps(kLumaRed));
    return _mm256_add_ps(_mm256_add_ps(blue, green), red);
}

// One channel of the texels `t` into the destination field `To`, from the source field `From` that
// holds it: by the shortcuts where they are proven exact, else from its widened value.
template <FieldSpec From, FieldSpec To>
ZOLK_AVX2 inline __m256i Carry8(__m256i t, __m256 widened, __m256 offset)
{
    using namespace field_shortcuts;
    if constexpr (!To.present()) {
        return _mm256_setzero_si256();
    } else if constexpr (From.present() && kCopiesCodes<From.bits, To.bits>) {
        // Codes move as bits: the field is masked in place and shifted by the difference of the
        // shifts, for example right by 16 from shift 16 to shift 0.
        const __m256i field = _mm256_and_si256(t, _mm256_set1_epi32(int(From.placedMask())));
        if constexpr (To.shift >= From.shift)
            return _mm256_slli_epi32(field, int(To.shift - From.shift));
        else
            return _mm256_srli_epi32(field, int(From.shift - To.shift));
    } else if constexpr (From.present() && kOneMultiplySuffices<From.bits, To.bits>) {
        // The source code is scaled straight to the destination range by one factor, then offset
        // and truncated as Narrow8 does.
        const __m256i field =
            _mm256_and_si256(_mm256_srli_epi32(t, int(From.shift)), _mm256_set1_epi32(int(From.mask())));
        const __m256 scaled = _mm256_mul_ps(_mm256_cvtepi32_ps(field), _mm256_set1_ps(OneFactor(From.bits, To.bits)));
        return _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_add_ps(scaled, offset)), int(To.shift));
    } else {
        return Narrow8<To, false>(widened, offset);
    }
}

template <FieldLayout From, FieldLayout To>
ZOLK_AVX2 inline __m256i Encode8(__m256i t, const Colors8& c, __m256 offset)
{
    __m256i colour;
    // A grey destination gets the saturated luminance in To.r; alpha is ORed on in both cases.
    if constexpr (To.grey)
        colour = Narrow8<To.r, true>(Luminance8(c), offset);
    else
        colour =
            _mm256_or_si256(_mm256_or_si256(Carry8<From.r, To.r>(t, c.r, offset), Carry8<From.g, To.g>(t, c.g, offset)),
                            Carry8<From.b, To.b>(t, c.b, offset));
    return _mm256_or_si256(colour, Carry8<From.a, To.a>(t, c.a, offset));
}

// S and D index kFieldLayouts; kKeyed writes 0 for each texel whose used bits equal the key.
template <int S, int D, bool kKeyed>
struct Avx2FieldRow {
    ZOLK_AVX2 static void Convert(const BYTE* src, BYTE* dst, UINT count, const float* offsets, std::uint32_t key)
    {
        constexpr FieldLayout kFrom = kFieldLayouts[S];
        constexpr FieldLayout kTo = kFieldLayouts[D];
        // Groups start at multiples of eight, so texel x + i of a group takes offsets[i & 3].
        const __m128 four = _mm_loadu_ps(offsets);
        const __m256 offset = _mm256_setr_m128(four, four);
        // Only the bits the source fields use take part in the key test.
        const __m256i used = _mm256_set1_epi32(int(kFrom.usedBits()));
        const __m256i keyBits = _mm256_set1_epi32(int(key));
        UINT x = 0;
        // Only whole groups of eight: with count 21 this converts texels 0-15 and leaves x at 16.
        for (; x + 8 <= count; x += 8) {
            const __m256i t = Load8<kFrom.bytes>(src + kFrom.bytes * x);
            __m256i out = Encode8<kFrom, kTo>(t, Decode8<kFrom>(t), offset);
            if constexpr (kKeyed)
                out = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(t, used), keyBits), out);
            Store8<kTo.bytes>(dst + kTo.bytes * x, out);
        }
        // The SSE2 row finishes from a multiple of four: for count 21 it converts texels 16-19 and
        // hands texel 20 to the plain row, which takes offsets[0], as 20 & 3 gives.
        kFieldRowsSse2[S][D][kKeyed](src + kFrom.bytes * x, dst + kTo.bytes * x, count - x, offsets, key);
    }
};

}  // namespace

// constinit fills the table at compile time, before any dynamic initialiser could call through it.
constinit const FieldRowTable kFieldRowsAvx2 = MakeFieldRowTable<Avx2FieldRow>();

}  // namespace zolk
