// The SSE2 set's yaw-pitch-roll matrix: what the plain routine gives once this set is bound (this
// set's quaternion turned into a matrix by the plain formula), with the quaternion kept in a register
// and the matrix built a row at a time instead of through two more calls.
#include "zolk/math/sse2_set.h"
#include "zolk/math/sse_kernels.h"

namespace zolk::sse2 {

namespace {

using simd::Negate;
using simd::Swizzle;

// One row of the plain formula: lane by lane a +- b, where the lane `oneMinus` holds 1 - a instead of
// a; the fourth lane is 0. t = 2q, and each product pairs the same operands as the plain expression
// (2.0f * y * z is (2y) z), so every element rounds as it does there. Adding -0.0 leaves every value
// as it is, signed zeros included, so the lanes without the 1 take a unchanged.
template <int A0, int A1, int A2, int QA0, int QA1, int QA2, int B0, int B1, int B2, int QB0, int QB1, int QB2>
__m128 Row(__m128 t, __m128 q, int oneMinus, __m128 bSigns)
{
    const __m128 a = _mm_mul_ps(Swizzle<A0, A1, A2, A2>(t), Swizzle<QA0, QA1, QA2, QA2>(q));
    const __m128 b = _mm_mul_ps(Swizzle<B0, B1, B2, B2>(t), Swizzle<QB0, QB1, QB2, QB2>(q));
    const __m128 flip = Negate(oneMinus == 0, oneMinus == 1, oneMinus == 2, false);
    const __m128 one = _mm_setr_ps(oneMinus == 0 ? 1.0f : -0.0f, oneMinus == 1 ? 1.0f : -0.0f,
                                   oneMinus == 2 ? 1.0f : -0.0f, -0.0f);
    const __m128 first = _mm_add_ps(_mm_xor_ps(a, flip), one);
    return _mm_and_ps(_mm_add_ps(first, _mm_xor_ps(b, bSigns)), simd::XyzMask());
}

}  // namespace

ZolkMatrix* MatrixRotationYawPitchRoll(ZolkMatrix* out, float yaw, float pitch, float roll)
{
    const __m128 q = simd::YawPitchRollQuaternion<simd::Sse2Ops>(yaw, pitch, roll);
    const __m128 t = _mm_add_ps(q, q);
    constexpr int x = 0, y = 1, z = 2, w = 3;
    // m11 = 1 - 2yy - 2zz, m12 = 2xy + 2zw, m13 = 2xz - 2yw
    simd::Store4(out->m[0], Row<y, x, x, y, y, z, z, z, y, z, w, w>(t, q, 0, Negate(true, false, true, false)));
    // m21 = 2xy - 2zw, m22 = 1 - 2xx - 2zz, m23 = 2yz + 2xw
    simd::Store4(out->m[1], Row<x, x, y, y, x, z, z, z, x, w, z, w>(t, q, 1, Negate(true, true, false, false)));
    // m31 = 2xz + 2yw, m32 = 2yz - 2xw, m33 = 1 - 2xx - 2yy
    simd::Store4(out->m[2], Row<x, y, x, z, z, x, y, x, y, w, w, y>(t, q, 2, Negate(false, true, true, false)));
    simd::Store4(out->m[3], _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
    return out;
}

}  // namespace zolk::sse2
