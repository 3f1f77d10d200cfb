// The SSE2 set: the SSE routines where SSE2 adds nothing, SSE2 moves and shuffles elsewhere, and
// rotations about X and Y with the polynomial sine and cosine.
#include "zolk/math/sse2_set.h"
#include "zolk/math/dispatch.h"
#include "zolk/math/sse_kernels.h"
#include "zolk/math/sse_set.h"

namespace zolk {

namespace sse2 {

namespace {

// The matrix of a rotation in the plane of axes i and j (sine at (i, j)), the rest the identity.
ZolkMatrix* PlaneRotation(ZolkMatrix* out, float angle, int i, int j)
{
    const math::SinCos4 sc = math::SinCosPs(_mm_set1_ps(angle));
    const float s = _mm_cvtss_f32(sc.sin), c = _mm_cvtss_f32(sc.cos);
    alignas(16) float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    m[i][i] = c;
    m[i][j] = s;
    m[j][i] = -s;
    m[j][j] = c;
    for (int r = 0; r < 4; ++r)
        simd::Store4(out->m[r], _mm_load_ps(m[r]));
    return out;
}

}  // namespace

ZolkMatrix* MatrixRotationX(ZolkMatrix* out, float angle) { return PlaneRotation(out, angle, 1, 2); }
ZolkMatrix* MatrixRotationY(ZolkMatrix* out, float angle) { return PlaneRotation(out, angle, 2, 0); }

}  // namespace sse2

using simd::Sse2Ops;

constinit const MathImplementationSet Sse2Set = [] {
    MathImplementationSet set = kSseSlots;
    set.Vec3Transform = &simd::Vec3Transform<Sse2Ops>;
    set.Vec4Transform = &simd::Vec4Transform<Sse2Ops>;
    set.MatrixMultiply = &simd::MatrixMultiply<Sse2Ops>;
    set.MatrixMultiplyTranspose = &simd::MatrixMultiplyTranspose<Sse2Ops>;
    set.Vec3TransformNormal = &simd::Vec3TransformNormal<Sse2Ops>;
    set.Vec3Normalize = &simd::Vec3Normalize<Sse2Ops>;
    set.Vec3TransformCoord = &simd::Vec3TransformCoord<Sse2Ops>;
    set.MatrixDeterminant = &simd::MatrixDeterminant<Sse2Ops>;
    set.PlaneFromPoints = &simd::PlaneFromPoints<Sse2Ops>;
    set.Vec4Cross = &simd::Vec4Cross<Sse2Ops>;
    set.MatrixInverse = &simd::MatrixInverse<Sse2Ops>;
    set.PlaneNormalize = &simd::PlaneNormalize<Sse2Ops>;
    set.QuaternionRotationMatrix = &simd::QuaternionRotationMatrix<Sse2Ops>;
    set.QuaternionRotationYawPitchRoll = &simd::QuaternionRotationYawPitchRoll<Sse2Ops>;
    set.MatrixShadow = &simd::MatrixShadow<Sse2Ops>;
    set.MatrixReflect = &simd::MatrixReflect<Sse2Ops>;
    set.MatrixRotationX = &sse2::MatrixRotationX;
    set.MatrixRotationY = &sse2::MatrixRotationY;
    // The SSE inverse of a quaternion has no SSE2 counterpart: the x87 or plain routine stays.
    set.QuaternionInverse = nullptr;
    return set;
}();

}  // namespace zolk
