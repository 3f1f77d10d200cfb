// Sine and arc tangent of floats, evaluated in double precision and rounded once to float: the same
// bits as rounding the C library's double results (the plain routines' Sin and Atan2), at a fraction of
// their cost.
//
// Each kernel keeps its double result within 2^-50 of the true value (relative), and the C library's
// result is within one unit in the last place, so both round to the same float unless the true value
// lies within 2^-46 (relative) of a point halfway between two floats. That is tested for, and such an
// argument (a few in ten million), like every argument outside a kernel's range, takes the C library's
// function itself.
//
// The sine sums its Taylor series to the a^19 term for |a| <= 1.6 (slerp's angles lie within pi/2; the
// first term left out is below 2^-51 of the result there). The arc tangent of y/x, y > 0 and x >= 0,
// takes the smaller of the two over the larger, splits off the nearest multiple c of 1/16 through
// atan(r) = atan(c) + atan((r - c)/(1 + c r)), whose numerator and denominator are exact in double
// precision, and sums the series of the rest (|u| <= 0.035) to the u^9 term.
#pragma once

#include <emmintrin.h>

#include <cmath>

namespace zolk::math {

inline constexpr int kAtanTableSize = 17;  // k/16 for k = 0 ... 16, up to 1

// atan(k/16), rounded to nearest double.
extern const double kAtanOfSixteenths[kAtanTableSize];

// A result is rounded only when no point halfway between two floats lies within this relative distance.
inline constexpr double kRoundingSlack = 0x1p-46;

struct SinPair {
    float first, second;
};

// The largest argument of the sine's series; beyond it the C library's sine is called.
inline constexpr double kSinSeriesLimit = 1.6;

// The sines of lanes 0 and 1 of the angles, each as static_cast<float>(std::sin(static_cast<double>(a)));
// lanes 2 and 3 of the result are unspecified.
inline __m128 SinRoundedOnce(__m128 angles)
{
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d signed_ = _mm_cvtps_pd(angles);
    // The series runs on |a| and the sign is put back at the end, so that sin(-0) is -0.
    const __m128d a = _mm_andnot_pd(sign, signed_);
    // sin a = a + a z Q(z) with z = a^2 and Q the Taylor series from -1/3! to -z^8/19!, in Estrin's scheme.
    const __m128d z = _mm_mul_pd(a, a), z2 = _mm_mul_pd(z, z), z4 = _mm_mul_pd(z2, z2), z8 = _mm_mul_pd(z4, z4);
    const auto pair = [z](double c0, double c1) { return _mm_add_pd(_mm_set1_pd(c0), _mm_mul_pd(z, _mm_set1_pd(c1))); };
    const __m128d q0 = _mm_add_pd(pair(-0x1.5555555555555p-3, 0x1.1111111111111p-7),
                                  _mm_mul_pd(z2, pair(-0x1.a01a01a01a01ap-13, 0x1.71de3a556c734p-19)));
    const __m128d q1 = _mm_add_pd(pair(-0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33),
                                  _mm_mul_pd(z2, pair(-0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49)));
    const __m128d q = _mm_add_pd(_mm_add_pd(q0, _mm_mul_pd(z4, q1)), _mm_mul_pd(z8, _mm_set1_pd(-0x1.2f49b46814157p-57)));
    const __m128d magnitude = _mm_add_pd(a, _mm_mul_pd(_mm_mul_pd(a, z), q));
    const __m128d y = _mm_xor_pd(magnitude, _mm_and_pd(signed_, sign));

    const __m128d slack = _mm_mul_pd(magnitude, _mm_set1_pd(kRoundingSlack));
    const __m128 low = _mm_cvtpd_ps(_mm_sub_pd(y, slack)), high = _mm_cvtpd_ps(_mm_add_pd(y, slack));
    const __m128d inRange = _mm_cmple_pd(a, _mm_set1_pd(kSinSeriesLimit));
    const int settled = _mm_movemask_ps(_mm_cmpeq_ps(low, high)) & _mm_movemask_pd(inRange);
    const __m128 rounded = _mm_cvtpd_ps(y);
    if (settled == 3) [[likely]]
        return rounded;
    alignas(16) float r[4], angle[4];
    _mm_store_ps(r, rounded);
    _mm_store_ps(angle, angles);
    for (int lane = 0; lane < 2; ++lane)
        if (!(settled & (1 << lane)))
            r[lane] = static_cast<float>(std::sin(static_cast<double>(angle[lane])));
    return _mm_load_ps(r);
}

// The sines of two floats at once, each as static_cast<float>(std::sin(static_cast<double>(a))).
inline SinPair SinRoundedOnce(float a0, float a1)
{
    const __m128 r = SinRoundedOnce(_mm_setr_ps(a0, a1, 0.0f, 0.0f));
    return {_mm_cvtss_f32(r), _mm_cvtss_f32(_mm_shuffle_ps(r, r, 1))};
}

inline float LibraryAtan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// In lane 0: static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))).
inline __m128 Atan2RoundedOnce(__m128 yF, __m128 xF)
{
    const float y = _mm_cvtss_f32(yF), x = _mm_cvtss_f32(xF);
    // The larger argument stays where the reciprocal estimate is a normal number with its full precision.
    const float larger = y > x ? y : x;
    if (!(y > 0.0f && x >= 0.0f && larger >= 0x1p-100f && larger <= 0x1p100f)) [[unlikely]]
        return _mm_set_ss(LibraryAtan2(y, x));
    // atan2(y, x) = pi/2 - atan(x/y) when y > x, so the ratio in the series is at most 1. Selecting by
    // masks rather than branching keeps a data-dependent branch out of the routine.
    const __m128 numeratorF = _mm_min_ss(xF, yF), denominatorF = _mm_max_ss(xF, yF);
    // Any multiple of 1/16 within 1/32 + 1/256 of the ratio serves (the series is good to |u| <= 0.035), so
    // the reciprocal estimate (relative error below 2^-11) is precise enough to choose it. Adding 1.5 * 2^23
    // rounds 16 times the ratio to an integer k, which the low bits of the sum then hold.
    const __m128 shift = _mm_set_ss(12582912.0f);
    const __m128 shifted =
        _mm_add_ss(_mm_mul_ss(_mm_mul_ss(numeratorF, _mm_set_ss(16.0f)), _mm_rcp_ss(denominatorF)), shift);
    const int k = _mm_cvtsi128_si32(_mm_castps_si128(shifted)) & 0x1F;
    const __m128d c = _mm_cvtss_sd(_mm_setzero_pd(), _mm_mul_ss(_mm_sub_ss(shifted, shift), _mm_set_ss(0.0625f)));
    const __m128d numerator = _mm_cvtss_sd(_mm_setzero_pd(), numeratorF);
    const __m128d denominator = _mm_cvtss_sd(_mm_setzero_pd(), denominatorF);
    // Both differences are exact: the operands are floats and c has four fraction bits.
    const __m128d u = _mm_div_sd(_mm_sub_sd(numerator, _mm_mul_sd(c, denominator)),
                                 _mm_add_sd(denominator, _mm_mul_sd(c, numerator)));
    // Swapped, theta = (pi/2 - atan(c)) - (u - u^3/3 + ...), else atan(c) + (u - u^3/3 + ...): the sign
    // goes on u and the odd terms, the table value is taken off pi/2 while the division runs.
    const __m128d swapped = _mm_castps_pd(_mm_shuffle_ps(_mm_cmplt_ss(xF, yF), _mm_cmplt_ss(xF, yF), 0));
    const __m128d flip = _mm_and_pd(swapped, _mm_set_sd(-0.0));
    const __m128d atanC = _mm_set_sd(kAtanOfSixteenths[k]);
    const __m128d base = _mm_add_sd(_mm_and_pd(swapped, _mm_set_sd(0x1.921fb54442d18p+0)), _mm_xor_pd(atanC, flip));
    // -u^3/3 + u^5/5 - u^7/7 + u^9/9 as u^3 times a polynomial in u^2, its halves side by side.
    const __m128d u2 = _mm_mul_sd(u, u), u4 = _mm_mul_sd(u2, u2), signedU = _mm_xor_pd(u, flip);
    const __m128d low = _mm_add_sd(_mm_set_sd(-1.0 / 3.0), _mm_mul_sd(u2, _mm_set_sd(1.0 / 5.0)));
    const __m128d high = _mm_add_sd(_mm_set_sd(-1.0 / 7.0), _mm_mul_sd(u2, _mm_set_sd(1.0 / 9.0)));
    const __m128d series = _mm_add_sd(low, _mm_mul_sd(u4, high));
    const __m128d theta = _mm_add_sd(_mm_add_sd(base, signedU), _mm_mul_sd(_mm_mul_sd(signedU, u2), series));

    const __m128d slack = _mm_mul_sd(theta, _mm_set_sd(kRoundingSlack));
    const __m128 lowF = _mm_cvtsd_ss(_mm_setzero_ps(), _mm_sub_sd(theta, slack));
    const __m128 highF = _mm_cvtsd_ss(_mm_setzero_ps(), _mm_add_sd(theta, slack));
    if (!_mm_comieq_ss(lowF, highF)) [[unlikely]]
        return _mm_set_ss(LibraryAtan2(y, x));
    return _mm_cvtsd_ss(_mm_setzero_ps(), theta);
}

inline float Atan2RoundedOnce(float y, float x)
{
    return _mm_cvtss_f32(Atan2RoundedOnce(_mm_set_ss(y), _mm_set_ss(x)));
}

}  // namespace zolk::math
