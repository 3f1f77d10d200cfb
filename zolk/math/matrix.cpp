// The matrix functions that are not dispatched: identity, view and projection matrices.
#include "zolk/math/matrix.h"

#include "zolk/math/scalar.h"
#include "zolk/math/vector.h"

namespace {

// In LookAlong, up × z gives the camera's x axis, and z × x gives y.
ZolkVector3 Cross(const ZolkVector3& a, const ZolkVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const ZolkVector3& a, const ZolkVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// forward is the unnormalised viewing direction: at - eye (left-handed) or eye - at (right-handed).
ZolkMatrix* LookAlong(ZolkMatrix* out, const ZolkVector3& eye, ZolkVector3 z, const ZolkVector3& up)
{
    // z is a copy, so normalising it in place leaves the caller's vectors alone. The call goes
    // through the dispatched Vec3Normalize.
    ZolkVec3Normalize(&z, &z);
    ZolkVector3 x = Cross(up, z);
    // up need not be unit length or at right angles to z, because the cross product is normalised
    // here.
    ZolkVec3Normalize(&x, &x);
    // y needs no normalising, being the cross of two orthonormal vectors. The axes become the
    // columns of the upper 3x3, and the last row moves eye to the origin.
    const ZolkVector3 y = Cross(z, x);
    *out = {x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1};
    return out;
}

// The entries that differ between the projection matrices; the others are zero.
struct Projection {
    // Each name is a 1-based row and column, so m43 is row 4, column 3.
    float m11, m22, m31, m32, m33, m34, m41, m42, m43, m44;
};

// m44 is 0 for perspective and 1 for orthographic, which keeps w equal to the depth or to 1.
ZolkMatrix* Store(ZolkMatrix* out, const Projection& p)
{
    *out = {p.m11, 0, 0, 0, 0, p.m22, 0, 0, p.m31, p.m32, p.m33, p.m34, p.m41, p.m42, p.m43, p.m44};
    return out;
}

// Depth terms: 0 at zn, 1 at zf. The right-handed forms look down -z.
Projection Perspective(float m11, float m22, float m31, float m32, float zn, float zf, bool rightHanded)
{
    if (rightHanded)
        return {m11, m22, m31, m32, zf / (zn - zf), -1.0f, 0, 0, zn * zf / (zn - zf), 0};
    // Example: zn = 1 and zf = 11 give m33 = 1.1 and m43 = -1.1, so depth 1 maps to 0/1 = 0 and
    // depth 11 to 11/11 = 1.
    return {m11, m22, m31, m32, zf / (zf - zn), 1.0f, 0, 0, -zn * zf / (zf - zn), 0};
}

Projection Ortho(float m11, float m22, float m41, float m42, float zn, float zf, bool rightHanded)
{
    // m34 = -1 makes w the negated depth, so depth -zn maps to 0 and -zf to 1.
    if (rightHanded)
        return {m11, m22, 0, 0, 1.0f / (zn - zf), 0, m41, m42, zn / (zn - zf), 1};
    // Example: zn = 1 and zf = 11 give m33 = 0.1 and m43 = -0.1, so depth 1 maps to 0 and depth 11
    // to 1.
    return {m11, m22, 0, 0, 1.0f / (zf - zn), 0, m41, m42, -zn / (zf - zn), 1};
}

float FovScale(float fovy)
{
    const auto [s, c] = zolk::math::SinCos(fovy * 0.5f);
    // Cosine over sine of the half angle: the scale is 1 when the two are equal and grows as the
    // angle narrows.
    return c / s;
}

}  // namespace

ZolkMatrix* ZolkMatrixIdentity(ZolkMatrix* pOut)
{
    *pOut = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return pOut;
}

ZolkMatrix* ZolkMatrixLookAtLH(ZolkMatrix* pOut, const ZolkVector3* pEye, const ZolkVector3* pAt,
                               const ZolkVector3* pUp)
{
    return LookAlong(pOut, *pEye, *pAt - *pEye, *pUp);
}

ZolkMatrix* ZolkMatrixLookAtRH(ZolkMatrix* pOut, const ZolkVector3* pEye, const ZolkVector3* pAt,
                               const ZolkVector3* pUp)
{
    return LookAlong(pOut, *pEye, *pEye - *pAt, *pUp);
}

ZolkMatrix* ZolkMatrixPerspectiveLH(ZolkMatrix* pOut, float w, float h, float zn, float zf)
{
    return Store(pOut, Perspective(2.0f * zn / w, 2.0f * zn / h, 0, 0, zn, zf, false));
}

ZolkMatrix* ZolkMatrixPerspectiveRH(ZolkMatrix* pOut, float w, float h, float zn, float zf)
{
    return Store(pOut, Perspective(2.0f * zn / w, 2.0f * zn / h, 0, 0, zn, zf, true));
}

ZolkMatrix* ZolkMatrixPerspectiveFovLH(ZolkMatrix* pOut, float fovy, float aspect, float zn, float zf)
{
    const float ys = FovScale(fovy);
    // Dividing by aspect narrows x, so aspect 2 halves the x scale relative to y.
    return Store(pOut, Perspective(ys / aspect, ys, 0, 0, zn, zf, false));
}

ZolkMatrix* ZolkMatrixPerspectiveFovRH(ZolkMatrix* pOut, float fovy, float aspect, float zn, float zf)
{
    const float ys = FovScale(fovy);
    return Store(pOut, Perspective(ys / aspect, ys, 0, 0, zn, zf, true));
}

ZolkMatrix* ZolkMatrixPerspectiveOffCenterLH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn, float zf)
{
    return Store(
        pOut,
        Perspective(2.0f * zn / (r - l), 2.0f * zn / (t - b), -(l + r) / (r - l), -(t + b) / (t - b), zn, zf, false));
}

ZolkMatrix* ZolkMatrixPerspectiveOffCenterRH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn, float zf)
{
    // The signs of m31 and m32 flip against the left-handed form, because here w is the negated
    // depth.
    return Store(
        pOut,
        Perspective(2.0f * zn / (r - l), 2.0f * zn / (t - b), (l + r) / (r - l), (t + b) / (t - b), zn, zf, true));
}

ZolkMatrix* ZolkMatrixOrthoLH(ZolkMatrix* pOut, float w, float h, float zn, float zf)
{
    return Store(pOut, Ortho(2.0f / w, 2.0f / h, 0, 0, zn, zf, false));
}

ZolkMatrix* ZolkMatrixOrthoRH(ZolkMatrix* pOut, float w, float h, float zn, float zf)
{
    return Store(pOut, Ortho(2.0f / w, 2.0f / h, 0, 0, zn, zf, true));
}

ZolkMatrix* ZolkMatrixOrthoOffCenterLH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn, float zf)
{
    // Example: l = -1 and r = 3 give m11 = 0.5 and m41 = -0.5, mapping x = -1 to -1 and x = 3 to
    // 1.
    return Store(pOut, Ortho(2.0f / (r - l), 2.0f / (t - b), -(l + r) / (r - l), -(t + b) / (t - b), zn, zf, false));
}

ZolkMatrix* ZolkMatrixOrthoOffCenterRH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn, float zf)
{
    // The x and y terms match the left-handed form exactly; only the depth terms differ.
    return Store(pOut, Ortho(2.0f / (r - l), 2.0f / (t - b), -(l + r) / (r - l), -(t + b) / (t - b), zn, zf, true));
}
