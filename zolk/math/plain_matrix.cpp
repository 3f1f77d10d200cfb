// Plain matrix implementations.
#include <cmath>

#include "zolk/math/cofactors.h"
#include "zolk/math/plain_set.h"
#include "zolk/math/scalar.h"

namespace zolk::plain {

using namespace zolk::math;

namespace {

// Row-major identity, the starting point of MatrixTransformation when no scaling is given.
constexpr ZolkMatrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Entry (i, j) is row i of a dotted with column j of b, summed left to right. With row vectors, v
// a b applies a first and then b. The result is built in a local, so MatrixMultiply's out may be
// the same matrix as either input.
ZolkMatrix Product(const ZolkMatrix& a, const ZolkMatrix& b)
{
    ZolkMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Adds v to row 3, where this row-vector layout keeps the translation. That equals multiplying by
// a translation matrix on the right whenever the last column is (0, 0, 0, 1), as it is for every
// matrix this file passes in.
void AddToTranslation(ZolkMatrix* m, const ZolkVector3& v)
{
    m->m[3][0] = m->m[3][0] + v.x;
    m->m[3][1] = m->m[3][1] + v.y;
    m->m[3][2] = m->m[3][2] + v.z;
}

// Steps 4 and 5 of a transformation: rotation about a centre, then translation.
void RotateAndTranslate(ZolkMatrix* out, const ZolkVector3* rotationCenter, const ZolkQuaternion* rotation,
                        const ZolkVector3* translation)
{
    if (rotation != nullptr) {
        ZolkMatrix r;
        ::ZolkMatrixRotationQuaternion(&r, rotation);
        if (rotationCenter != nullptr) {
            // Moving by -centre, rotating and moving back makes the rotation turn about the
            // centre; the centre is not read when rotation is null.
            AddToTranslation(out, -*rotationCenter);
            ::ZolkMatrixMultiply(out, out, &r);
            AddToTranslation(out, *rotationCenter);
        } else {
            ::ZolkMatrixMultiply(out, out, &r);
        }
    }
    // Translation comes last, so it is neither rotated nor scaled.
    if (translation != nullptr)
        AddToTranslation(out, *translation);
}

}  // namespace

ZolkMatrix* MatrixMultiply(ZolkMatrix* out, const ZolkMatrix* m1, const ZolkMatrix* m2)
{
    *out = Product(*m1, *m2);
    return out;
}

// Out receives the transpose of m1 m2; p is formed first, so out may be m1 or m2.
ZolkMatrix* MatrixMultiplyTranspose(ZolkMatrix* out, const ZolkMatrix* m1, const ZolkMatrix* m2)
{
    const ZolkMatrix p = Product(*m1, *m2);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = p.m[j][i];
    return out;
}

ZolkMatrix* MatrixTranspose(ZolkMatrix* out, const ZolkMatrix* m)
{
    // Copied first so that an in-place transpose, with out equal to m, reads no entry that is
    // already overwritten.
    const ZolkMatrix source = *m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = source.m[j][i];
    return out;
}

float MatrixDeterminant(const ZolkMatrix* m) { return ComputeCofactors(*m).Determinant(*m); }

ZolkMatrix* MatrixInverse(ZolkMatrix* out, float* determinant, const ZolkMatrix* m)
{
    const Cofactors cofactors = ComputeCofactors(*m);
    const float det = cofactors.Determinant(*m);
    if (determinant != nullptr)
        *determinant = det;
    // A zero determinant gives an infinite reciprocal and a NaN determinant gives a NaN one;
    // either returns nullptr with out untouched, though determinant has already been written. A
    // tiny determinant such as 1e-39 also fails, because 1/1e-39 exceeds the float range.
    const float reciprocal = 1.0f / det;
    if (!std::isfinite(reciprocal))
        return nullptr;
    *out = AdjugateTimes(cofactors, reciprocal);
    return out;
}

ZolkMatrix* MatrixScaling(ZolkMatrix* out, float sx, float sy, float sz)
{
    *out = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1};
    return out;
}

// The offset sits in row 3, so a row vector (x0, y0, z0, 1) times this matrix gains (x, y, z).
ZolkMatrix* MatrixTranslation(ZolkMatrix* out, float x, float y, float z)
{
    *out = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    return out;
}

// With row vectors, y' = y c - z s and z' = y s + z c, so angle pi/2 takes (0, 1, 0) to (0, 0, 1).
ZolkMatrix* MatrixRotationX(ZolkMatrix* out, float angle)
{
    const auto [s, c] = SinCos(angle);
    *out = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    return out;
}

// Read from row 0, angle pi/2 takes (1, 0, 0) to (0, 0, -1).
ZolkMatrix* MatrixRotationY(ZolkMatrix* out, float angle)
{
    const auto [s, c] = SinCos(angle);
    *out = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    return out;
}

ZolkMatrix* MatrixRotationZ(ZolkMatrix* out, float angle)
{
    const auto [s, c] = SinCos(angle);
    *out = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return out;
}

// Rodrigues' rotation in row-vector form with t = 1 - cos; the axis is normalized first, so only
// its direction counts.
ZolkMatrix* MatrixRotationAxis(ZolkMatrix* out, const ZolkVector3* axis, float angle)
{
    ZolkVector3 n;
    ::ZolkVec3Normalize(&n, axis);
    const auto [s, c] = SinCos(angle);
    const float t = 1.0f - c;
    const float x = n.x, y = n.y, z = n.z;
    // clang-format off
    *out = {t * x * x + c,     t * x * y + z * s, t * x * z - y * s, 0,
            t * x * y - z * s, t * y * y + c,     t * y * z + x * s, 0,
            t * x * z + y * s, t * y * z - x * s, t * z * z + c,     0,
            0,                 0,                 0,                 1};
    // clang-format on
    return out;
}

// Q is used as given, without normalizing, so the result is a pure rotation only for a unit
// quaternion.
ZolkMatrix* MatrixRotationQuaternion(ZolkMatrix* out, const ZolkQuaternion* q)
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = {1.0f - 2.0f * y * y - 2.0f * z * z,
            2.0f * x * y + 2.0f * z * w,
            2.0f * x * z - 2.0f * y * w,
            0,
            2.0f * x * y - 2.0f * z * w,
            1.0f - 2.0f * x * x - 2.0f * z * z,
            2.0f * y * z + 2.0f * x * w,
            0,
            2.0f * x * z + 2.0f * y * w,
            2.0f * y * z - 2.0f * x * w,
            1.0f - 2.0f * x * x - 2.0f * y * y,
            0,
            0,
            0,
            0,
            1};
    return out;
}

