// The Athlon set: on top of the 3DNow! set, the routines that profit from the Athlon's extended 3DNow!
// (pair swaps and mixed horizontal adds): inverse, unprojection and the quaternion-matrix conversions.
#include <cmath>
#include <limits>

#include "zolk/math/amd3dnow.h"
#include "zolk/math/cofactors.h"
#include "zolk/math/dispatch.h"

namespace zolk::athlon {

using namespace zolk::amd3dnow;

namespace {

// Determinant with the four first-row products summed pairwise: (m11 C11 + m12 C12) + (m13 C13 + m14 C14).
float PairedDeterminant(const ZolkMatrix& m, const math::Cofactors& c)
{
    // The first Pfacc pairs the first two products and the last two; the second Pfacc adds the two
    // halves.
    const Pair sums = Pfacc(Pfmul({m.m[0][0], m.m[0][1]}, {c.c[0][0], c.c[0][1]}),
                            Pfmul({m.m[0][2], m.m[0][3]}, {c.c[0][2], c.c[0][3]}));
    return Pfacc(sums, sums).lo;
}

// sqrt(x) as x times its refined reciprocal square root.
float SquareRoot(float x) { return x * ReciprocalSqrt(x); }

}  // namespace

ZolkMatrix* MatrixInverse(ZolkMatrix* out, float* determinant, const ZolkMatrix* m)
{
    const math::Cofactors cofactors = math::ComputeCofactors(*m);
    // Only the determinant differs from the 3DNow! routine, coming from PairedDeterminant instead
    // of cofactors.Determinant. The cofactors are computed once and *out is written last, so out
    // may be m.
    const float det = PairedDeterminant(*m, cofactors);
    if (determinant != nullptr)
        *determinant = det;
    if (det == 0.0f)
        return nullptr;
    const float reciprocal = Reciprocal(det);
    if (!std::isfinite(reciprocal))
        return nullptr;
    *out = math::AdjugateTimes(cofactors, reciprocal);
    return out;
}

ZolkVector3* Vec3Unproject(ZolkVector3* out, const ZolkVector3* v, const D3DVIEWPORT8* viewport,
                           const ZolkMatrix* projection, const ZolkMatrix* view, const ZolkMatrix* world)
{
    // combined starts at the identity. The non-null matrices are combined in the order world,
    // view, projection, with the first one copied rather than multiplied.
    ZolkMatrix combined = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool any = false;
    for (const ZolkMatrix* m : {world, view, projection}) {
        if (m == nullptr)
            continue;
        if (any)
            ::ZolkMatrixMultiply(&combined, &combined, m);
        else
            combined = *m;
        any = true;
    }
    // combined is inverted in place, which works because MatrixInverse writes *out last. With no
    // matrix given, combined stays the identity and is not inverted; a singular product yields
    // (NaN, NaN, NaN).
    if (any && MatrixInverse(&combined, nullptr, &combined) == nullptr) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        *out = {nan, nan, nan};
        return out;
    }
    ZolkVector3 p = *v;
    // The viewport maps back to -1..1: x' = 2 (x - X) / Width - 1, y' = 1 - 2 (y - Y) / Height and
    // z' = (z - MinZ) / (MaxZ - MinZ). For X = 0, Width = 640 and x = 320, x' = 0. Without a
    // viewport, v is used as given.
    if (viewport != nullptr) {
        const Pair origin = {static_cast<float>(viewport->X), static_cast<float>(viewport->Y)};
        const Pair scale = {2.0f * Reciprocal(static_cast<float>(viewport->Width)),
                            2.0f * Reciprocal(static_cast<float>(viewport->Height))};
        const Pair xy = Pfmul(Pfsub({v->x, v->y}, origin), scale);
        p = {xy.lo - 1.0f, 1.0f - xy.hi, (v->z - viewport->MinZ) * Reciprocal(viewport->MaxZ - viewport->MinZ)};
    }
    // The final divide by w happens in the Vec3TransformCoord entry point.
    return ::ZolkVec3TransformCoord(out, &p, &combined);
}

ZolkQuaternion* QuaternionRotationMatrix(ZolkQuaternion* out, const ZolkMatrix* matrix)
{
    const auto& m = matrix->m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        // trace + 1 is above 1 here, so SquareRoot never sees 0 in this branch, and w is above
        // 0.5.
        const float w = SquareRoot(trace + 1.0f) * 0.5f;
        const float k = 0.25f * Reciprocal(w);
        const Pair xy = Pfmul({m[1][2] - m[2][1], m[2][0] - m[0][2]}, Broadcast(k));
        *out = {xy.lo, xy.hi, (m[0][1] - m[1][0]) * k, w};
        return out;
    }
    // As in the 3DNow! version, the largest d picks the pivot component; i = 2 gives j = 0 and k =
    // 1.
    const float d[3] = {m[0][0] - m[1][1] - m[2][2], m[1][1] - m[0][0] - m[2][2], m[2][2] - (m[1][1] + m[0][0])};
    int i = 0;
    if (d[0] < d[1])
        i = 1;
    if (d[i] < d[2])
        i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    float v[3];
    v[i] = SquareRoot(d[i] + 1.0f) * 0.5f;
    const float f = 0.25f * Reciprocal(v[i]);
    // The symmetric sums give v[j] and v[k], and the antisymmetric difference gives w, each
    // multiplied by f = 1 / (4 v[i]).
    v[j] = (m[i][j] + m[j][i]) * f;
    v[k] = (m[i][k] + m[k][i]) * f;
    *out = {v[0], v[1], v[2], (m[j][k] - m[k][j]) * f};
    return out;
}

