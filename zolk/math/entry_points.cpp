// The dispatched entry points: each only calls the implementation its slot holds.
#include "zolk/math/dispatch_table.h"

using V2 = ZolkVector2;
using V3 = ZolkVector3;
using V4 = ZolkVector4;
using Q = ZolkQuaternion;
using M = ZolkMatrix;
using P = ZolkPlane;

// The slot's pointer type is this function's own type, so changing the parameter list in the
// header changes the slot as well, and a forwarder that no longer matches fails to compile.
V4* ZolkVec2Transform(V4* o, const V2* v, const M* m) { return ZOLK_MATH_BOUND(Vec2Transform)(o, v, m); }
// Before any binding the slot holds its first-call stub, so the first call through any of these
// forwarders binds the whole table and then goes on to the implementation.
V4* ZolkVec3Transform(V4* o, const V3* v, const M* m) { return ZOLK_MATH_BOUND(Vec3Transform)(o, v, m); }
V4* ZolkVec4Transform(V4* o, const V4* v, const M* m) { return ZOLK_MATH_BOUND(Vec4Transform)(o, v, m); }
// The slot is loaded on every call, so a rebinding by InitMathDispatch or
// ResetMathDispatchForTesting takes effect from the next call on.
M* ZolkMatrixMultiply(M* o, const M* a, const M* b) { return ZOLK_MATH_BOUND(MatrixMultiply)(o, a, b); }
M* ZolkMatrixMultiplyTranspose(M* o, const M* a, const M* b)
{
    return ZOLK_MATH_BOUND(MatrixMultiplyTranspose)(o, a, b);
}
V2* ZolkVec2TransformNormal(V2* o, const V2* v, const M* m) { return ZOLK_MATH_BOUND(Vec2TransformNormal)(o, v, m); }
V3* ZolkVec3TransformNormal(V3* o, const V3* v, const M* m) { return ZOLK_MATH_BOUND(Vec3TransformNormal)(o, v, m); }
// LookAlong in matrix.cpp calls this with o equal to v, normalising in place.
V3* ZolkVec3Normalize(V3* o, const V3* v) { return ZOLK_MATH_BOUND(Vec3Normalize)(o, v); }
V4* ZolkVec4Normalize(V4* o, const V4* v) { return ZOLK_MATH_BOUND(Vec4Normalize)(o, v); }
V2* ZolkVec2TransformCoord(V2* o, const V2* v, const M* m) { return ZOLK_MATH_BOUND(Vec2TransformCoord)(o, v, m); }
V3* ZolkVec3TransformCoord(V3* o, const V3* v, const M* m) { return ZOLK_MATH_BOUND(Vec3TransformCoord)(o, v, m); }
// Returns a float rather than an output pointer; the value comes straight from the bound
// implementation.
float ZolkMatrixDeterminant(const M* m) { return ZOLK_MATH_BOUND(MatrixDeterminant)(m); }
P* ZolkPlaneFromPointNormal(P* o, const V3* p, const V3* n) { return ZOLK_MATH_BOUND(PlaneFromPointNormal)(o, p, n); }
P* ZolkPlaneFromPoints(P* o, const V3* a, const V3* b, const V3* c)
{
    return ZOLK_MATH_BOUND(PlaneFromPoints)(o, a, b, c);
}
// All six arguments, viewport included, pass through in the order the slot type declares, and
// nothing is checked here.
V3* ZolkVec3Project(V3* o, const V3* v, const D3DVIEWPORT8* vp, const M* proj, const M* view, const M* world)
{
    return ZOLK_MATH_BOUND(Vec3Project)(o, v, vp, proj, view, world);
}
V3* ZolkVec3Unproject(V3* o, const V3* v, const D3DVIEWPORT8* vp, const M* proj, const M* view, const M* world)
{
    return ZOLK_MATH_BOUND(Vec3Unproject)(o, v, vp, proj, view, world);
}
V4* ZolkVec4Cross(V4* o, const V4* u, const V4* v, const V4* w) { return ZOLK_MATH_BOUND(Vec4Cross)(o, u, v, w); }
V2* ZolkVec2Hermite(V2* o, const V2* v1, const V2* t1, const V2* v2, const V2* t2, float s)
{
    return ZOLK_MATH_BOUND(Vec2Hermite)(o, v1, t1, v2, t2, s);
}
// A null result from the bound implementation, which the header documents for a singular matrix,
// passes straight back to the caller.
M* ZolkMatrixInverse(M* o, float* det, const M* m) { return ZOLK_MATH_BOUND(MatrixInverse)(o, det, m); }
Q* ZolkQuaternionMultiply(Q* o, const Q* a, const Q* b) { return ZOLK_MATH_BOUND(QuaternionMultiply)(o, a, b); }
Q* ZolkQuaternionNormalize(Q* o, const Q* q) { return ZOLK_MATH_BOUND(QuaternionNormalize)(o, q); }
P* ZolkPlaneNormalize(P* o, const P* p) { return ZOLK_MATH_BOUND(PlaneNormalize)(o, p); }
V3* ZolkPlaneIntersectLine(V3* o, const P* p, const V3* v1, const V3* v2)
{
    return ZOLK_MATH_BOUND(PlaneIntersectLine)(o, p, v1, v2);
}
// Returns nothing, so the results reach the caller only through axis and angle.
void ZolkQuaternionToAxisAngle(const Q* q, V3* axis, float* angle)
{
    ZOLK_MATH_BOUND(QuaternionToAxisAngle)(q, axis, angle);
}
// Which algorithm builds the quaternion depends on the set bound to slot 24.
Q* ZolkQuaternionRotationMatrix(Q* o, const M* m) { return ZOLK_MATH_BOUND(QuaternionRotationMatrix)(o, m); }
Q* ZolkQuaternionRotationYawPitchRoll(Q* o, float yaw, float pitch, float roll)
{
    return ZOLK_MATH_BOUND(QuaternionRotationYawPitchRoll)(o, yaw, pitch, roll);
}
M* ZolkMatrixTranslation(M* o, float x, float y, float z) { return ZOLK_MATH_BOUND(MatrixTranslation)(o, x, y, z); }
M* ZolkMatrixShadow(M* o, const V4* light, const P* p) { return ZOLK_MATH_BOUND(MatrixShadow)(o, light, p); }
M* ZolkMatrixReflect(M* o, const P* p) { return ZOLK_MATH_BOUND(MatrixReflect)(o, p); }
Q* ZolkQuaternionRotationAxis(Q* o, const V3* axis, float angle)
{
    return ZOLK_MATH_BOUND(QuaternionRotationAxis)(o, axis, angle);
}
// The three axis rotations have separate slots, 30 to 32, so a set may replace one without the
// others.
M* ZolkMatrixRotationX(M* o, float angle) { return ZOLK_MATH_BOUND(MatrixRotationX)(o, angle); }
M* ZolkMatrixRotationY(M* o, float angle) { return ZOLK_MATH_BOUND(MatrixRotationY)(o, angle); }
M* ZolkMatrixRotationZ(M* o, float angle) { return ZOLK_MATH_BOUND(MatrixRotationZ)(o, angle); }
M* ZolkMatrixScaling(M* o, float sx, float sy, float sz) { return ZOLK_MATH_BOUND(MatrixScaling)(o, sx, sy, sz); }
P* ZolkPlaneTransform(P* o, const P* p, const M* m) { return ZOLK_MATH_BOUND(PlaneTransform)(o, p, m); }
// t is forwarded unchanged; any range rule for it belongs to the bound implementation.
Q* ZolkQuaternionSlerp(Q* o, const Q* a, const Q* b, float t) { return ZOLK_MATH_BOUND(QuaternionSlerp)(o, a, b, t); }
Q* ZolkQuaternionBaryCentric(Q* o, const Q* a, const Q* b, const Q* c, float f, float g)
{
    return ZOLK_MATH_BOUND(QuaternionBaryCentric)(o, a, b, c, f, g);
}
M* ZolkMatrixTranspose(M* o, const M* m) { return ZOLK_MATH_BOUND(MatrixTranspose)(o, m); }
M* ZolkMatrixRotationQuaternion(M* o, const Q* q) { return ZOLK_MATH_BOUND(MatrixRotationQuaternion)(o, q); }
// All six optional pointers pass through unchanged, null ones included. The header makes each one
// optional, so the bound implementation has to accept null.
M* ZolkMatrixTransformation(M* o, const V3* sc, const Q* sr, const V3* s, const V3* rc, const Q* r, const V3* t)
{
    return ZOLK_MATH_BOUND(MatrixTransformation)(o, sc, sr, s, rc, r, t);
}
M* ZolkMatrixRotationYawPitchRoll(M* o, float yaw, float pitch, float roll)
{
    return ZOLK_MATH_BOUND(MatrixRotationYawPitchRoll)(o, yaw, pitch, roll);
}
M* ZolkMatrixAffineTransformation(M* o, float s, const V3* rc, const Q* r, const V3* t)
{
    return ZOLK_MATH_BOUND(MatrixAffineTransformation)(o, s, rc, r, t);
}
M* ZolkMatrixRotationAxis(M* o, const V3* axis, float angle)
{
    return ZOLK_MATH_BOUND(MatrixRotationAxis)(o, axis, angle);
}
Q* ZolkQuaternionSquad(Q* o, const Q* q1, const Q* a, const Q* b, const Q* c, float t)
{
    return ZOLK_MATH_BOUND(QuaternionSquad)(o, q1, a, b, c, t);
}
Q* ZolkQuaternionInverse(Q* o, const Q* q) { return ZOLK_MATH_BOUND(QuaternionInverse)(o, q); }
// Three outputs, a, b and c, come first here, ahead of the four input quaternions.
void ZolkQuaternionSquadSetup(Q* a, Q* b, Q* c, const Q* q0, const Q* q1, const Q* q2, const Q* q3)
{
    ZOLK_MATH_BOUND(QuaternionSquadSetup)(a, b, c, q0, q1, q2, q3);
}
// Slot 46 comes after the quaternion slots even though Vec3Normalize and Vec4Normalize sit at 7
// and 8. Slot order follows ZOLK_MATH_SLOTS, not the order of these definitions.
V2* ZolkVec2Normalize(V2* o, const V2* v) { return ZOLK_MATH_BOUND(Vec2Normalize)(o, v); }
V2* ZolkVec2CatmullRom(V2* o, const V2* v0, const V2* v1, const V2* v2, const V2* v3, float s)
{
    return ZOLK_MATH_BOUND(Vec2CatmullRom)(o, v0, v1, v2, v3, s);
}
V2* ZolkVec2BaryCentric(V2* o, const V2* v1, const V2* v2, const V2* v3, float f, float g)
{
    return ZOLK_MATH_BOUND(Vec2BaryCentric)(o, v1, v2, v3, f, g);
}
V3* ZolkVec3Hermite(V3* o, const V3* v1, const V3* t1, const V3* v2, const V3* t2, float s)
{
    return ZOLK_MATH_BOUND(Vec3Hermite)(o, v1, t1, v2, t2, s);
}
V3* ZolkVec3CatmullRom(V3* o, const V3* v0, const V3* v1, const V3* v2, const V3* v3, float s)
{
    return ZOLK_MATH_BOUND(Vec3CatmullRom)(o, v0, v1, v2, v3, s);
}
V3* ZolkVec3BaryCentric(V3* o, const V3* v1, const V3* v2, const V3* v3, float f, float g)
{
    return ZOLK_MATH_BOUND(Vec3BaryCentric)(o, v1, v2, v3, f, g);
}
V4* ZolkVec4Hermite(V4* o, const V4* v1, const V4* t1, const V4* v2, const V4* t2, float s)
{
    return ZOLK_MATH_BOUND(Vec4Hermite)(o, v1, t1, v2, t2, s);
}
V4* ZolkVec4CatmullRom(V4* o, const V4* v0, const V4* v1, const V4* v2, const V4* v3, float s)
{
    return ZOLK_MATH_BOUND(Vec4CatmullRom)(o, v0, v1, v2, v3, s);
}
V4* ZolkVec4BaryCentric(V4* o, const V4* v1, const V4* v2, const V4* v3, float f, float g)
{
    return ZOLK_MATH_BOUND(Vec4BaryCentric)(o, v1, v2, v3, f, g);
}
Q* ZolkQuaternionLn(Q* o, const Q* q) { return ZOLK_MATH_BOUND(QuaternionLn)(o, q); }
// Ln at slot 55 and Exp at slot 56 close the slot list. A new entry point takes slot 57, and
// kMathSlotCount must grow with it or the size assertion in dispatch.cpp fails.
Q* ZolkQuaternionExp(Q* o, const Q* q) { return ZOLK_MATH_BOUND(QuaternionExp)(o, q); }