// Goes through the quaternion, so the three angles combine in the order
// ZolkQuaternionRotationYawPitchRoll gives them.
ZolkMatrix* MatrixRotationYawPitchRoll(ZolkMatrix* out, float yaw, float pitch, float roll)
{
    ZolkQuaternion q;
    ::ZolkQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
    return ::ZolkMatrixRotationQuaternion(out, &q);
}

// Builds, as row-vector products in this order: move by -scalingCenter, undo scalingRotation with
// its transpose, scale, redo scalingRotation and move back, then RotateAndTranslate's rotation
// about rotationCenter and its translation. The transpose undoes r because r is orthonormal for a
// unit quaternion.
ZolkMatrix* MatrixTransformation(ZolkMatrix* out, const ZolkVector3* scalingCenter,
                                 const ZolkQuaternion* scalingRotation, const ZolkVector3* scaling,
                                 const ZolkVector3* rotationCenter, const ZolkQuaternion* rotation,
                                 const ZolkVector3* translation)
{
    ZolkMatrix result;
    // Without a scaling there is no scaling step at all, and the scaling rotation and centre are
    // not read.
    if (scaling == nullptr) {
        result = kIdentity;
    } else if (scalingRotation != nullptr) {
        ZolkMatrix s, r, rt;
        ::ZolkMatrixScaling(&s, scaling->x, scaling->y, scaling->z);
        ::ZolkMatrixRotationQuaternion(&r, scalingRotation);
        ::ZolkMatrixTranspose(&rt, &r);
        if (scalingCenter != nullptr) {
            ::ZolkMatrixTranslation(&result, -scalingCenter->x, -scalingCenter->y, -scalingCenter->z);
            ::ZolkMatrixMultiply(&result, &result, &rt);
            ::ZolkMatrixMultiply(&result, &result, &s);
            ::ZolkMatrixMultiply(&result, &result, &r);
            AddToTranslation(&result, *scalingCenter);
        } else {
            ::ZolkMatrixMultiply(&result, &rt, &s);
            ::ZolkMatrixMultiply(&result, &result, &r);
        }
    } else {
        ::ZolkMatrixScaling(&result, scaling->x, scaling->y, scaling->z);
    }
    RotateAndTranslate(&result, rotationCenter, rotation, translation);
    *out = result;
    return out;
}

ZolkMatrix* MatrixAffineTransformation(ZolkMatrix* out, float scaling, const ZolkVector3* rotationCenter,
                                       const ZolkQuaternion* rotation, const ZolkVector3* translation)
{
    ZolkMatrix result;
    ::ZolkMatrixScaling(&result, scaling, scaling, scaling);
    RotateAndTranslate(&result, rotationCenter, rotation, translation);
    *out = result;
    return out;
}

// Entry (r, c) is d0 on the diagonal minus plane[r] times light[c], with the plane normalized
// first. Example: plane y = 0 as (0, 1, 0, 0) and light (0, 1, 0, 0) give d0 = 1 and a zero only
// at (1, 1), so every point lands on y = 0.
ZolkMatrix* MatrixShadow(ZolkMatrix* out, const ZolkVector4* light, const ZolkPlane* plane)
{
    ZolkPlane p;
    ::ZolkPlaneNormalize(&p, plane);
    const float pr[4] = {p.a, p.b, p.c, p.d};
    const float l[4] = {light->x, light->y, light->z, light->w};
    const float d0 = p.a * l[0] + p.b * l[1] + p.c * l[2] + p.d * l[3];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = (r == c ? d0 : 0.0f) - pr[r] * l[c];
    return out;
}

// I - 2 n n^T for the normalized plane, with -2 d n in the translation row. Example: plane (0, 1,
// 0, -1), that is y = 1, takes y = 3 to 3 (1 - 2) + 2 = -1.
ZolkMatrix* MatrixReflect(ZolkMatrix* out, const ZolkPlane* plane)
{
    ZolkPlane p;
    ::ZolkPlaneNormalize(&p, plane);
    const float a = p.a, b = p.b, c = p.c, d = p.d;
    *out = {1.0f - 2.0f * a * a, -2.0f * a * b,       -2.0f * a * c,       0,
            -2.0f * a * b,       1.0f - 2.0f * b * b, -2.0f * b * c,       0,
            -2.0f * a * c,       -2.0f * b * c,       1.0f - 2.0f * c * c, 0,
            -2.0f * a * d,       -2.0f * b * d,       -2.0f * c * d,       1};
    return out;
}

}  // namespace zolk::plain
