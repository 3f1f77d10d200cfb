// The 3DNow! set's vector, plane, spline and construction routines: products on pairs of floats,
// dot products summed by pairs, and no division (the reciprocal estimate and its refinement instead).
#include "zolk/math/amd3dnow.h"

namespace zolk::amd3dnow {

namespace {

template <class Record>
Pair Low(const Record& r)
{
    return {r.x, r.y};
}

// The upper pair of a record: (z, w), (z, 0) or (0, 0).
template <class Record>
Pair High(const Record& r)
{
    // The record's byte size picks the layout: 16 bytes for four floats, 12 for three, and
    // anything else is treated as two.
    if constexpr (sizeof(Record) == 16)
        return {r.z, r.w};
    else if constexpr (sizeof(Record) == 12)
        return {r.z, 0.0f};
    else
        return {0.0f, 0.0f};
}

template <class Record>
Record FromPairs(Pair low, Pair high)
{
    // Components past the record's size are dropped, so a 2D record discards its zero high pair.
    if constexpr (sizeof(Record) == 16)
        return {low.lo, low.hi, high.lo, high.hi};
    else if constexpr (sizeof(Record) == 12)
        return {low.lo, low.hi, high.lo};
    else
        return {low.lo, low.hi};
}

// w0 a + w1 b + w2 c + w3 d, each pair of components in one register.
template <class Record>
Record Weighted(float w0, const Record& a, float w1, const Record& b, float w2, const Record& c, float w3,
                const Record& d)
{
    // One lambda runs the four multiply-adds on either half, with Low or High passed in as a
    // function pointer.
    const auto sum = [&](Pair (*part)(const Record&)) {
        Pair r = Pfmul(Broadcast(w0), part(a));
        r = Pfadd(r, Pfmul(Broadcast(w1), part(b)));
        r = Pfadd(r, Pfmul(Broadcast(w2), part(c)));
        return Pfadd(r, Pfmul(Broadcast(w3), part(d)));
    };
    return FromPairs<Record>(sum(&Low<Record>), sum(&High<Record>));
}

template <class Record>
Record* HermiteOf(Record* out, const Record* v1, const Record* t1, const Record* v2, const Record* t2, float s)
{
    // Hermite basis: at s = 0 the weights are (1, 0, 0, 0), giving v1, and at s = 1 they are (0,
    // 0, 1, 0), giving v2. The tangent weights vanish at both ends.
    const float s2 = s * s, s3 = s2 * s;
    *out =
        Weighted(2.0f * s3 - 3.0f * s2 + 1.0f, *v1, s3 - 2.0f * s2 + s, *t1, -2.0f * s3 + 3.0f * s2, *v2, s3 - s2, *t2);
    return out;
}

template <class Record>
Record* CatmullRomOf(Record* out, const Record* v0, const Record* v1, const Record* v2, const Record* v3, float s)
{
    const float s2 = s * s, s3 = s2 * s;
    // These are twice the Catmull-Rom weights, and the sum is halved afterwards. At s = 0 they are
    // (0, 2, 0, 0), so the result is v1; at s = 1 they are (0, 0, 2, 0), giving v2.
    const Record sum = Weighted(-s3 + 2.0f * s2 - s, *v0, 3.0f * s3 - 5.0f * s2 + 2.0f, *v1, -3.0f * s3 + 4.0f * s2 + s,
                                *v2, s3 - s2, *v3);
    *out = FromPairs<Record>(Pfmul(Broadcast(0.5f), Low(sum)), Pfmul(Broadcast(0.5f), High(sum)));
    return out;
}

template <class Record>
Record* BaryCentricOf(Record* out, const Record* v1, const Record* v2, const Record* v3, float f, float g)
{
    const auto part = [&](Pair (*half)(const Record&)) {
        const Pair a = half(*v1);
        // Each half is v1 + f (v2 - v1) + g (v3 - v1): f = g = 0 gives v1, f = 1 with g = 0 gives
        // v2, and g = 1 with f = 0 gives v3.
        return Pfadd(Pfadd(a, Pfmul(Broadcast(f), Pfsub(half(*v2), a))), Pfmul(Broadcast(g), Pfsub(half(*v3), a)));
    };
    *out = FromPairs<Record>(part(&Low<Record>), part(&High<Record>));
    return out;
}

// (n.x p.x + n.y p.y) + n.z p.z
float PairedDot3(const ZolkVector3& n, const ZolkVector3& p) { return PairedDot(Low(n), Low(p), High(n), High(p)); }

}  // namespace

ZolkVector2* Vec2Hermite(ZolkVector2* o, const ZolkVector2* v1, const ZolkVector2* t1, const ZolkVector2* v2,
                         const ZolkVector2* t2, float s)
{
    return HermiteOf(o, v1, t1, v2, t2, s);
}
ZolkVector3* Vec3Hermite(ZolkVector3* o, const ZolkVector3* v1, const ZolkVector3* t1, const ZolkVector3* v2,
                         const ZolkVector3* t2, float s)
{
    return HermiteOf(o, v1, t1, v2, t2, s);
}
ZolkVector4* Vec4Hermite(ZolkVector4* o, const ZolkVector4* v1, const ZolkVector4* t1, const ZolkVector4* v2,
                         const ZolkVector4* t2, float s)
{
    return HermiteOf(o, v1, t1, v2, t2, s);
}

ZolkVector2* Vec2CatmullRom(ZolkVector2* o, const ZolkVector2* v0, const ZolkVector2* v1, const ZolkVector2* v2,
                            const ZolkVector2* v3, float s)
{
    return CatmullRomOf(o, v0, v1, v2, v3, s);
}
ZolkVector3* Vec3CatmullRom(ZolkVector3* o, const ZolkVector3* v0, const ZolkVector3* v1, const ZolkVector3* v2,
                            const ZolkVector3* v3, float s)
{
    return CatmullRomOf(o, v0, v1, v2, v3, s);
}
ZolkVector4* Vec4CatmullRom(ZolkVector4* o, const ZolkVector4* v0, const ZolkVector4* v1, const ZolkVector4* v2,
                            const ZolkVector4* v3, float s)
{
    return CatmullRomOf(o, v0, v1, v2, v3, s);
}

ZolkVector2* Vec2BaryCentric(ZolkVector2* o, const ZolkVector2* v1, const ZolkVector2* v2, const ZolkVector2* v3,
                             float f, float g)
{
    return BaryCentricOf(o, v1, v2, v3, f, g);
}
ZolkVector3* Vec3BaryCentric(ZolkVector3* o, const ZolkVector3* v1, const ZolkVector3* v2, const ZolkVector3* v3,
                             float f, float g)
{
    return BaryCentricOf(o, v1, v2, v3, f, g);
}
ZolkVector4* Vec4BaryCentric(ZolkVector4* o, const ZolkVector4* v1, const ZolkVector4* v2, const ZolkVector4* v3,
                             float f, float g)
{
    return BaryCentricOf(o, v1, v2, v3, f, g);
}

// The six 2x2 minors of v and w in three pairs, then u against them.
ZolkVector4* Vec4Cross(ZolkVector4* out, const ZolkVector4* u, const ZolkVector4* v, const ZolkVector4* w)
{
    // A = vx wy - vy wx, B = vx wz - vz wx, C = vx ww - vw wx, D = vy wz - vz wy, E = vy ww - vw
    // wy, F = vz ww - vw wz.
    const Pair ab = Pfsub(Pfmul({v->x, v->x}, {w->y, w->z}), Pfmul({v->y, v->z}, {w->x, w->x}));
    const Pair cd = Pfsub(Pfmul({v->x, v->y}, {w->w, w->z}), Pfmul({v->w, v->z}, {w->x, w->y}));
    const Pair ef = Pfsub(Pfmul({v->y, v->z}, {w->w, w->w}), Pfmul({v->w, v->w}, {w->y, w->z}));
    const float A = ab.lo, B = ab.hi, C = cd.lo, D = cd.hi, E = ef.lo, F = ef.hi;
    // x = uy F - uz E + uw D and y = -ux F + uz C - uw B, with the signs carried in the multiplier
    // pairs.
    const Pair xy =
        Pfadd(Pfsub(Pfmul({u->y, -u->x}, {F, F}), Pfmul({u->z, -u->z}, {E, C})), Pfmul({u->w, -u->w}, {D, B}));
    // z = ux E - uy C + uw A and w = -ux D + uy B - uz A.
    const Pair zw =
        Pfsub(Pfadd(Pfmul({u->x, -u->x}, {E, D}), Pfmul({-u->y, u->y}, {C, B})), Pfmul({-u->w, u->z}, {A, A}));
    *out = {xy.lo, xy.hi, zw.lo, zw.hi};
    return out;
}

ZolkPlane* PlaneFromPointNormal(ZolkPlane* out, const ZolkVector3* point, const ZolkVector3* normal)
{
    // d = -(point . normal) puts the point on the plane; the normal is used as given, not
    // normalized.
    const ZolkVector3 n = *normal;
    *out = {n.x, n.y, n.z, -PairedDot3(*point, n)};
    return out;
}

ZolkPlane* PlaneFromPoints(ZolkPlane* out, const ZolkVector3* p1, const ZolkVector3* p2, const ZolkVector3* p3)
{
    const ZolkVector3 a = *p1;
    // The edges run from the other two points to p1: e1 = p1 - p2 and e2 = p1 - p3.
    const Pair e1xy = Pfsub(Low(a), Low(*p2)), e2xy = Pfsub(Low(a), Low(*p3));
    const float e1z = a.z - p2->z, e2z = a.z - p3->z;
    // n = e1 x e2, with nx = e1y e2z - e1z e2y, ny = e1z e2x - e1x e2z and nz = e1x e2y - e1y e2x.
    // The winding of the three points decides which way n faces.
    const Pair nxy = Pfsub(Pfmul({e1xy.hi, e1z}, {e2z, e2xy.lo}), Pfmul({e1z, e1xy.lo}, {e2xy.hi, e2z}));
    ZolkVector3 n = {nxy.lo, nxy.hi, e1xy.lo * e2xy.hi - e1xy.hi * e2xy.lo};
    ::ZolkVec3Normalize(&n, &n);
    *out = {n.x, n.y, n.z, -PairedDot3(n, a)};
    return out;
}

ZolkPlane* PlaneTransform(ZolkPlane* out, const ZolkPlane* p, const ZolkMatrix* m)
{
    // (a, b, c, d) multiplies m as a row vector, and m is applied as given.
    const RowProduct r = Times(p->a, p->b, p->c, p->d, *m);
    *out = {r.xy.lo, r.xy.hi, r.zw.lo, r.zw.hi};
    return out;
}

// The translation goes in the fourth row, matching the row-vector products of Times.
ZolkMatrix* MatrixTranslation(ZolkMatrix* out, float x, float y, float z)
{
    *out = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    return out;
}

ZolkMatrix* MatrixScaling(ZolkMatrix* out, float sx, float sy, float sz)
{
    *out = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1};
    return out;
}

