// Plain vector and plane implementations.
#include <cmath>
#include <limits>

#include "zolk/math/plain_set.h"
#include "zolk/math/scalar.h"

namespace zolk::plain {

using namespace zolk::math;

namespace {

// Adds the squares one at a time from the first component, matching the rounding of a
// left-to-right x*x + y*y + ... expression.
template <class Record>
float SquaredLength(const std::array<float, kComponentCount<Record>>& c)
{
    float s = c[0] * c[0];
    for (std::size_t i = 1; i < c.size(); ++i)
        s = s + c[i] * c[i];
    return s;
}

template <class Record>
Record* NormalizeRecord(Record* out, const Record* v)
{
    auto c = Components(*v);
    const float s = SquaredLength<Record>(c);
    // A squared length near 1 copies the record unchanged; otherwise each component is scaled by
    // InverseLength(s), held as a double. Example: (3, 4) has s = 25 and becomes (0.6, 0.8).
    if (NearlyEqual(s, 1.0f)) {
        *out = *v;
        return out;
    }
    // Written as a negated test, so a NaN length, like zero or a length not above kSmallestNormal,
    // yields all zeros rather than a division.
    if (!(s > kSmallestNormal)) {
        c.fill(0.0f);
    } else {
        const double inv = InverseLength(s);
        for (float& x : c)
            x = Scaled(x, inv);
    }
    *out = FromComponents<Record>(c);
    return out;
}

// Row vector (v[0..n-1], then the implied components) times the matrix, one output column.
float RowTimesColumn4(const float v[4], const ZolkMatrix& m, int col)
{
    return v[0] * m.m[0][col] + v[1] * m.m[1][col] + v[2] * m.m[2][col] + v[3] * m.m[3][col];
}

template <class Record>
Record* HermiteRecord(Record* out, const Record* v1, const Record* t1, const Record* v2, const Record* t2, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite basis: s = 0 gives h1 = 1 and the rest 0, hence v1; s = 1 gives h3 = 1, hence v2; at
    // s = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
    const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h2 = s3 - 2.0f * s2 + s;
    const float h3 = -2.0f * s3 + 3.0f * s2;
    const float h4 = s3 - s2;
    const auto a = Components(*v1), b = Components(*t1), c = Components(*v2), d = Components(*t2);
    std::array<float, kComponentCount<Record>> r;
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = h1 * a[i] + h2 * b[i] + h3 * c[i] + h4 * d[i];
    *out = FromComponents<Record>(r);
    return out;
}

template <class Record>
Record* CatmullRomRecord(Record* out, const Record* v0, const Record* v1, const Record* v2, const Record* v3, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Catmull-Rom weights before the halving: s = 0 gives (0, 2, 0, 0) and s = 1 gives (0, 0, 2,
    // 0), so the curve runs from v1 to v2, and v0 and v3 only shape it.
    const float w0 = -s3 + 2.0f * s2 - s;
    const float w1 = 3.0f * s3 - 5.0f * s2 + 2.0f;
    const float w2 = -3.0f * s3 + 4.0f * s2 + s;
    const float w3 = s3 - s2;
    const auto a = Components(*v0), b = Components(*v1), c = Components(*v2), d = Components(*v3);
    std::array<float, kComponentCount<Record>> r;
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = 0.5f * (w0 * a[i] + w1 * b[i] + w2 * c[i] + w3 * d[i]);
    *out = FromComponents<Record>(r);
    return out;
}

template <class Record>
Record* BaryCentricRecord(Record* out, const Record* v1, const Record* v2, const Record* v3, float f, float g)
{
    const auto a = Components(*v1), b = Components(*v2), c = Components(*v3);
    std::array<float, kComponentCount<Record>> r;
    // F = 1, g = 0 yields v2; f = 0, g = 1 yields v3; f = g = 0 yields v1.
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = a[i] + f * (b[i] - a[i]) + g * (c[i] - a[i]);
    *out = FromComponents<Record>(r);
    return out;
}

// world * view * projection, leaving out the absent ones; false when all are absent.
bool CombineTransforms(ZolkMatrix* combined, const ZolkMatrix* projection, const ZolkMatrix* view,
                       const ZolkMatrix* world)
{
    const ZolkMatrix* present[3];
    int count = 0;
    // Taken in the order world, view, projection, so with row vectors world acts first. Example:
    // given only view and projection, the result is view times projection.
    for (const ZolkMatrix* m : {world, view, projection})
        if (m != nullptr)
            present[count++] = m;
    if (count == 0)
        return false;
    *combined = *present[0];
    for (int i = 1; i < count; ++i)
        ::ZolkMatrixMultiply(combined, combined, present[i]);
    return true;
}

}  // namespace

ZolkVector2* Vec2Normalize(ZolkVector2* out, const ZolkVector2* v) { return NormalizeRecord(out, v); }
ZolkVector3* Vec3Normalize(ZolkVector3* out, const ZolkVector3* v) { return NormalizeRecord(out, v); }
ZolkVector4* Vec4Normalize(ZolkVector4* out, const ZolkVector4* v) { return NormalizeRecord(out, v); }

ZolkVector4* Vec2Transform(ZolkVector4* out, const ZolkVector2* v, const ZolkMatrix* m)
{
    // A 2D point has implied z = 0 and w = 1; all four outputs are kept, with no division by w.
    const float row[4] = {v->x, v->y, 0.0f, 1.0f};
    *out = {RowTimesColumn4(row, *m, 0), RowTimesColumn4(row, *m, 1), RowTimesColumn4(row, *m, 2),
            RowTimesColumn4(row, *m, 3)};
    return out;
}

ZolkVector4* Vec3Transform(ZolkVector4* out, const ZolkVector3* v, const ZolkMatrix* m)
{
    const float row[4] = {v->x, v->y, v->z, 1.0f};
    *out = {RowTimesColumn4(row, *m, 0), RowTimesColumn4(row, *m, 1), RowTimesColumn4(row, *m, 2),
            RowTimesColumn4(row, *m, 3)};
    return out;
}

ZolkVector4* Vec4Transform(ZolkVector4* out, const ZolkVector4* v, const ZolkMatrix* m)
{
    const float row[4] = {v->x, v->y, v->z, v->w};
    *out = {RowTimesColumn4(row, *m, 0), RowTimesColumn4(row, *m, 1), RowTimesColumn4(row, *m, 2),
            RowTimesColumn4(row, *m, 3)};
    return out;
}

ZolkVector2* Vec2TransformCoord(ZolkVector2* out, const ZolkVector2* v, const ZolkMatrix* m)
{
    const float row[4] = {v->x, v->y, 0.0f, 1.0f};
    float x = RowTimesColumn4(row, *m, 0), y = RowTimesColumn4(row, *m, 1);
    const float w = RowTimesColumn4(row, *m, 3);
    // Divides by w only when it is not nearly 1. A w of exactly 0 makes r infinite, so the outputs
    // become infinite, or NaN where a component is 0.
    if (!NearlyEqual(w, 1.0f)) {
        const float r = 1.0f / w;
        x = x * r;
        y = y * r;
    }
    *out = {x, y};
    return out;
}

ZolkVector3* Vec3TransformCoord(ZolkVector3* out, const ZolkVector3* v, const ZolkMatrix* m)
{
    const float row[4] = {v->x, v->y, v->z, 1.0f};
    float x = RowTimesColumn4(row, *m, 0), y = RowTimesColumn4(row, *m, 1), z = RowTimesColumn4(row, *m, 2);
    const float w = RowTimesColumn4(row, *m, 3);
    if (!NearlyEqual(w, 1.0f)) {
        const float r = 1.0f / w;
        x = x * r;
        y = y * r;
        z = z * r;
    }
    *out = {x, y, z};
    return out;
}

// Row 3 and column 3 are not read, so neither the translation nor the projective column affects a
// direction.
ZolkVector2* Vec2TransformNormal(ZolkVector2* out, const ZolkVector2* v, const ZolkMatrix* m)
{
    *out = {v->x * m->m[0][0] + v->y * m->m[1][0], v->x * m->m[0][1] + v->y * m->m[1][1]};
    return out;
}

ZolkVector3* Vec3TransformNormal(ZolkVector3* out, const ZolkVector3* v, const ZolkMatrix* m)
{
    const float x = v->x, y = v->y, z = v->z;
    *out = {x * m->m[0][0] + y * m->m[1][0] + z * m->m[2][0], x * m->m[0][1] + y * m->m[1][1] + z * m->m[2][1],
            x * m->m[0][2] + y * m->m[1][2] + z * m->m[2][2]};
    return out;
}

ZolkVector2* Vec2Hermite(ZolkVector2* o, const ZolkVector2* v1, const ZolkVector2* t1, const ZolkVector2* v2,
                         const ZolkVector2* t2, float s)
{
    return HermiteRecord(o, v1, t1, v2, t2, s);
}
ZolkVector3* Vec3Hermite(ZolkVector3* o, const ZolkVector3* v1, const ZolkVector3* t1, const ZolkVector3* v2,
                         const ZolkVector3* t2, float s)
{
    return HermiteRecord(o, v1, t1, v2, t2, s);
}
ZolkVector4* Vec4Hermite(ZolkVector4* o, const ZolkVector4* v1, const ZolkVector4* t1, const ZolkVector4* v2,
                         const ZolkVector4* t2, float s)
{
    return HermiteRecord(o, v1, t1, v2, t2, s);
}

ZolkVector2* Vec2CatmullRom(ZolkVector2* o, const ZolkVector2* v0, const ZolkVector2* v1, const ZolkVector2* v2,
                            const ZolkVector2* v3, float s)
{
    return CatmullRomRecord(o, v0, v1, v2, v3, s);
}
ZolkVector3* Vec3CatmullRom(ZolkVector3* o, const ZolkVector3* v0, const ZolkVector3* v1, const ZolkVector3* v2,
                            const ZolkVector3* v3, float s)
{
    return CatmullRomRecord(o, v0, v1, v2, v3, s);
}
ZolkVector4* Vec4CatmullRom(ZolkVector4* o, const ZolkVector4* v0, const ZolkVector4* v1, const ZolkVector4* v2,
                            const ZolkVector4* v3, float s)
{
    return CatmullRomRecord(o, v0, v1, v2, v3, s);
}

ZolkVector2* Vec2BaryCentric(ZolkVector2* o, const ZolkVector2* v1, const ZolkVector2* v2, const ZolkVector2* v3,
                             float f, float g)
{
    return BaryCentricRecord(o, v1, v2, v3, f, g);
}
ZolkVector3* Vec3BaryCentric(ZolkVector3* o, const ZolkVector3* v1, const ZolkVector3* v2, const ZolkVector3* v3,
                             float f, float g)
{
    return BaryCentricRecord(o, v1, v2, v3, f, g);
}
ZolkVector4* Vec4BaryCentric(ZolkVector4* o, const ZolkVector4* v1, const ZolkVector4* v2, const ZolkVector4* v3,
                             float f, float g)
{
    return BaryCentricRecord(o, v1, v2, v3, f, g);
}

// Expands along u over the six 2x2 minors of v and w, like a 4x4 determinant with a row of unit
// vectors, so the result is perpendicular to u, v and w. Example: u, v and w as the unit x, y and
// z vectors give (0, 0, 0, -1).
ZolkVector4* Vec4Cross(ZolkVector4* out, const ZolkVector4* u, const ZolkVector4* v, const ZolkVector4* w)
{
    const float A = v->x * w->y - v->y * w->x;
    const float B = v->x * w->z - v->z * w->x;
    const float C = v->x * w->w - v->w * w->x;
    const float D = v->y * w->z - v->z * w->y;
    const float E = v->y * w->w - v->w * w->y;
    const float F = v->z * w->w - v->w * w->z;
    // Built in a local, so out may be one of the inputs.
    const ZolkVector4 r = {u->y * F - u->z * E + u->w * D, -u->x * F + u->z * C - u->w * B,
                           u->x * E - u->y * C + u->w * A, -u->x * D + u->y * B - u->z * A};
    *out = r;
    return out;
}

ZolkVector3* Vec3Project(ZolkVector3* out, const ZolkVector3* v, const D3DVIEWPORT8* viewport,
                         const ZolkMatrix* projection, const ZolkMatrix* view, const ZolkMatrix* world)
{
    ZolkMatrix combined;
    // With no matrices given, the point is only mapped through the viewport.
    if (!CombineTransforms(&combined, projection, view, world))
        ::ZolkMatrixIdentity(&combined);
    ::ZolkVec3TransformCoord(out, v, &combined);
    // Maps x from [-1, 1] to [X, X + Width], y from [1, -1] to [Y, Y + Height] (so +y is at the
    // top), and z from [0, 1] to [MinZ, MaxZ]. Example: x = 0 lands at X + Width / 2. A null
    // viewport leaves the normalized coordinates.
    if (viewport != nullptr) {
        out->x = static_cast<float>(viewport->X) + (1.0f + out->x) * static_cast<float>(viewport->Width) * 0.5f;
        out->y = static_cast<float>(viewport->Y) + (1.0f - out->y) * static_cast<float>(viewport->Height) * 0.5f;
        out->z = viewport->MinZ + out->z * (viewport->MaxZ - viewport->MinZ);
    }
    return out;
}

ZolkVector3* Vec3Unproject(ZolkVector3* out, const ZolkVector3* v, const D3DVIEWPORT8* viewport,
                           const ZolkMatrix* projection, const ZolkMatrix* view, const ZolkMatrix* world)
{
    ZolkMatrix inverse;
    // The combined transform is inverted in place; the identity used when none is given needs no
    // inverting.
    if (!CombineTransforms(&inverse, projection, view, world)) {
        ::ZolkMatrixIdentity(&inverse);
    } else if (::ZolkMatrixInverse(&inverse, nullptr, &inverse) == nullptr) {
        // No point maps back through a singular transform.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        *out = {nan, nan, nan};
        return out;
    }
    ZolkVector3 p = *v;
    // Reverses Vec3Project's viewport mapping: x = X + Width gives 1, y = Y gives 1 and z = MaxZ
    // gives 1.
    if (viewport != nullptr) {
        p.x = (v->x - static_cast<float>(viewport->X)) * 2.0f / static_cast<float>(viewport->Width) - 1.0f;
        p.y = 1.0f - (v->y - static_cast<float>(viewport->Y)) * 2.0f / static_cast<float>(viewport->Height);
        p.z = (v->z - viewport->MinZ) / (viewport->MaxZ - viewport->MinZ);
    }
    return ::ZolkVec3TransformCoord(out, &p, &inverse);
}

ZolkPlane* PlaneNormalize(ZolkPlane* out, const ZolkPlane* p)
{
    const float n = p->a * p->a + p->b * p->b + p->c * p->c;
    // The length is that of (a, b, c) only, and d is scaled with them, so the plane keeps its
    // points while its normal becomes unit. Example: (0, 2, 0, -2) becomes (0, 1, 0, -1), still y
    // = 1.
    if (NearlyEqual(n, 1.0f)) {
        *out = *p;
    } else if (n > kSmallestNormal) {
        const double inv = InverseLength(n);
        *out = {Scaled(p->a, inv), Scaled(p->b, inv), Scaled(p->c, inv), Scaled(p->d, inv)};
    } else {
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    return out;
}

ZolkPlane* PlaneFromPointNormal(ZolkPlane* out, const ZolkVector3* point, const ZolkVector3* normal)
{
    // D = -point . normal, so the point satisfies a x + b y + c z + d = 0; the normal is used as
    // given, not normalized.
    const float d = -(point->x * normal->x + point->y * normal->y + point->z * normal->z);
    *out = {normal->x, normal->y, normal->z, d};
    return out;
}

ZolkPlane* PlaneFromPoints(ZolkPlane* out, const ZolkVector3* p1, const ZolkVector3* p2, const ZolkVector3* p3)
{
    const ZolkVector3 e1 = *p1 - *p2, e2 = *p1 - *p3;
    // The normal is the cross product of (p1 - p2) and (p1 - p3), so the order of the points sets
    // its direction. Example: (0,0,0), (1,0,0) and (0,1,0) give (0, 0, 1) and d = 0.
    ZolkVector3 n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    ::ZolkVec3Normalize(&n, &n);
    const float d = -(n.x * p1->x + n.y * p1->y + n.z * p1->z);
    *out = {n.x, n.y, n.z, d};
    return out;
}

ZolkVector3* PlaneIntersectLine(ZolkVector3* out, const ZolkPlane* p, const ZolkVector3* v1, const ZolkVector3* v2)
{
    const float d1 = p->a * v1->x + p->b * v1->y + p->c * v1->z;
    const float d2 = p->a * v2->x + p->b * v2->y + p->c * v2->z;
    // D1 and d2 leave out the plane's d, which cancels in their difference. A line parallel to the
    // plane gives a zero denominator and returns nullptr, and so does a t that is not finite.
    const float denominator = d1 - d2;
    if (denominator == 0.0f)
        return nullptr;
    // T is where the plane equation crosses zero on v1 + t (v2 - v1). It is not limited to [0, 1],
    // so the line counts as infinite. Example: plane (0, 1, 0, 0) with v1 = (0, 2, 0) and v2 = (0,
    // -2, 0) gives t = 0.5 and the origin.
    const float t = (d1 + p->d) / denominator;
    if (!std::isfinite(t))
        return nullptr;
    const ZolkVector3 a = *v1, b = *v2;
    *out = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    return out;
}

ZolkPlane* PlaneTransform(ZolkPlane* out, const ZolkPlane* p, const ZolkMatrix* m)
{
    // The plane's (a, b, c, d) is treated as a row vector, exactly as Vec4Transform treats a
    // point.
    const float row[4] = {p->a, p->b, p->c, p->d};
    *out = {RowTimesColumn4(row, *m, 0), RowTimesColumn4(row, *m, 1), RowTimesColumn4(row, *m, 2),
            RowTimesColumn4(row, *m, 3)};
    return out;
}

}  // namespace zolk::plain
