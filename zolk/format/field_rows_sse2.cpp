// The field rows four texels at a time in SSE2, which every x86-64 processor has.
#include <cstring>

#include "zolk/format/field_lanes.h"

namespace zolk {
namespace {

using namespace field_lanes;

// One channel of the texels `t` into the destination field `To`, from the source field `From` that
// holds it: by the shortcuts where they are proven exact, else from its widened value.
template <FieldSpec From, FieldSpec To>
inline __m128i Carry4(__m128i t, __m128 widened, __m128 offset)
{
    using namespace field_shortcuts;
    if constexpr (!To.present()) {
        return _mm_setzero_si128();
    } else if constexpr (From.present() && kCopiesCodes<From.bits, To.bits>) {
        const __m128i field = _mm_and_si128(t, _mm_set1_epi32(int(From.placedMask())));
        if constexpr (To.shift >= From.shift)
            return _mm_slli_epi32(field, int(To.shift - From.shift));
        else
            return _mm_srli_epi32(field, int(From.shift - To.shift));
    } else if constexpr (From.present() && kOneMultiplySuffices<From.bits, To.bits>) {
        const __m128i field = _mm_and_si128(_mm_srli_epi32(t, int(From.shift)), _mm_set1_epi32(int(From.mask())));
        const __m128 scaled = _mm_mul_ps(_mm_cvtepi32_ps(field), _mm_set1_ps(OneFactor(From.bits, To.bits)));
        return _mm_slli_epi32(_mm_cvttps_epi32(_mm_add_ps(scaled, offset)), int(To.shift));
    } else {
        return Narrow4<To, false>(widened, offset);
    }
}

template <FieldLayout From, FieldLayout To>
inline __m128i CarryTexels4(__m128i t, __m128 offset)
{
    const Colors4 c = Decode4<From>(t);
    if constexpr (To.grey)
        return Encode4<To, false>(c, offset);
    const __m128i colour =
        _mm_or_si128(_mm_or_si128(Carry4<From.r, To.r>(t, c.r, offset), Carry4<From.g, To.g>(t, c.g, offset)),
                     Carry4<From.b, To.b>(t, c.b, offset));
    return _mm_or_si128(colour, Carry4<From.a, To.a>(t, c.a, offset));
}

template <int S, int D, bool kKeyed>
struct Sse2FieldRow {
    static void Convert(const BYTE* src, BYTE* dst, UINT count, const float* offsets, std::uint32_t key)
    {
        constexpr FieldLayout kFrom = kFieldLayouts[S];
        constexpr FieldLayout kTo = kFieldLayouts[D];
        // Groups start at multiples of four, so texel x + i of a group takes offsets[i].
        const __m128 offset = _mm_loadu_ps(offsets);
        const __m128i used = _mm_set1_epi32(int(kFrom.usedBits()));
        const __m128i keyBits = _mm_set1_epi32(int(key));
        UINT x = 0;
        for (; x + 4 <= count; x += 4) {
            const __m128i t = Load4<kFrom.bytes>(src + kFrom.bytes * x);
            __m128i out = CarryTexels4<kFrom, kTo>(t, offset);
            if constexpr (kKeyed)
                out = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(t, used), keyBits), out);
            Store4<kTo.bytes>(dst + kTo.bytes * x, out);
        }
        kFieldRowsPlain[S][D][kKeyed](src + kFrom.bytes * x, dst + kTo.bytes * x, count - x, offsets, key);
    }
};

}  // namespace

constinit const FieldRowTable kFieldRowsSse2 = MakeFieldRowTable<Sse2FieldRow>();

}  // namespace zolk
