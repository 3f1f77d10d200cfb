// Sine and slerp angle of floats, evaluated in double precision and rounded once to float: the same bits
// as rounding the C library's double results (the plain slerp's definition), at a fraction of their cost.
//
// A kernel's double result lies within a known relative distance of the true value, and the C library's
// within one unit in its last place, so both round to the same float unless a point halfway between two
// floats lies near the result. The kernels test for that with a slack wider than both errors together, and
// such an argument (a few in a hundred thousand), like every argument outside a kernel's range, takes the
// C library's function itself. tools/make_once_rounded_trig_tables.py derives the constants and the bounds.
//
// Sine: sin a = a + a^3 P(a^2) on |a| <= 1.6, P a Chebyshev fit of degree 5; relative error below
// 2^-41.1, slack 2^-39. The terms are summed in pairs from powers of a that are ready together, which
// keeps the dependent chain short.
//
// Slerp angle: atan2(sn, c) for c in [0, 1 - 2^-23] and sn the float square root of 1 - c c. With n the
// smaller and d the larger of the two, atan(n/d) = atan(p) + atan(u), u = (n - p d)/(d + p n), where
// the tangent point p comes from a table indexed by the exponent and four leading fraction bits of n^2.
// Which of c and sn is smaller is plain from c alone except near 1/sqrt 2, where either index serves, so
// the index is formed from c c or 1 - c c while the square root is still being taken. p is a multiple of
// 1/256, which makes p d and p n exact in double precision; |u| <= 0.00972, and u - u^3/3 + u^5/5 is
// within 2^-47.4 (relative) of atan(u); slack 2^-44. When c < sn the angle is pi/2 - atan(c/sn).
#pragma once

#include <emmintrin.h>

#include <cmath>

namespace zolk::math {

// The sine's constants in both lanes. Defined in the generated file: the compiler then loads each as a
// whole vector instead of loading one double and duplicating it.
struct OnceRoundedSinLanes {
    alignas(16) double coefficients[6][2];  // P's, lowest degree first
    alignas(16) double signBit[2], seriesLimit[2], slack[2];
};
extern const OnceRoundedSinLanes kOnceRoundedSinLanes;

inline constexpr int kSlerpAngleFirstExponent = 111;  // biased exponent of 2^-16
inline constexpr int kSlerpAngleRows = (127 - kSlerpAngleFirstExponent) << 4;
extern const double kSlerpAnglePoints[kSlerpAngleRows];  // p, multiples of 1/256
extern const double kSlerpAngleAtanOfPoints[kSlerpAngleRows];  // atan(p), nearest doubles
inline constexpr double kSlerpAngleSlack = 0x1p-44;

// The row of the table for n^2 (a float, or an approximation within a few units of one).
inline int SlerpAngleRow(__m128 smallerSquared)
{
    const __m128 clamped = _mm_max_ss(smallerSquared, _mm_set_ss(0x1p-16f));
    return (_mm_cvtsi128_si32(_mm_castps_si128(clamped)) >> 19) - (kSlerpAngleFirstExponent << 4);
}

inline float LibrarySin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }

inline float LibraryAtan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// Lanes 0 and 1 of rounded, those whose bit in settled is clear replaced by the library's sine of their
// angle. Out of line and cold: the fast path keeps its registers.
[[gnu::noinline, gnu::cold]] inline __m128 SinFromLibrary(__m128 rounded, __m128 angles, int settled)
{
    alignas(16) float r[4], angle[4];
    _mm_store_ps(r, rounded);
    _mm_store_ps(angle, angles);
    for (int lane = 0; lane < 2; ++lane)
        if (!(settled & (1 << lane)))
            r[lane] = LibrarySin(angle[lane]);
    return _mm_load_ps(r);
}

[[gnu::noinline, gnu::cold]] inline __m128 Atan2FromLibrary(__m128 y, __m128 x)
{
    return _mm_set_ss(LibraryAtan2(_mm_cvtss_f32(y), _mm_cvtss_f32(x)));
}