// The plain formula with the doubled products formed as pairs.
ZolkMatrix* MatrixRotationQuaternion(ZolkMatrix* out, const ZolkQuaternion* q)
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    // The pairs hold doubled products: xx_yy = (2x^2, 2y^2), zz_xy = (2z^2, 2xy), xz_yz = (2xz,
    // 2yz) and xw_yw = (2xw, 2yw); zw = 2zw.
    const Pair xx_yy = Pfmul({2.0f * x, 2.0f * y}, {x, y});
    const Pair zz_xy = Pfmul({2.0f * z, 2.0f * x}, {z, y});
    const Pair xz_yz = Pfmul({2.0f * x, 2.0f * y}, {z, z});
    const Pair xw_yw = Pfmul({2.0f * x, 2.0f * y}, {w, w});
    const float zw = 2.0f * z * w;
    // clang-format off
    *out = {1.0f - xx_yy.hi - zz_xy.lo, zz_xy.hi + zw,          xz_yz.lo - xw_yw.hi,      0,
            zz_xy.hi - zw,            1.0f - xx_yy.lo - zz_xy.lo, xz_yz.hi + xw_yw.lo,      0,
            xz_yz.lo + xw_yw.hi,      xz_yz.hi - xw_yw.lo,      1.0f - xx_yy.lo - xx_yy.hi, 0,
            0,                        0,                        0,                        1};
    // clang-format on
    return out;
}

ZolkMatrix* MatrixTransformation(ZolkMatrix* out, const ZolkVector3* scalingCenter,
                                 const ZolkQuaternion* scalingRotation, const ZolkVector3* scaling,
                                 const ZolkVector3* rotationCenter, const ZolkQuaternion* rotation,
                                 const ZolkVector3* translation)
{
    // Adding to row 3 equals right-multiplying by a translation as long as the fourth column is
    // (0, 0, 0, 1), which every factor here keeps.
    const auto addTranslation = [](ZolkMatrix* m, float x, float y, float z) {
        m->m[3][0] = m->m[3][0] + x;
        m->m[3][1] = m->m[3][1] + y;
        m->m[3][2] = m->m[3][2] + z;
    };
    ZolkMatrix result = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // With a scaling rotation, S acts in the rotated frame: move by -scalingCenter when given,
    // multiply by R transposed, then S, then R, and move back.
    if (scaling != nullptr) {
        const ZolkMatrix s = {scaling->x, 0, 0, 0, 0, scaling->y, 0, 0, 0, 0, scaling->z, 0, 0, 0, 0, 1};
        if (scalingRotation != nullptr) {
            ZolkMatrix r, rt;
            MatrixRotationQuaternion(&r, scalingRotation);
            ::ZolkMatrixTranspose(&rt, &r);
            if (scalingCenter != nullptr) {
                addTranslation(&result, -scalingCenter->x, -scalingCenter->y, -scalingCenter->z);
                ::ZolkMatrixMultiply(&result, &result, &rt);
            } else {
                result = rt;
            }
            ::ZolkMatrixMultiply(&result, &result, &s);
            ::ZolkMatrixMultiply(&result, &result, &r);
            if (scalingCenter != nullptr)
                addTranslation(&result, scalingCenter->x, scalingCenter->y, scalingCenter->z);
        } else {
            result = s;
        }
    }
    // The rotation turns about rotationCenter the same way (move by -center, rotate, move back),
    // and the translation is added last.
    if (rotation != nullptr) {
        ZolkMatrix r;
        MatrixRotationQuaternion(&r, rotation);
        if (rotationCenter != nullptr)
            addTranslation(&result, -rotationCenter->x, -rotationCenter->y, -rotationCenter->z);
        ::ZolkMatrixMultiply(&result, &result, &r);
        if (rotationCenter != nullptr)
            addTranslation(&result, rotationCenter->x, rotationCenter->y, rotationCenter->z);
    }
    if (translation != nullptr)
        addTranslation(&result, translation->x, translation->y, translation->z);
    *out = result;
    return out;
}

}  // namespace zolk::athlon

namespace zolk {

// The designated initializers fill only these five members; every other member keeps its default.
constinit const MathImplementationSet AthlonSet = {
    .Vec3Unproject = &athlon::Vec3Unproject,
    .MatrixInverse = &athlon::MatrixInverse,
    .QuaternionRotationMatrix = &athlon::QuaternionRotationMatrix,
    .MatrixRotationQuaternion = &athlon::MatrixRotationQuaternion,
    .MatrixTransformation = &athlon::MatrixTransformation,
};

}  // namespace zolk