// Row r: d0 on the diagonal less plane[r] times the light, two columns at a time.
ZolkMatrix* MatrixShadow(ZolkMatrix* out, const ZolkVector4* light, const ZolkPlane* plane)
{
    // The plane is normalized through the entry point before any product is formed.
    ZolkPlane p;
    ::ZolkPlaneNormalize(&p, plane);
    const Pair lxy = Low(*light), lzw = High(*light);
    // d0 = a lx + b ly + c lz + d lw, over all four light components.
    const float d0 = PairedDot({p.a, p.b}, lxy, {p.c, p.d}, lzw);
    const float pr[4] = {p.a, p.b, p.c, p.d};
    ZolkMatrix r;
    for (int row = 0; row < 4; ++row) {
        const Pair diagonalXy = {row == 0 ? d0 : 0.0f, row == 1 ? d0 : 0.0f};
        const Pair diagonalZw = {row == 2 ? d0 : 0.0f, row == 3 ? d0 : 0.0f};
        const Pair xy = Pfsub(diagonalXy, Pfmul(Broadcast(pr[row]), lxy));
        const Pair zw = Pfsub(diagonalZw, Pfmul(Broadcast(pr[row]), lzw));
        r.m[row][0] = xy.lo;
        r.m[row][1] = xy.hi;
        r.m[row][2] = zw.lo;
        r.m[row][3] = zw.hi;
    }
    *out = r;
    return out;
}

