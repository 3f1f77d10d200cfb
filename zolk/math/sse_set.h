// The slots of the SSE set, visible at compile time so that the SSE2 set can start from them.
#pragma once

#include "zolk/math/dispatch.h"
#include "zolk/math/sse_kernels.h"

namespace zolk {

using simd::SseOps;

inline constexpr MathImplementationSet kSseSlots = {
    .Vec2Transform = &simd::Vec2Transform<SseOps>,
    .Vec3Transform = &simd::Vec3Transform<SseOps>,
    .Vec4Transform = &simd::Vec4Transform<SseOps>,
    .MatrixMultiply = &simd::MatrixMultiply<SseOps>,
    .MatrixMultiplyTranspose = &simd::MatrixMultiplyTranspose<SseOps>,
    .Vec2TransformNormal = &simd::Vec2TransformNormal<SseOps>,
    .Vec3TransformNormal = &simd::Vec3TransformNormal<SseOps>,
    .Vec3Normalize = &simd::Vec3Normalize<SseOps>,
    .Vec4Normalize = &simd::Vec4Normalize<SseOps>,
    .Vec2TransformCoord = &simd::Vec2TransformCoord<SseOps>,
    .Vec3TransformCoord = &simd::Vec3TransformCoord<SseOps>,
    .MatrixDeterminant = &simd::MatrixDeterminant<SseOps>,
    .PlaneFromPoints = &simd::PlaneFromPoints<SseOps>,
    .Vec4Cross = &simd::Vec4Cross<SseOps>,
    .Vec2Hermite = &simd::Hermite<SseOps, ZolkVector2>,
    .MatrixInverse = &simd::MatrixInverse<SseOps>,
    .QuaternionMultiply = &simd::QuaternionMultiply<SseOps>,
    .QuaternionNormalize = &simd::QuaternionNormalize<SseOps>,
    .PlaneNormalize = &simd::PlaneNormalize<SseOps>,
    .PlaneIntersectLine = &simd::PlaneIntersectLine<SseOps>,
    .QuaternionRotationMatrix = &simd::QuaternionRotationMatrix<SseOps>,
    .QuaternionRotationYawPitchRoll = &simd::QuaternionRotationYawPitchRoll<SseOps>,
    .MatrixShadow = &simd::MatrixShadow<SseOps>,
    .MatrixReflect = &simd::MatrixReflect<SseOps>,
    .QuaternionInverse = &simd::QuaternionInverse<SseOps>,
    .Vec2CatmullRom = &simd::CatmullRom<SseOps, ZolkVector2>,
    .Vec2BaryCentric = &simd::BaryCentric<SseOps, ZolkVector2>,
    .Vec3Hermite = &simd::Hermite<SseOps, ZolkVector3>,
    .Vec3CatmullRom = &simd::CatmullRom<SseOps, ZolkVector3>,
    .Vec3BaryCentric = &simd::BaryCentric<SseOps, ZolkVector3>,
    .Vec4Hermite = &simd::Hermite<SseOps, ZolkVector4>,
    .Vec4CatmullRom = &simd::CatmullRom<SseOps, ZolkVector4>,
    .Vec4BaryCentric = &simd::BaryCentric<SseOps, ZolkVector4>,
};

}  // namespace zolk
