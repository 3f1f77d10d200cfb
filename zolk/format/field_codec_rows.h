// Codec rows of the field formats (field_rows.h) four texels at a time: the same arithmetic as
// the reference rows of masked_rows.h, out-of-range values saturated as they are, so that the
// paths that filter in ZolkColor (point, box, none and the rest) read and write these formats fast.
#pragma once

#include "zolk/format/field_lanes.h"
#include "zolk/format/row_functions.h"

namespace zolk {

template <int kFormat>
void DecodeFieldRow(const BYTE* src, ZolkColor* out, UINT count)
{
    using namespace field_lanes;
    constexpr FieldLayout kLayout = kFieldLayouts[kFormat];
    UINT x = 0;
    for (; x + 4 <= count; x += 4) {
        Colors4 c = Decode4<kLayout>(Load4<kLayout.bytes>(src + kLayout.bytes * x));
        // Channels per lane to colours per register.
        _MM_TRANSPOSE4_PS(c.r, c.g, c.b, c.a);
        _mm_storeu_ps(&out[x].r, c.r);
        _mm_storeu_ps(&out[x + 1].r, c.g);
        _mm_storeu_ps(&out[x + 2].r, c.b);
        _mm_storeu_ps(&out[x + 3].r, c.a);
    }
    for (; x < count; ++x)
        out[x] = field_texel::Decode(kLayout, field_texel::Load(src + kLayout.bytes * x, kLayout.bytes));
}

template <int kFormat>
void EncodeFieldRow(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    using namespace field_lanes;
    constexpr FieldLayout kLayout = kFieldLayouts[kFormat];
    // Groups start at multiples of four, so texel x + i of a group takes offsets[i].
    const __m128 offset = _mm_loadu_ps(offsets);
    UINT x = 0;
    for (; x + 4 <= count; x += 4) {
        Colors4 c{_mm_loadu_ps(&in[x].r), _mm_loadu_ps(&in[x + 1].r), _mm_loadu_ps(&in[x + 2].r),
                  _mm_loadu_ps(&in[x + 3].r)};
        _MM_TRANSPOSE4_PS(c.r, c.g, c.b, c.a);
        Store4<kLayout.bytes>(dst + kLayout.bytes * x, Encode4<kLayout, true>(c, offset));
    }
    for (; x < count; ++x)
        field_texel::Store(dst + kLayout.bytes * x, field_texel::Encode(kLayout, in[x], offsets[x & 3]), kLayout.bytes);
}

}  // namespace zolk
