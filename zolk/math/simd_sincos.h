// Single-precision sine and cosine of four angles at once: the angle is reduced to [-pi/4, pi/4] by
// the nearest multiple of pi/2 (subtracted in three parts, so the reduction is exact for angles of
// moderate size), and short minimax polynomials evaluate both functions on the remainder; the
// quadrant then picks and signs them.
//
// Two forms give the same bits for every angle below 2^22 * pi/2 in magnitude: SinCosPs takes the
// quadrant through SSE2's integer conversions, SinCosPsSseOnly keeps it in float lanes so that the SSE
// set runs on a processor without SSE2.
#pragma once

#include <emmintrin.h>

namespace zolk::math {

struct SinCos4 {
    __m128 sin, cos;
};

// The constants below in all four lanes. They are defined in their own file: the compiler then loads
// each as a whole vector (often as an operand of the arithmetic) instead of loading one float and
// shuffling it into every lane, as it does with a broadcast it can see.
struct SinCosLanes {
    alignas(16) float twoOverPi[4], piOver2High[4], piOver2Middle[4], piOver2Low[4];
    alignas(16) float sin7[4], sin5[4], sin3[4], cos8[4], cos6[4], cos4[4], half[4], one[4], oneOverPi[4];
    alignas(16) float roundingShift[4], quarter[4], threeEighths[4], two[4], three[4], four[4], negativeZero[4];
};
extern const SinCosLanes kSinCosLanes;

inline __m128 Lanes(const float (&value)[4]) { return _mm_load_ps(value); }

// The remainder of the angle after taking off quadrant * pi/2 (quadrant an integer in float lanes). The
// product with the high part is exact; the two small parts are summed beside it, one step off the chain.
inline __m128 ReduceToQuadrant(__m128 angle, __m128 quadrant)
{
    const __m128 r = _mm_sub_ps(angle, _mm_mul_ps(quadrant, Lanes(kSinCosLanes.piOver2High)));
    return _mm_sub_ps(r,
                      _mm_add_ps(_mm_mul_ps(quadrant, Lanes(kSinCosLanes.piOver2Middle)),
                                 _mm_mul_ps(quadrant, Lanes(kSinCosLanes.piOver2Low))));
}

// sin r = r + r^3 ((s1 + r^2 s2) + r^4 s3); cos r = (1 - r^2/2) + r^4 ((c1 + r^2 c2) + r^4 c3). Grouped by
// powers of r^2 rather than nested, so the dependent chain is three products and two sums shorter.
inline SinCos4 SinCosOfRemainder(__m128 r)
{
    const __m128 r2 = _mm_mul_ps(r, r);
    const __m128 r3 = _mm_mul_ps(r2, r), r4 = _mm_mul_ps(r2, r2);
    const __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(Lanes(kSinCosLanes.sin5), r2), Lanes(kSinCosLanes.sin3)),
                                _mm_mul_ps(Lanes(kSinCosLanes.sin7), r4));
    const __m128 c = _mm_add_ps(_mm_add_ps(_mm_mul_ps(Lanes(kSinCosLanes.cos6), r2), Lanes(kSinCosLanes.cos4)),
                                _mm_mul_ps(Lanes(kSinCosLanes.cos8), r4));
    const __m128 head = _mm_sub_ps(Lanes(kSinCosLanes.one), _mm_mul_ps(r2, Lanes(kSinCosLanes.half)));
    return {_mm_add_ps(r, _mm_mul_ps(r3, s)), _mm_add_ps(head, _mm_mul_ps(r4, c))};
}

// Quadrant q: sin a = (sin r, cos r, -sin r, -cos r)[q mod 4], cos a = (cos r, -sin r, -cos r, sin r)[q mod 4].
// The masks are all ones where q is odd; the signs are -0.0 where the result is negated.
inline SinCos4 PlaceInQuadrant(SinCos4 r, __m128 oddMask, __m128 sinSign, __m128 cosSign)
{
    const __m128 sinR = _mm_or_ps(_mm_and_ps(oddMask, r.cos), _mm_andnot_ps(oddMask, r.sin));
    const __m128 cosR = _mm_or_ps(_mm_and_ps(oddMask, r.sin), _mm_andnot_ps(oddMask, r.cos));
    return {_mm_xor_ps(sinR, sinSign), _mm_xor_ps(cosR, cosSign)};
}

// The forms taking scaled = angle * 2/pi as well serve callers that can form it without waiting for the
// angle itself (the half angles of yaw, pitch and roll: their own value times 1/pi).
inline SinCos4 SinCosPs(__m128 angle, __m128 scaled)
{
    const __m128i q = _mm_cvtps_epi32(scaled);
    const __m128 quadrant = _mm_cvtepi32_ps(q);
    const __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(q, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    const __m128 sinSign = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(q, _mm_set1_epi32(2)), 30));
    const __m128 cosSign =
        _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(_mm_add_epi32(q, _mm_set1_epi32(1)), _mm_set1_epi32(2)), 30));
    return PlaceInQuadrant(SinCosOfRemainder(ReduceToQuadrant(angle, quadrant)), odd, sinSign, cosSign);
}

inline SinCos4 SinCosPs(__m128 angle) { return SinCosPs(angle, _mm_mul_ps(angle, Lanes(kSinCosLanes.twoOverPi))); }

// Rounds to the nearest integer (ties to even, as the conversion above) by adding and taking away
// 1.5 * 2^23, which leaves no fraction bits for magnitudes below 2^22.
inline __m128 RoundToInteger(__m128 x)
{
    const __m128 shift = Lanes(kSinCosLanes.roundingShift);
    return _mm_sub_ps(_mm_add_ps(x, shift), shift);
}

inline SinCos4 SinCosPsSseOnly(__m128 angle, __m128 scaled)
{
    const __m128 quadrant = RoundToInteger(scaled);
    // q mod 4 = q - 4 floor(q / 4); q / 4 has the fraction 0, 1/4, 1/2 or 3/4, so taking 3/8 off before
    // rounding gives the floor without ever meeting a tie.
    const __m128 fours =
        RoundToInteger(_mm_sub_ps(_mm_mul_ps(quadrant, Lanes(kSinCosLanes.quarter)), Lanes(kSinCosLanes.threeEighths)));
    const __m128 k = _mm_sub_ps(quadrant, _mm_mul_ps(fours, Lanes(kSinCosLanes.four)));
    const __m128 negative = Lanes(kSinCosLanes.negativeZero);
    const __m128 one = Lanes(kSinCosLanes.one), two = Lanes(kSinCosLanes.two), three = Lanes(kSinCosLanes.three);
    const __m128 odd = _mm_or_ps(_mm_cmpeq_ps(k, one), _mm_cmpeq_ps(k, three));
    const __m128 sinSign = _mm_and_ps(_mm_cmpge_ps(k, two), negative);
    const __m128 cosSign = _mm_and_ps(_mm_or_ps(_mm_cmpeq_ps(k, one), _mm_cmpeq_ps(k, two)), negative);
    return PlaceInQuadrant(SinCosOfRemainder(ReduceToQuadrant(angle, quadrant)), odd, sinSign, cosSign);
}

inline SinCos4 SinCosPsSseOnly(__m128 angle)
{
    return SinCosPsSseOnly(angle, _mm_mul_ps(angle, Lanes(kSinCosLanes.twoOverPi)));
}

}  // namespace zolk::math
