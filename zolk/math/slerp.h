// Spherical linear interpolation, written once over the trigonometry that evaluates it, so that the
// plain routine (the C library's functions) and the fast one (the once-rounded kernels, which give the
// same bits) cannot drift apart in their arithmetic.
#pragma once

#include <xmmintrin.h>

#include <cmath>

#include "zolk/math/scalar.h"
#include "zolk/math/types.h"

namespace zolk::math {

// -1 if d < 0, else +1 (a NaN counts as positive). Made from the comparison's mask, because a branch
// on the sign of d would be a coin toss for the processor.
inline float ShorterArcSign(float d)
{
    const __m128 negative = _mm_cmplt_ss(_mm_set_ss(d), _mm_setzero_ps());
    return _mm_cvtss_f32(_mm_or_ps(_mm_set_ss(1.0f), _mm_and_ps(negative, _mm_set_ss(-0.0f))));
}

// Trig supplies Atan2(y, x) and SinOfBoth(a0, a1) -> {sin a0, sin a1}, each rounded once to float.
template <class Trig>
ZolkQuaternion* Slerp(ZolkQuaternion* out, const ZolkQuaternion* q1, const ZolkQuaternion* q2, float t)
{
    const ZolkQuaternion a = *q1, b = *q2;
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // Interpolating towards -q2 when the quaternions point apart takes the shorter arc.
    const float sign = ShorterArcSign(d);
    const float c = sign * d;
    float k0, k1;
    if (1.0f - c > kEpsilon) {
        const float sn = std::sqrt(1.0f - c * c);
        const float theta = Trig::Atan2(sn, c);
        const float r = 1.0f / sn;
        const auto [s0, s1] = Trig::SinOfBoth((1.0f - t) * theta, t * theta);
        k0 = s0 * r;
        k1 = s1 * r;
    } else {
        k0 = 1.0f - t;
        k1 = t;
    }
    k1 = k1 * sign;
    *out = {k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w};
    return out;
}

}  // namespace zolk::math
