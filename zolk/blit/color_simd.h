// ZolkColor as one SSE register: the four channels are computed with the same single-precision
// operations, in the same order, as channel-by-channel code would.
#pragma once

#include <xmmintrin.h>

#include "zolk/core/color.h"

namespace zolk {

inline __m128 LoadColor(const ZolkColor& c) { return _mm_loadu_ps(&c.r); }
inline void StoreColor(ZolkColor& c, __m128 v) { _mm_storeu_ps(&c.r, v); }
inline __m128 Splat(float f) { return _mm_set1_ps(f); }

}  // namespace zolk