// The sines of lanes 0 and 1 of the angles, each as static_cast<float>(std::sin(static_cast<double>(a)));
// lanes 2 and 3 of the result are unspecified.
inline __m128 SinRoundedOnce(__m128 angles)
{
    const OnceRoundedSinLanes& k = kOnceRoundedSinLanes;
    const auto lanes = [](const double(&v)[2]) { return _mm_load_pd(v); };
    const __m128d sign = lanes(k.signBit);
    const __m128d signed_ = _mm_cvtps_pd(angles);
    // The polynomial runs on |a| and the sign is put back at the end, so that sin(-0) is -0.
    const __m128d a = _mm_andnot_pd(sign, signed_);
    const __m128d z = _mm_mul_pd(a, a), z2 = _mm_mul_pd(z, z);
    const __m128d a3 = _mm_mul_pd(a, z), a7 = _mm_mul_pd(a3, z2), a11 = _mm_mul_pd(a7, z2);
    const auto pair = [&](int i) {
        return _mm_add_pd(lanes(k.coefficients[i]), _mm_mul_pd(z, lanes(k.coefficients[i + 1])));
    };
    const __m128d magnitude = _mm_add_pd(_mm_add_pd(a, _mm_mul_pd(a3, pair(0))),
                                         _mm_add_pd(_mm_mul_pd(a7, pair(2)), _mm_mul_pd(a11, pair(4))));
    const __m128d y = _mm_xor_pd(magnitude, _mm_and_pd(signed_, sign));

    const __m128d slack = _mm_mul_pd(magnitude, lanes(k.slack));
    const __m128 low = _mm_cvtpd_ps(_mm_sub_pd(y, slack)), high = _mm_cvtpd_ps(_mm_add_pd(y, slack));
    const __m128d inRange = _mm_cmple_pd(a, lanes(k.seriesLimit));
    const int settled = _mm_movemask_ps(_mm_cmpeq_ps(low, high)) & _mm_movemask_pd(inRange);
    const __m128 rounded = _mm_cvtpd_ps(y);
    if (settled == 3) [[likely]]
        return rounded;
    return SinFromLibrary(rounded, angles, settled);
}

struct SinPair {
    float first, second;
};

// The sines of two floats at once, each as static_cast<float>(std::sin(static_cast<double>(a))).
inline SinPair SinRoundedOnce(float a0, float a1)
{
    const __m128 r = SinRoundedOnce(_mm_setr_ps(a0, a1, 0.0f, 0.0f));
    return {_mm_cvtss_f32(r), _mm_cvtss_f32(_mm_shuffle_ps(r, r, 1))};
}

// In lane 0: static_cast<float>(std::atan2(static_cast<double>(sn), static_cast<double>(c))), for c (in
// lane 0) in [0, 1 - 2^-23], cc = c c, x = 1 - cc and sn = sqrt(x), all in floats as slerp forms them.
inline __m128 SlerpAngleRoundedOnce(__m128 c, __m128 cc, __m128 x, __m128 sn)
{
    const __m128 cBelowSn = _mm_cmplt_ss(c, _mm_set_ss(0.70710677f));
    const int row = SlerpAngleRow(_mm_or_ps(_mm_and_ps(cBelowSn, cc), _mm_andnot_ps(cBelowSn, x)));
    const __m128d p = _mm_load_sd(&kSlerpAnglePoints[row]);
    const __m128d atanP = _mm_load_sd(&kSlerpAngleAtanOfPoints[row]);

    const __m128d n = _mm_cvtss_sd(_mm_setzero_pd(), _mm_min_ss(c, sn));
    const __m128d d = _mm_cvtss_sd(_mm_setzero_pd(), _mm_max_ss(c, sn));
    const __m128d u = _mm_div_sd(_mm_sub_sd(n, _mm_mul_sd(p, d)), _mm_add_sd(d, _mm_mul_sd(p, n)));
    // When c < sn, theta = (pi/2 - atan(p)) - (u - u^3/3 + u^5/5): the sign goes on u, the table value is
    // taken off pi/2 while the division runs. Selected by masks: the case is a coin toss for a branch.
    const __m128 swappedF = _mm_cmplt_ss(c, sn);
    const __m128d swapped = _mm_castps_pd(_mm_unpacklo_ps(swappedF, swappedF));
    const __m128d flip = _mm_and_pd(swapped, _mm_set_sd(-0.0));
    const __m128d base = _mm_add_sd(_mm_and_pd(swapped, _mm_set_sd(0x1.921fb54442d18p+0)), _mm_xor_pd(atanP, flip));
    const __m128d u2 = _mm_mul_sd(u, u), signedU = _mm_xor_pd(u, flip);
    const __m128d series = _mm_add_sd(_mm_set_sd(-1.0 / 3.0), _mm_mul_sd(u2, _mm_set_sd(1.0 / 5.0)));
    const __m128d theta = _mm_add_sd(_mm_add_sd(base, signedU), _mm_mul_sd(_mm_mul_sd(signedU, u2), series));

    const __m128d slack = _mm_mul_sd(theta, _mm_set_sd(kSlerpAngleSlack));
    const __m128 lowF = _mm_cvtsd_ss(_mm_setzero_ps(), _mm_sub_sd(theta, slack));
    const __m128 highF = _mm_cvtsd_ss(_mm_setzero_ps(), _mm_add_sd(theta, slack));
    if (!_mm_comieq_ss(lowF, highF)) [[unlikely]]
        return Atan2FromLibrary(sn, c);
    return _mm_cvtsd_ss(_mm_setzero_ps(), theta);
}

}  // namespace zolk::math
