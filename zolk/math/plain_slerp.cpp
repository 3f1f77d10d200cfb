// Spherical linear interpolation. Its sine and arc tangent are double-precision values rounded once to
// float; the once-rounded kernels give exactly those bits without calls into the C library, and the
// rest of the arithmetic runs in vector registers in the order of the scalar statement:
//   d = ((x1 x2 + y1 y2) + z1 z2) + w1 w2, sign = d < 0 ? -1 : 1, c = sign d;
//   if 1 - c > 2^-23: sn = sqrt(1 - c c), theta = atan2(sn, c), r = 1 / sn,
//                     k0 = sin((1 - t) theta) r, k1 = sin(t theta) r;
//   else k0 = 1 - t, k1 = t;
//   out = k0 q1 + (k1 sign) q2.
#include "zolk/math/once_rounded_trig.h"
#include "zolk/math/plain_set.h"
#include "zolk/math/scalar.h"
#include "zolk/math/sse_kernels.h"

namespace zolk::plain {

using simd::Sse2Ops;

ZolkQuaternion* QuaternionSlerp(ZolkQuaternion* out, const ZolkQuaternion* q1, const ZolkQuaternion* q2, float t)
{
    const __m128 a = simd::Load4(&q1->x), b = simd::Load4(&q2->x);
    const __m128 products = _mm_mul_ps(a, b);
    // ((x + y) + z) + w, in the plain order.
    const __m128 d =
        _mm_add_ss(_mm_add_ss(_mm_add_ss(products, Sse2Ops::Splat<1>(products)), _mm_movehl_ps(products, products)),
                   Sse2Ops::Splat<3>(products));
    // sign = -1 when the quaternions point apart (a NaN counts as +1): interpolating towards -q2 then takes
    // the shorter arc. Kept as a sign bit, made from a mask: a branch on it would be a coin toss. c = sign d
    // is |d| (for d = -0 too, where either zero gives the same angle).
    const __m128 negative = _mm_and_ps(_mm_cmplt_ss(d, _mm_setzero_ps()), _mm_set_ss(-0.0f));
    const __m128 c = _mm_andnot_ps(_mm_set_ss(-0.0f), d);
    const __m128 one = _mm_set_ss(1.0f), tt = _mm_set1_ps(t);
    const __m128 oneMinusT = _mm_sub_ss(one, tt);
    __m128 k;  // (k0, k1 sign) in lanes 0 and 1; multiplying by sign is exact, so it may come first
    if (_mm_comigt_ss(_mm_sub_ss(one, c), _mm_set_ss(math::kEpsilon))) {
        const __m128 cc = _mm_mul_ss(c, c), x = _mm_sub_ss(one, cc);
        const __m128 sn = _mm_sqrt_ss(x);
        const __m128 theta = math::SlerpAngleRoundedOnce(c, cc, x, sn);
        const __m128 r = _mm_div_ss(one, sn);
        // ((1 - t) theta, t theta), their sines times (r, r sign).
        const __m128 angles = _mm_mul_ps(_mm_unpacklo_ps(oneMinusT, tt), Sse2Ops::Splat<0>(theta));
        k = _mm_mul_ps(math::SinRoundedOnce(angles), _mm_unpacklo_ps(r, _mm_xor_ps(r, negative)));
    } else {
        k = _mm_unpacklo_ps(oneMinusT, _mm_xor_ps(tt, negative));
    }
    simd::Store4(&out->x, _mm_add_ps(_mm_mul_ps(Sse2Ops::Splat<0>(k), a), _mm_mul_ps(Sse2Ops::Splat<1>(k), b)));
    return out;
}

}  // namespace zolk::plain
