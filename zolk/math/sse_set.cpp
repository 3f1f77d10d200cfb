// The SSE set: the routines of sse_kernels.h with single-precision moves, broadcasts and sines. This
// file is built without SSE2 (see CMakeLists.txt), so the compiler refuses any instruction that an
// SSE-only processor lacks; the kernels are instantiated for SseOps here and nowhere else.
#include "zolk/math/sse_set.h"

#include "zolk/math/sse_kernels.h"

using V2 = ZolkVector2;
using V3 = ZolkVector3;
using V4 = ZolkVector4;
using Q = ZolkQuaternion;
using M = ZolkMatrix;
using P = ZolkPlane;

namespace zolk {

namespace sse {

using simd::SseOps;

// Each wrapper passes its pointers and scalars unchanged to the simd kernel of the same name,
// instantiated with SseOps, and returns whatever that kernel returns. The signatures must match
// the declarations that ZOLK_MATH_SLOTS generates in sse_set.h, because kSseSlots takes these
// functions' addresses.
V4* Vec2Transform(V4* o, const V2* v, const M* m) { return simd::Vec2Transform<SseOps>(o, v, m); }
V4* Vec3Transform(V4* o, const V3* v, const M* m) { return simd::Vec3Transform<SseOps>(o, v, m); }
V4* Vec4Transform(V4* o, const V4* v, const M* m) { return simd::Vec4Transform<SseOps>(o, v, m); }
M* MatrixMultiply(M* o, const M* a, const M* b) { return simd::MatrixMultiply<SseOps>(o, a, b); }
M* MatrixMultiplyTranspose(M* o, const M* a, const M* b) { return simd::MatrixMultiplyTranspose<SseOps>(o, a, b); }
V2* Vec2TransformNormal(V2* o, const V2* v, const M* m) { return simd::Vec2TransformNormal<SseOps>(o, v, m); }
V3* Vec3TransformNormal(V3* o, const V3* v, const M* m) { return simd::Vec3TransformNormal<SseOps>(o, v, m); }
V3* Vec3Normalize(V3* o, const V3* v) { return simd::Vec3Normalize<SseOps>(o, v); }
V4* Vec4Normalize(V4* o, const V4* v) { return simd::Vec4Normalize<SseOps>(o, v); }
V2* Vec2TransformCoord(V2* o, const V2* v, const M* m) { return simd::Vec2TransformCoord<SseOps>(o, v, m); }
V3* Vec3TransformCoord(V3* o, const V3* v, const M* m) { return simd::Vec3TransformCoord<SseOps>(o, v, m); }
// Unlike the other slots, the determinant is returned by value and there is no output pointer.
float MatrixDeterminant(const M* m) { return simd::MatrixDeterminant<SseOps>(m); }
P* PlaneFromPoints(P* o, const V3* a, const V3* b, const V3* c) { return simd::PlaneFromPoints<SseOps>(o, a, b, c); }
V4* Vec4Cross(V4* o, const V4* u, const V4* v, const V4* w) { return simd::Vec4Cross<SseOps>(o, u, v, w); }
// The det pointer is passed straight through, so any handling of it, including null, is up to the
// kernel.
M* MatrixInverse(M* o, float* det, const M* m) { return simd::MatrixInverse<SseOps>(o, det, m); }
Q* QuaternionMultiply(Q* o, const Q* a, const Q* b) { return simd::QuaternionMultiply<SseOps>(o, a, b); }
Q* QuaternionNormalize(Q* o, const Q* q) { return simd::QuaternionNormalize<SseOps>(o, q); }
P* PlaneNormalize(P* o, const P* p) { return simd::PlaneNormalize<SseOps>(o, p); }
V3* PlaneIntersectLine(V3* o, const P* p, const V3* v1, const V3* v2)
{
    return simd::PlaneIntersectLine<SseOps>(o, p, v1, v2);
}
Q* QuaternionRotationMatrix(Q* o, const M* m) { return simd::QuaternionRotationMatrix<SseOps>(o, m); }
// The angles are forwarded in the same yaw, pitch, roll order the caller gives them.
Q* QuaternionRotationYawPitchRoll(Q* o, float yaw, float pitch, float roll)
{
    return simd::QuaternionRotationYawPitchRoll<SseOps>(o, yaw, pitch, roll);
}
M* MatrixShadow(M* o, const V4* light, const P* p) { return simd::MatrixShadow<SseOps>(o, light, p); }
M* MatrixReflect(M* o, const P* p) { return simd::MatrixReflect<SseOps>(o, p); }
Q* QuaternionInverse(Q* o, const Q* q) { return simd::QuaternionInverse<SseOps>(o, q); }
V2* Vec2Hermite(V2* o, const V2* v1, const V2* t1, const V2* v2, const V2* t2, float s)
{
    // The spline and barycentric kernels have no Vec2, Vec3 or Vec4 prefix. The pointer types of
    // the arguments select the two-, three- or four-component form, so each of these wrappers for
    // V2, V3 and V4 reaches the same kernel name.
    return simd::Hermite<SseOps>(o, v1, t1, v2, t2, s);
}
V2* Vec2CatmullRom(V2* o, const V2* v0, const V2* v1, const V2* v2, const V2* v3, float s)
{
    return simd::CatmullRom<SseOps>(o, v0, v1, v2, v3, s);
}
V2* Vec2BaryCentric(V2* o, const V2* v1, const V2* v2, const V2* v3, float f, float g)
{
    return simd::BaryCentric<SseOps>(o, v1, v2, v3, f, g);
}
V3* Vec3Hermite(V3* o, const V3* v1, const V3* t1, const V3* v2, const V3* t2, float s)
{
    return simd::Hermite<SseOps>(o, v1, t1, v2, t2, s);
}
V3* Vec3CatmullRom(V3* o, const V3* v0, const V3* v1, const V3* v2, const V3* v3, float s)
{
    return simd::CatmullRom<SseOps>(o, v0, v1, v2, v3, s);
}
V3* Vec3BaryCentric(V3* o, const V3* v1, const V3* v2, const V3* v3, float f, float g)
{
    return simd::BaryCentric<SseOps>(o, v1, v2, v3, f, g);
}
V4* Vec4Hermite(V4* o, const V4* v1, const V4* t1, const V4* v2, const V4* t2, float s)
{
    return simd::Hermite<SseOps>(o, v1, t1, v2, t2, s);
}
V4* Vec4CatmullRom(V4* o, const V4* v0, const V4* v1, const V4* v2, const V4* v3, float s)
{
    return simd::CatmullRom<SseOps>(o, v0, v1, v2, v3, s);
}
V4* Vec4BaryCentric(V4* o, const V4* v1, const V4* v2, const V4* v3, float f, float g)
{
    return simd::BaryCentric<SseOps>(o, v1, v2, v3, f, g);
}

}  // namespace sse

// SseSet is a copy of the inline constexpr kSseSlots. Because of constinit, the table is filled at
// compile time, so it is complete before any dynamic initializer in another translation unit reads
// it.
constinit const MathImplementationSet SseSet = kSseSlots;

}  // namespace zolk
