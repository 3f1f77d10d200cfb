// Single-precision sine and cosine of four angles at once: the angle is reduced to [-pi/4, pi/4] by
// the nearest multiple of pi/2 (subtracted in three parts, so the reduction is exact for angles of
// moderate size), and short minimax polynomials evaluate both functions on the remainder; the
// quadrant then picks and signs them.
#pragma once

#include <emmintrin.h>

namespace zolk::math {

struct SinCos4 {
    __m128 sin, cos;
};

inline SinCos4 SinCosPs(__m128 angle)
{
    const __m128 quadrant = _mm_cvtepi32_ps(_mm_cvtps_epi32(_mm_mul_ps(angle, _mm_set1_ps(0.63661977236f))));
    __m128 r = _mm_sub_ps(angle, _mm_mul_ps(quadrant, _mm_set1_ps(1.5703125f)));
    r = _mm_sub_ps(r, _mm_mul_ps(quadrant, _mm_set1_ps(4.837512969970703125e-4f)));
    r = _mm_sub_ps(r, _mm_mul_ps(quadrant, _mm_set1_ps(7.54978995489188216e-8f)));
    const __m128 r2 = _mm_mul_ps(r, r);

    // sin r = r + r^3 (s1 + r^2 (s2 + r^2 s3)); cos r = 1 - r^2/2 + r^4 (c1 + r^2 (c2 + r^2 c3)).
    __m128 s = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(-1.9515295891e-4f), r2), _mm_set1_ps(8.3321608736e-3f));
    s = _mm_add_ps(_mm_mul_ps(s, r2), _mm_set1_ps(-1.6666654611e-1f));
    s = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(s, r2), r), r);
    __m128 c = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(2.443315711809948e-5f), r2), _mm_set1_ps(-1.388731625493765e-3f));
    c = _mm_add_ps(_mm_mul_ps(c, r2), _mm_set1_ps(4.166664568298827e-2f));
    c = _mm_mul_ps(_mm_mul_ps(c, r2), r2);
    c = _mm_add_ps(_mm_sub_ps(c, _mm_mul_ps(r2, _mm_set1_ps(0.5f))), _mm_set1_ps(1.0f));

    // Quadrant q: sin a = (sin r, cos r, -sin r, -cos r)[q mod 4], cos a = (cos r, -sin r, -cos r, sin r)[q mod 4].
    const __m128i q = _mm_cvtps_epi32(quadrant);
    const __m128 swap = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(q, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    const __m128 sinSign = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(q, _mm_set1_epi32(2)), 30));
    const __m128 cosSign =
        _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(_mm_add_epi32(q, _mm_set1_epi32(1)), _mm_set1_epi32(2)), 30));
    const __m128 sinR = _mm_or_ps(_mm_and_ps(swap, c), _mm_andnot_ps(swap, s));
    const __m128 cosR = _mm_or_ps(_mm_and_ps(swap, s), _mm_andnot_ps(swap, c));
    return {_mm_xor_ps(sinR, sinSign), _mm_xor_ps(cosR, cosSign)};
}

}  // namespace zolk::math
