// The slots of the SSE set. Its routines are compiled only in sse_set.cpp, which is built without
// SSE2, so that the set really runs on a processor with SSE alone; the SSE2 set starts from them.
#pragma once

#include "zolk/math/dispatch.h"

namespace zolk {

namespace sse {
ZOLK_MATH_SLOTS(ZOLK_DECLARE_MATH_SLOT)
}  // namespace sse

inline constexpr MathImplementationSet kSseSlots = {
    .Vec2Transform = &sse::Vec2Transform,
    .Vec3Transform = &sse::Vec3Transform,
    .Vec4Transform = &sse::Vec4Transform,
    .MatrixMultiply = &sse::MatrixMultiply,
    .MatrixMultiplyTranspose = &sse::MatrixMultiplyTranspose,
    .Vec2TransformNormal = &sse::Vec2TransformNormal,
    .Vec3TransformNormal = &sse::Vec3TransformNormal,
    .Vec3Normalize = &sse::Vec3Normalize,
    .Vec4Normalize = &sse::Vec4Normalize,
    .Vec2TransformCoord = &sse::Vec2TransformCoord,
    .Vec3TransformCoord = &sse::Vec3TransformCoord,
    .MatrixDeterminant = &sse::MatrixDeterminant,
    .PlaneFromPoints = &sse::PlaneFromPoints,
    .Vec4Cross = &sse::Vec4Cross,
    .Vec2Hermite = &sse::Vec2Hermite,
    .MatrixInverse = &sse::MatrixInverse,
    .QuaternionMultiply = &sse::QuaternionMultiply,
    .QuaternionNormalize = &sse::QuaternionNormalize,
    .PlaneNormalize = &sse::PlaneNormalize,
    .PlaneIntersectLine = &sse::PlaneIntersectLine,
    .QuaternionRotationMatrix = &sse::QuaternionRotationMatrix,
    .QuaternionRotationYawPitchRoll = &sse::QuaternionRotationYawPitchRoll,
    .MatrixShadow = &sse::MatrixShadow,
    .MatrixReflect = &sse::MatrixReflect,
    .QuaternionInverse = &sse::QuaternionInverse,
    .Vec2CatmullRom = &sse::Vec2CatmullRom,
    .Vec2BaryCentric = &sse::Vec2BaryCentric,
    .Vec3Hermite = &sse::Vec3Hermite,
    .Vec3CatmullRom = &sse::Vec3CatmullRom,
    .Vec3BaryCentric = &sse::Vec3BaryCentric,
    .Vec4Hermite = &sse::Vec4Hermite,
    .Vec4CatmullRom = &sse::Vec4CatmullRom,
    .Vec4BaryCentric = &sse::Vec4BaryCentric,
};

}  // namespace zolk