ZolkMatrix* MatrixReflect(ZolkMatrix* out, const ZolkPlane* plane)
{
    // The plane is normalized so the upper 3x3 is I - 2 n n^T; the fourth row, -2 d n, supplies
    // the plane's offset.
    ZolkPlane p;
    ::ZolkPlaneNormalize(&p, plane);
    // Each product carries the -2: aa_ab = (-2a^2, -2ab), ac_ad = (-2ac, -2ad), bb_bc = (-2b^2,
    // -2bc), bd_cc = (-2bd, -2c^2) and cd = -2cd.
    const Pair ab2 = Pfmul(Broadcast(-2.0f), {p.a, p.b});
    const float c2 = -2.0f * p.c;
    const Pair aa_ab = Pfmul({ab2.lo, ab2.lo}, {p.a, p.b}), ac_ad = Pfmul({ab2.lo, ab2.lo}, {p.c, p.d});
    const Pair bb_bc = Pfmul({ab2.hi, ab2.hi}, {p.b, p.c}), bd_cc = Pfmul({ab2.hi, c2}, {p.d, p.c});
    const float cd = c2 * p.d;
    // clang-format off
    *out = {1.0f + aa_ab.lo, aa_ab.hi,        ac_ad.lo,        0,
            aa_ab.hi,        1.0f + bb_bc.lo, bb_bc.hi,        0,
            ac_ad.lo,        bb_bc.hi,        1.0f + bd_cc.hi, 0,
            ac_ad.hi,        bd_cc.lo,        cd,              1};
    // clang-format on
    return out;
}

}  // namespace zolk::amd3dnow
