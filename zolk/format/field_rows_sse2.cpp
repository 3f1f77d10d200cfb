// The field rows four texels at a time in SSE2, which every x86-64 processor has.
#include <cstring>

#include "zolk/format/field_lanes.h"

namespace zolk {
namespace {

using namespace field_lanes;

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
            __m128i out = Encode4<kTo, false>(Decode4<kFrom>(t), offset);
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
