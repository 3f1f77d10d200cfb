// The 3DNow! set. Products run on pairs of floats as the MMX registers hold them; divisions and square
// roots use the estimate-and-refine forms; rotations take the polynomial sine and cosine.
#include <cmath>

#include "zolk/math/amd3dnow.h"
#include "zolk/math/cofactors.h"
#include "zolk/math/dispatch.h"
#include "zolk/math/plain_set.h"
#include "zolk/math/simd_sincos.h"

namespace zolk::amd3dnow {

using math::kSmallestNormal;

namespace {

// _mm_set_ss puts the angle in lane 0 and zeros the other lanes. Only lane 0 of each four-lane
// result is read back.
math::SinCosPair PolynomialSinCos(float angle)
{
    const math::SinCos4 sc = math::SinCosPs(_mm_set_ss(angle));
    return {_mm_cvtss_f32(sc.sin), _mm_cvtss_f32(sc.cos)};
}

// Squared length by pairs: (x^2 + y^2) + (z^2 + w^2).
template <class Record>
float PairedSquaredLength(const std::array<float, math::kComponentCount<Record>>& c)
{
    // For two components the high pair stays (0, 0), and for three it is (z, 0), so missing
    // components add nothing to the sum.
    constexpr std::size_t n = math::kComponentCount<Record>;
    Pair zw = {0.0f, 0.0f};
    if constexpr (n == 3)
        zw = {c[2], 0.0f};
    if constexpr (n == 4)
        zw = {c[2], c[3]};
    const Pair sums = Pfacc(Pfmul({c[0], c[1]}, {c[0], c[1]}), Pfmul(zw, zw));
    return Pfacc(sums, sums).lo;
}

template <class Record>
Record* NormalizeRecord(Record* out, const Record* v)
{
    auto c = math::Components(*v);
    const float s = PairedSquaredLength<Record>(c);
    // A squared length at or below kSmallestNormal gives r = 0, which zeroes every finite
    // component. For (3, 4), s = 25 and r = 0.2, so the result is (0.6, 0.8).
    const float r = s > kSmallestNormal ? ReciprocalSqrt(s) : 0.0f;
    for (float& x : c)
        x = x * r;
    *out = math::FromComponents<Record>(c);
    return out;
}

// Builds the identity with a 2x2 rotation in rows and columns i and j: m[i][i] = m[j][j] = c,
// m[i][j] = s and m[j][i] = -s. The order of i and j sets the sign of the turn.
ZolkMatrix RotationInPlane(float angle, int i, int j)
{
    const auto [s, c] = PolynomialSinCos(angle);
    ZolkMatrix m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m.m[i][i] = c;
    m.m[i][j] = s;
    m.m[j][i] = -s;
    m.m[j][j] = c;
    return m;
}

}  // namespace

ZolkVector4* Vec2Transform(ZolkVector4* out, const ZolkVector2* v, const ZolkMatrix* m)
{
    // w = 1 brings in the matrix's fourth row, so points are translated; a 2D point also gets z =
    // 0.
    const RowProduct r = Times(v->x, v->y, 0.0f, 1.0f, *m);
    *out = {r.xy.lo, r.xy.hi, r.zw.lo, r.zw.hi};
    return out;
}

ZolkVector4* Vec3Transform(ZolkVector4* out, const ZolkVector3* v, const ZolkMatrix* m)
{
    const RowProduct r = Times(v->x, v->y, v->z, 1.0f, *m);
    *out = {r.xy.lo, r.xy.hi, r.zw.lo, r.zw.hi};
    return out;
}

ZolkVector4* Vec4Transform(ZolkVector4* out, const ZolkVector4* v, const ZolkMatrix* m)
{
    const RowProduct r = Times(v->x, v->y, v->z, v->w, *m);
    *out = {r.xy.lo, r.xy.hi, r.zw.lo, r.zw.hi};
    return out;
}

ZolkVector2* Vec2TransformNormal(ZolkVector2* out, const ZolkVector2* v, const ZolkMatrix* m)
{
    // w = 0 leaves out the fourth row, so directions are rotated and scaled but not translated.
    const RowProduct r = Times(v->x, v->y, 0.0f, 0.0f, *m);
    *out = {r.xy.lo, r.xy.hi};
    return out;
}

ZolkVector3* Vec3TransformNormal(ZolkVector3* out, const ZolkVector3* v, const ZolkMatrix* m)
{
    const RowProduct r = Times(v->x, v->y, v->z, 0.0f, *m);
    *out = {r.xy.lo, r.xy.hi, r.zw.lo};
    return out;
}

ZolkVector2* Vec2TransformCoord(ZolkVector2* out, const ZolkVector2* v, const ZolkMatrix* m)
{
    // The homogeneous w is r.zw.hi. When it is already near 1, the reciprocal is skipped and x and
    // y are returned unscaled.
    const RowProduct r = Times(v->x, v->y, 0.0f, 1.0f, *m);
    Pair xy = r.xy;
    if (!math::NearlyEqual(r.zw.hi, 1.0f))
        xy = Pfmul(xy, Broadcast(Reciprocal(r.zw.hi)));
    *out = {xy.lo, xy.hi};
    return out;
}

ZolkVector3* Vec3TransformCoord(ZolkVector3* out, const ZolkVector3* v, const ZolkMatrix* m)
{
    const RowProduct r = Times(v->x, v->y, v->z, 1.0f, *m);
    Pair xy = r.xy, zw = r.zw;
    if (!math::NearlyEqual(r.zw.hi, 1.0f)) {
        const Pair k = Broadcast(Reciprocal(r.zw.hi));
        xy = Pfmul(xy, k);
        zw = Pfmul(zw, k);
    }
    *out = {xy.lo, xy.hi, zw.lo};
    return out;
}

ZolkMatrix* MatrixMultiply(ZolkMatrix* out, const ZolkMatrix* m1, const ZolkMatrix* m2)
{
    // The result goes into a local, so out may point at m1 or m2. Each row of m1 multiplies m2 as
    // a row vector.
    ZolkMatrix r;
    for (int i = 0; i < 4; ++i) {
        const RowProduct row = Times(m1->m[i][0], m1->m[i][1], m1->m[i][2], m1->m[i][3], *m2);
        r.m[i][0] = row.xy.lo;
        r.m[i][1] = row.xy.hi;
        r.m[i][2] = row.zw.lo;
        r.m[i][3] = row.zw.hi;
    }
    *out = r;
    return out;
}

ZolkMatrix* MatrixMultiplyTranspose(ZolkMatrix* out, const ZolkMatrix* m1, const ZolkMatrix* m2)
{
    ZolkMatrix p;
    // p holds the whole product before it is transposed into out, so out may alias either input.
    MatrixMultiply(&p, m1, m2);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = p.m[j][i];
    return out;
}

ZolkMatrix* MatrixTranspose(ZolkMatrix* out, const ZolkMatrix* m)
{
    // Copying first lets out and m be the same matrix; an in-place transpose would otherwise read
    // entries it has already overwritten.
    const ZolkMatrix source = *m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = source.m[j][i];
    return out;
}

ZolkVector2* Vec2Normalize(ZolkVector2* out, const ZolkVector2* v) { return NormalizeRecord(out, v); }
ZolkVector3* Vec3Normalize(ZolkVector3* out, const ZolkVector3* v) { return NormalizeRecord(out, v); }
ZolkVector4* Vec4Normalize(ZolkVector4* out, const ZolkVector4* v) { return NormalizeRecord(out, v); }
ZolkQuaternion* QuaternionNormalize(ZolkQuaternion* out, const ZolkQuaternion* q) { return NormalizeRecord(out, q); }

ZolkPlane* PlaneNormalize(ZolkPlane* out, const ZolkPlane* p)
{
    const Pair ab = Pfmul({p->a, p->b}, {p->a, p->b});
    // Only a, b and c form the length, and d is scaled by the same factor so the plane's points
    // stay put. At or below kSmallestNormal, every finite coefficient becomes 0.
    const float n = Pfacc(ab, ab).lo + p->c * p->c;
    const float r = n > kSmallestNormal ? ReciprocalSqrt(n) : 0.0f;
    *out = {p->a * r, p->b * r, p->c * r, p->d * r};
    return out;
}

float MatrixDeterminant(const ZolkMatrix* m) { return math::ComputeCofactors(*m).Determinant(*m); }

// Stores the determinant first; only an exact zero (or a reciprocal that does not come out finite,
// as for a subnormal determinant) counts as singular.
ZolkMatrix* MatrixInverse(ZolkMatrix* out, float* determinant, const ZolkMatrix* m)
{
    // The cofactors serve both the determinant and the adjugate. *out is written only at the end,
    // so out may be m.
    const math::Cofactors cofactors = math::ComputeCofactors(*m);
    const float det = cofactors.Determinant(*m);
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

ZolkMatrix* MatrixRotationX(ZolkMatrix* out, float angle)
{
    *out = RotationInPlane(angle, 1, 2);
    return out;
}

ZolkMatrix* MatrixRotationY(ZolkMatrix* out, float angle)
{
    *out = RotationInPlane(angle, 2, 0);
    return out;
}

ZolkMatrix* MatrixRotationZ(ZolkMatrix* out, float angle)
{
    *out = RotationInPlane(angle, 0, 1);
    return out;
}

ZolkMatrix* MatrixRotationAxis(ZolkMatrix* out, const ZolkVector3* axis, float angle)
{
    ZolkVector3 n;
    ::ZolkVec3Normalize(&n, axis);
    const auto [s, c] = PolynomialSinCos(angle);
    // With t = 1 - cos, each 3x3 entry is t n_i n_j, plus c on the diagonal, plus or minus s times
    // the remaining axis component.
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

ZolkQuaternion* QuaternionRotationAxis(ZolkQuaternion* out, const ZolkVector3* axis, float angle)
{
    ZolkVector3 n;
    ::ZolkVec3Normalize(&n, axis);
    // The angle is halved: angle pi about (0, 0, 2) normalizes to (0, 0, 1) and gives about (0, 0,
    // 1, 0).
    const auto [s, c] = PolynomialSinCos(angle * 0.5f);
    *out = {n.x * s, n.y * s, n.z * s, c};
    return out;
}

ZolkQuaternion* QuaternionInverse(ZolkQuaternion* out, const ZolkQuaternion* q)
{
    const ZolkQuaternion source = *q;
    const Pair halves =
        Pfacc(Pfmul({source.x, source.y}, {source.x, source.y}), Pfmul({source.z, source.w}, {source.z, source.w}));
    const float n = Pfacc(halves, halves).lo;
    // The negated test sends NaN, as well as tiny norms, to the zero result.
    if (!(n > 0x1p-63f)) {
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
        return out;
    }
    ZolkQuaternion r = {-source.x, -source.y, -source.z, source.w};
    // The conjugate is divided by the squared norm, and the reciprocal is skipped for a unit norm.
    // For (0, 0, 0, 2), n = 4 and the result is (0, 0, 0, 0.5).
    if (!math::NearlyEqual(n, 1.0f))
        r = r * Reciprocal(n);
    *out = r;
    return out;
}

ZolkVector3* PlaneIntersectLine(ZolkVector3* out, const ZolkPlane* p, const ZolkVector3* v1, const ZolkVector3* v2)
{
    // d1 and d2 are the normal's dot products with the endpoints, without p->d.
    const float d1 = p->a * v1->x + p->b * v1->y + p->c * v1->z;
    const float d2 = p->a * v2->x + p->b * v2->y + p->c * v2->z;
    // A zero denominator means the line runs parallel to the plane; nullptr is returned and out is
    // untouched.
    const float denominator = d1 - d2;
    if (denominator == 0.0f)
        return nullptr;
    // t solves d1 + t (d2 - d1) + d = 0 and is not limited to [0, 1]. Plane (0, 0, 1, 0) with
    // endpoints at z = 2 and z = -2 gives t = 2 / 4 = 0.5, the midpoint.
    const float t = (d1 + p->d) * Reciprocal(denominator);
    if (!std::isfinite(t))
        return nullptr;
    const ZolkVector3 a = *v1, b = *v2;
    *out = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    return out;
}

}  // namespace zolk::amd3dnow

namespace zolk {

// The 3DNow! set replaces every slot. The routines that only combine other entry points (projection,
// the composed transformations, the quaternion splines) are the plain ones: everything they compute
// goes through the entry points, which this set binds to its own routines.
constinit const MathImplementationSet ThreeDNowSet = [] {
    MathImplementationSet set;
// For each slot the list macro names, the member is bound to the amd3dnow routine of the same
// name.
#define ZOLK_3DNOW_SLOT(slot, Name) set.Name = &amd3dnow::Name;
    ZOLK_MATH_SLOTS(ZOLK_3DNOW_SLOT)
#undef ZOLK_3DNOW_SLOT
    set.Vec3Project = &plain::Vec3Project;
    set.Vec3Unproject = &plain::Vec3Unproject;
    set.QuaternionBaryCentric = &plain::QuaternionBaryCentric;
    set.MatrixTransformation = &plain::MatrixTransformation;
    set.MatrixRotationYawPitchRoll = &plain::MatrixRotationYawPitchRoll;
    set.MatrixAffineTransformation = &plain::MatrixAffineTransformation;
    set.QuaternionSquad = &plain::QuaternionSquad;
    set.QuaternionSquadSetup = &plain::QuaternionSquadSetup;
    return set;
}();

}  // namespace zolk
