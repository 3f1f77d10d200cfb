// The SSE and SSE2 routines, written once over an instruction policy: SseOps moves, broadcasts and
// finds sines with the single-precision instructions alone (the SSE set's file is built without SSE2,
// so the compiler holds it to that), Sse2Ops with the integer moves and shuffles that SSE2 adds (no
// register copy before a broadcast, 64-bit loads through the integer unit). Records are loaded and
// stored unaligned and never past their last float. Constant masks are written as float lanes so
// that both policies can use them.
#pragma once

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "zolk/math/scalar.h"
#include "zolk/math/simd_sincos.h"
#include "zolk/math/types.h"

namespace zolk::simd {

struct SseOps {
    template <int Lane>
    static __m128 Splat(__m128 v)
    {
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
    }
    static __m128 Load2(const float* p) { return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)); }
    static void Store2(float* p, __m128 v) { _mm_storel_pi(reinterpret_cast<__m64*>(p), v); }
    static math::SinCos4 SinCos(__m128 angle, __m128 scaled) { return math::SinCosPsSseOnly(angle, scaled); }
};

struct Sse2Ops {
    template <int Lane>
    static __m128 Splat(__m128 v)
    {
        return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(Lane, Lane, Lane, Lane)));
    }
    static __m128 Load2(const float* p)
    {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    static void Store2(float* p, __m128 v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v)); }
    static math::SinCos4 SinCos(__m128 angle, __m128 scaled) { return math::SinCosPs(angle, scaled); }
};

// Lanes (x, y, z, w) holding -0.0 where the flag is set and +0.0 elsewhere: xor flips those signs.
inline __m128 Negate(bool x, bool y, bool z, bool w)
{
    return _mm_setr_ps(x ? -0.0f : 0.0f, y ? -0.0f : 0.0f, z ? -0.0f : 0.0f, w ? -0.0f : 0.0f);
}

// --- Loads, stores and reductions shared by both policies ------------------------------------------

template <class Ops>
__m128 Load3(const float* p)
{
    return _mm_movelh_ps(Ops::Load2(p), _mm_load_ss(p + 2));
}

template <class Ops>
void Store3(float* p, __m128 v)
{
    Ops::Store2(p, v);
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}

inline __m128 Load4(const float* p) { return _mm_loadu_ps(p); }
inline void Store4(float* p, __m128 v) { _mm_storeu_ps(p, v); }

// The sum of all four lanes, in every lane.
inline __m128 HorizontalSum(__m128 v)
{
    const __m128 pairs = _mm_add_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_add_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2)));
}

inline __m128 Dot4(__m128 a, __m128 b) { return HorizontalSum(_mm_mul_ps(a, b)); }

template <int A, int B, int C, int D>
inline __m128 Swizzle(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(D, C, B, A));
}

struct MatrixRows {
    __m128 r[4];
};

inline MatrixRows LoadMatrix(const ZolkMatrix& m)
{
    return {{Load4(m.m[0]), Load4(m.m[1]), Load4(m.m[2]), Load4(m.m[3])}};
}

inline void StoreMatrix(ZolkMatrix* out, const MatrixRows& rows)
{
    for (int i = 0; i < 4; ++i)
        Store4(out->m[i], rows.r[i]);
}

// Row vector v (all four lanes used) times the rows.
template <class Ops>
__m128 RowTimes(__m128 v, const MatrixRows& m)
{
    __m128 r = _mm_mul_ps(Ops::template Splat<0>(v), m.r[0]);
    r = _mm_add_ps(r, _mm_mul_ps(Ops::template Splat<1>(v), m.r[1]));
    r = _mm_add_ps(r, _mm_mul_ps(Ops::template Splat<2>(v), m.r[2]));
    return _mm_add_ps(r, _mm_mul_ps(Ops::template Splat<3>(v), m.r[3]));
}

template <class Ops>
MatrixRows Product(const ZolkMatrix& a, const ZolkMatrix& b)
{
    const MatrixRows rb = LoadMatrix(b);
    MatrixRows r;
    for (int i = 0; i < 4; ++i)
        r.r[i] = RowTimes<Ops>(Load4(a.m[i]), rb);
    return r;
}

// Reciprocal square root: the processor's estimate and one Newton-Raphson step, 0.5 r (3 - s r^2).
inline __m128 RefinedRsqrt(__m128 s)
{
    const __m128 r = _mm_rsqrt_ps(s);
    const __m128 srr = _mm_mul_ps(_mm_mul_ps(s, r), r);
    return _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), r), _mm_sub_ps(_mm_set1_ps(3.0f), srr));
}

inline __m128 RefinedRcp(__m128 d)
{
    const __m128 r = _mm_rcp_ps(d);
    return _mm_sub_ps(_mm_add_ps(r, r), _mm_mul_ps(_mm_mul_ps(d, r), r));
}

// Squared lengths below this give zeros in the SSE and SSE2 normalisations.
inline constexpr float kShortestSquaredLength = 0x1p-46f;

// v scaled to unit length by the squared length s (in every lane); zeros below the shortest length.
inline __m128 ScaleByRsqrt(__m128 v, __m128 s)
{
    const __m128 keep = _mm_cmpge_ps(s, _mm_set1_ps(kShortestSquaredLength));
    return _mm_and_ps(keep, _mm_mul_ps(v, RefinedRsqrt(s)));
}

inline __m128 Cross3(__m128 a, __m128 b)
{
    const __m128 r = _mm_sub_ps(_mm_mul_ps(a, Swizzle<1, 2, 0, 3>(b)), _mm_mul_ps(Swizzle<1, 2, 0, 3>(a), b));
    return Swizzle<1, 2, 0, 3>(r);
}

inline __m128 XyzMask() { return std::bit_cast<__m128>(std::array<std::uint32_t, 4>{~0u, ~0u, ~0u, 0u}); }

// --- Transforms and products -----------------------------------------------------------------------

template <class Ops>
ZolkVector4* Vec2Transform(ZolkVector4* out, const ZolkVector2* v, const ZolkMatrix* m)
{
    const __m128 p = Ops::Load2(&v->x);
    const MatrixRows rows = LoadMatrix(*m);
    const __m128 r = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(Ops::template Splat<0>(p), rows.r[0]), _mm_mul_ps(Ops::template Splat<1>(p), rows.r[1])),
        rows.r[3]);
    Store4(&out->x, r);
    return out;
}

template <class Ops>
__m128 TransformPoint3(const float* v, const ZolkMatrix& m)
{
    const __m128 p = Load3<Ops>(v);
    const MatrixRows rows = LoadMatrix(m);
    __m128 r = _mm_mul_ps(Ops::template Splat<0>(p), rows.r[0]);
    r = _mm_add_ps(r, _mm_mul_ps(Ops::template Splat<1>(p), rows.r[1]));
    r = _mm_add_ps(r, _mm_mul_ps(Ops::template Splat<2>(p), rows.r[2]));
    return _mm_add_ps(r, rows.r[3]);
}

template <class Ops>
ZolkVector4* Vec3Transform(ZolkVector4* out, const ZolkVector3* v, const ZolkMatrix* m)
{
    Store4(&out->x, TransformPoint3<Ops>(&v->x, *m));
    return out;
}

template <class Ops>
ZolkVector4* Vec4Transform(ZolkVector4* out, const ZolkVector4* v, const ZolkMatrix* m)
{
    Store4(&out->x, RowTimes<Ops>(Load4(&v->x), LoadMatrix(*m)));
    return out;
}

// B stays in four registers and each row of the product is stored before the next row of A is read.
// That order is safe when the output is A (row i of A is read before row i of the output is written,
// and no later row needs it) or B (read whole first). It also keeps the routine fast: as the output may
// be A, the compiler cannot hoist the broadcasts of later rows above the store, which would need more
// registers than there are and spill them.
template <class Ops>
ZolkMatrix* MatrixMultiply(ZolkMatrix* out, const ZolkMatrix* m1, const ZolkMatrix* m2)
{
    const MatrixRows b = LoadMatrix(*m2);
    for (int i = 0; i < 4; ++i)
        Store4(out->m[i], RowTimes<Ops>(Load4(m1->m[i]), b));
    return out;
}

template <class Ops>
ZolkMatrix* MatrixMultiplyTranspose(ZolkMatrix* out, const ZolkMatrix* m1, const ZolkMatrix* m2)
{
    MatrixRows p = Product<Ops>(*m1, *m2);
    _MM_TRANSPOSE4_PS(p.r[0], p.r[1], p.r[2], p.r[3]);
    StoreMatrix(out, p);
    return out;
}

template <class Ops>
ZolkVector2* Vec2TransformNormal(ZolkVector2* out, const ZolkVector2* v, const ZolkMatrix* m)
{
    const __m128 p = Ops::Load2(&v->x);
    const __m128 r = _mm_add_ps(_mm_mul_ps(Ops::template Splat<0>(p), Ops::Load2(m->m[0])),
                                _mm_mul_ps(Ops::template Splat<1>(p), Ops::Load2(m->m[1])));
    Ops::Store2(&out->x, r);
    return out;
}

template <class Ops>
ZolkVector3* Vec3TransformNormal(ZolkVector3* out, const ZolkVector3* v, const ZolkMatrix* m)
{
    const __m128 p = Load3<Ops>(&v->x);
    __m128 r = _mm_mul_ps(Ops::template Splat<0>(p), Load4(m->m[0]));
    r = _mm_add_ps(r, _mm_mul_ps(Ops::template Splat<1>(p), Load4(m->m[1])));
    r = _mm_add_ps(r, _mm_mul_ps(Ops::template Splat<2>(p), Load4(m->m[2])));
    Store3<Ops>(&out->x, r);
    return out;
}

// Multiplies x, y (and z) by 1/w unless w is within 2^-23 of 1, as the plain routine does; the factor is
// chosen by a mask (1 is exact), so the call has no branch that the data could mispredict. The test and
// the factor work on the lowest lane alone, so the constants are single floats rather than broadcasts.
template <class Ops>
__m128 Homogenise(__m128 r)
{
    const __m128 w = Ops::template Splat<3>(r);
    const __m128 one = _mm_set_ss(1.0f);
    const __m128 nearOne =
        _mm_cmple_ss(_mm_andnot_ps(_mm_set_ss(-0.0f), _mm_sub_ss(w, one)), _mm_set_ss(math::kEpsilon));
    const __m128 factor = _mm_or_ps(_mm_and_ps(nearOne, one), _mm_andnot_ps(nearOne, _mm_div_ss(one, w)));
    return _mm_mul_ps(r, Ops::template Splat<0>(factor));
}

template <class Ops>
ZolkVector2* Vec2TransformCoord(ZolkVector2* out, const ZolkVector2* v, const ZolkMatrix* m)
{
    ZolkVector4 r;
    Vec2Transform<Ops>(&r, v, m);
    Ops::Store2(&out->x, Homogenise<Ops>(Load4(&r.x)));
    return out;
}

template <class Ops>
ZolkVector3* Vec3TransformCoord(ZolkVector3* out, const ZolkVector3* v, const ZolkMatrix* m)
{
    Store3<Ops>(&out->x, Homogenise<Ops>(TransformPoint3<Ops>(&v->x, *m)));
    return out;
}

// --- Normalisation ---------------------------------------------------------------------------------

// The same arithmetic as ScaleByRsqrt on the lowest lane alone, with x, y and z kept in the two
// registers that load them: s = (x^2 + y^2) + z^2 needs one shuffle, the refinement runs on one lane
// and is broadcast once, and the record is stored without gathering it into one register first. A
// vector too short to normalise is rare, so it takes a branch instead of a mask on every result.
template <class Ops>
ZolkVector3* Vec3Normalize(ZolkVector3* out, const ZolkVector3* v)
{
    const __m128 xy = Ops::Load2(&v->x), z = _mm_load_ss(&v->z);
    const __m128 xy2 = _mm_mul_ps(xy, xy);
    const __m128 s = _mm_add_ss(_mm_add_ss(xy2, Ops::template Splat<1>(xy2)), _mm_mul_ss(z, z));
    if (!(_mm_cvtss_f32(s) >= kShortestSquaredLength)) {
        const __m128 zero = _mm_setzero_ps();
        Ops::Store2(&out->x, zero);
        _mm_store_ss(&out->z, zero);
        return out;
    }
    // The estimate of the packed instruction, as ScaleByRsqrt takes it; the refinement's arithmetic is
    // exact per lane, so doing it on one lane changes no bit.
    const __m128 r = _mm_rsqrt_ps(s);
    const __m128 srr = _mm_mul_ss(_mm_mul_ss(s, r), r);
    const __m128 refined = _mm_mul_ss(_mm_mul_ss(_mm_set_ss(0.5f), r), _mm_sub_ss(_mm_set_ss(3.0f), srr));
    Ops::Store2(&out->x, _mm_mul_ps(xy, Ops::template Splat<0>(refined)));
    _mm_store_ss(&out->z, _mm_mul_ss(z, refined));
    return out;
}

template <class Ops>
ZolkVector4* Vec4Normalize(ZolkVector4* out, const ZolkVector4* v)
{
    const __m128 p = Load4(&v->x);
    Store4(&out->x, ScaleByRsqrt(p, Dot4(p, p)));
    return out;
}

template <class Ops>
ZolkQuaternion* QuaternionNormalize(ZolkQuaternion* out, const ZolkQuaternion* q)
{
    const __m128 p = Load4(&q->x);
    Store4(&out->x, ScaleByRsqrt(p, Dot4(p, p)));
    return out;
}

template <class Ops>
ZolkPlane* PlaneNormalize(ZolkPlane* out, const ZolkPlane* p)
{
    const __m128 plane = Load4(&p->a);
    const __m128 normal = _mm_and_ps(plane, XyzMask());
    Store4(&out->a, ScaleByRsqrt(plane, Dot4(normal, normal)));
    return out;
}

// --- Determinant and inverse ---------------------------------------------------------------------------

// The cofactors of one row come from the 2x2 minors of the two rows below or above it: with v the
// remaining row, (v.yxxx a1 - v.zzyy a2 + v.wwwz a3), signed (+, -, +, -) or (-, +, -, +).
struct MinorTriple {
    __m128 a1, a2, a3;  // (m23, m23, m13, m12), (m13, m03, m03, m02), (m12, m02, m01, m01)
};

inline MinorTriple Minors(__m128 p, __m128 q)
{
    const __m128 pzzyy = Swizzle<2, 2, 1, 1>(p), pwwwz = Swizzle<3, 3, 3, 2>(p), pyxxx = Swizzle<1, 0, 0, 0>(p);
    const __m128 qzzyy = Swizzle<2, 2, 1, 1>(q), qwwwz = Swizzle<3, 3, 3, 2>(q), qyxxx = Swizzle<1, 0, 0, 0>(q);
    return {_mm_sub_ps(_mm_mul_ps(pzzyy, qwwwz), _mm_mul_ps(pwwwz, qzzyy)),
            _mm_sub_ps(_mm_mul_ps(pyxxx, qwwwz), _mm_mul_ps(pwwwz, qyxxx)),
            _mm_sub_ps(_mm_mul_ps(pyxxx, qzzyy), _mm_mul_ps(pzzyy, qyxxx))};
}

inline __m128 CofactorRow(__m128 v, const MinorTriple& m, __m128 sign)
{
    const __m128 t =
        _mm_add_ps(_mm_sub_ps(_mm_mul_ps(Swizzle<1, 0, 0, 0>(v), m.a1), _mm_mul_ps(Swizzle<2, 2, 1, 1>(v), m.a2)),
                   _mm_mul_ps(Swizzle<3, 3, 3, 2>(v), m.a3));
    return _mm_xor_ps(t, sign);
}

inline __m128 SignPlusMinus() { return Negate(false, true, false, true); }
inline __m128 SignMinusPlus() { return Negate(true, false, true, false); }

inline MatrixRows CofactorRows(const MatrixRows& m)
{
    const MinorTriple low = Minors(m.r[2], m.r[3]);
    const MinorTriple high = Minors(m.r[0], m.r[1]);
    return {{CofactorRow(m.r[1], low, SignPlusMinus()), CofactorRow(m.r[0], low, SignMinusPlus()),
             CofactorRow(m.r[3], high, SignPlusMinus()), CofactorRow(m.r[2], high, SignMinusPlus())}};
}

template <class Ops>
float MatrixDeterminant(const ZolkMatrix* m)
{
    const MatrixRows rows = LoadMatrix(*m);
    const MinorTriple low = Minors(rows.r[2], rows.r[3]);
    return _mm_cvtss_f32(Dot4(rows.r[0], CofactorRow(rows.r[1], low, SignPlusMinus())));
}

// Singular when the determinant compares equal to 0 or is NaN, or when its refined reciprocal is not
// finite; the determinant is stored only once the matrix has passed.
template <class Ops>
ZolkMatrix* MatrixInverse(ZolkMatrix* out, float* determinant, const ZolkMatrix* m)
{
    const MatrixRows rows = LoadMatrix(*m);
    MatrixRows c = CofactorRows(rows);
    const __m128 det = Dot4(rows.r[0], c.r[0]);
    const float d = _mm_cvtss_f32(det);
    if (d == 0.0f || std::isnan(d))
        return nullptr;
    const __m128 reciprocal = RefinedRcp(det);
    if (!std::isfinite(_mm_cvtss_f32(reciprocal)))
        return nullptr;
    if (determinant != nullptr)
        *determinant = d;
    _MM_TRANSPOSE4_PS(c.r[0], c.r[1], c.r[2], c.r[3]);
    for (__m128& row : c.r)
        row = _mm_mul_ps(row, reciprocal);
    StoreMatrix(out, c);
    return out;
}

// --- Planes ------------------------------------------------------------------------------------------

template <class Ops>
ZolkPlane* PlaneFromPoints(ZolkPlane* out, const ZolkVector3* p1, const ZolkVector3* p2, const ZolkVector3* p3)
{
    const __m128 a = Load3<Ops>(&p1->x);
    const __m128 n = Cross3(_mm_sub_ps(a, Load3<Ops>(&p2->x)), _mm_sub_ps(a, Load3<Ops>(&p3->x)));
    const __m128 unit = ScaleByRsqrt(n, Dot4(n, n));
    const __m128 d = _mm_xor_ps(Dot4(unit, a), _mm_set1_ps(-0.0f));
    // (unit.xyz, d): the w lane of unit is zero because Load3 leaves it zero.
    Store4(&out->a, _mm_or_ps(unit, _mm_andnot_ps(XyzMask(), d)));
    return out;
}

template <class Ops>
ZolkVector3* PlaneIntersectLine(ZolkVector3* out, const ZolkPlane* p, const ZolkVector3* v1, const ZolkVector3* v2)
{
    const __m128 normal = _mm_and_ps(Load4(&p->a), XyzMask());
    const __m128 a = Load3<Ops>(&v1->x), b = Load3<Ops>(&v2->x);
    const float d1 = _mm_cvtss_f32(Dot4(normal, a)), d2 = _mm_cvtss_f32(Dot4(normal, b));
    const float denominator = d1 - d2;
    if (denominator == 0.0f)
        return nullptr;
    const float t = (d1 + p->d) / denominator;
    if (!std::isfinite(t))
        return nullptr;
    Store3<Ops>(&out->x, _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(t), _mm_sub_ps(b, a))));
    return out;
}

template <class Ops>
ZolkMatrix* MatrixShadow(ZolkMatrix* out, const ZolkVector4* light, const ZolkPlane* plane)
{
    ZolkPlane unit;
    PlaneNormalize<Ops>(&unit, plane);
    const __m128 p = Load4(&unit.a), l = Load4(&light->x);
    const __m128 d0 = Dot4(p, l);
    const __m128 diagonal[4] = {_mm_set_ss(1.0f), Swizzle<1, 0, 1, 1>(_mm_set_ss(1.0f)),
                                Swizzle<1, 1, 0, 1>(_mm_set_ss(1.0f)), Swizzle<1, 1, 1, 0>(_mm_set_ss(1.0f))};
    MatrixRows r;
    r.r[0] = _mm_sub_ps(_mm_mul_ps(diagonal[0], d0), _mm_mul_ps(Ops::template Splat<0>(p), l));
    r.r[1] = _mm_sub_ps(_mm_mul_ps(diagonal[1], d0), _mm_mul_ps(Ops::template Splat<1>(p), l));
    r.r[2] = _mm_sub_ps(_mm_mul_ps(diagonal[2], d0), _mm_mul_ps(Ops::template Splat<2>(p), l));
    r.r[3] = _mm_sub_ps(_mm_mul_ps(diagonal[3], d0), _mm_mul_ps(Ops::template Splat<3>(p), l));
    StoreMatrix(out, r);
    return out;
}

template <class Ops>
ZolkMatrix* MatrixReflect(ZolkMatrix* out, const ZolkPlane* plane)
{
    ZolkPlane unit;
    PlaneNormalize<Ops>(&unit, plane);
    const __m128 p = Load4(&unit.a);
    const __m128 normal2 = _mm_mul_ps(_mm_and_ps(p, XyzMask()), _mm_set1_ps(-2.0f));
    const __m128 one = _mm_set_ss(1.0f);
    const __m128 identity[4] = {one, Swizzle<1, 0, 1, 1>(one), Swizzle<1, 1, 0, 1>(one), Swizzle<1, 1, 1, 0>(one)};
    MatrixRows r;
    r.r[0] = _mm_add_ps(identity[0], _mm_mul_ps(Ops::template Splat<0>(p), normal2));
    r.r[1] = _mm_add_ps(identity[1], _mm_mul_ps(Ops::template Splat<1>(p), normal2));
    r.r[2] = _mm_add_ps(identity[2], _mm_mul_ps(Ops::template Splat<2>(p), normal2));
    r.r[3] = _mm_add_ps(identity[3], _mm_mul_ps(Ops::template Splat<3>(p), normal2));
    StoreMatrix(out, r);
    return out;
}

// --- Four-dimensional cross product --------------------------------------------------------------------

// The 4D cross product is the cofactor row of u against the minors of v and w.
template <class Ops>
ZolkVector4* Vec4Cross(ZolkVector4* out, const ZolkVector4* u, const ZolkVector4* v, const ZolkVector4* w)
{
    Store4(&out->x, CofactorRow(Load4(&u->x), Minors(Load4(&v->x), Load4(&w->x)), SignPlusMinus()));
    return out;
}

// --- Splines and interpolation ------------------------------------------------------------------------

template <class Ops, class Record>
__m128 LoadRecord(const Record* r)
{
    if constexpr (sizeof(Record) == 8)
        return Ops::Load2(&r->x);
    else if constexpr (sizeof(Record) == 12)
        return Load3<Ops>(&r->x);
    else
        return Load4(&r->x);
}

template <class Ops, class Record>
void StoreRecord(Record* r, __m128 v)
{
    if constexpr (sizeof(Record) == 8)
        Ops::Store2(&r->x, v);
    else if constexpr (sizeof(Record) == 12)
        Store3<Ops>(&r->x, v);
    else
        Store4(&r->x, v);
}

// w0 a + w1 b + w2 c + w3 d with the weights broadcast.
inline __m128 Weighted(float w0, __m128 a, float w1, __m128 b, float w2, __m128 c, float w3, __m128 d)
{
    __m128 r = _mm_mul_ps(_mm_set1_ps(w0), a);
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(w1), b));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(w2), c));
    return _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(w3), d));
}

template <class Ops, class Record>
Record* Hermite(Record* out, const Record* v1, const Record* t1, const Record* v2, const Record* t2, float s)
{
    const float s2 = s * s, s3 = s2 * s;
    StoreRecord<Ops>(out,
                     Weighted(2.0f * s3 - 3.0f * s2 + 1.0f, LoadRecord<Ops>(v1), s3 - 2.0f * s2 + s,
                              LoadRecord<Ops>(t1), -2.0f * s3 + 3.0f * s2, LoadRecord<Ops>(v2), s3 - s2,
                              LoadRecord<Ops>(t2)));
    return out;
}

template <class Ops, class Record>
Record* CatmullRom(Record* out, const Record* v0, const Record* v1, const Record* v2, const Record* v3, float s)
{
    const float s2 = s * s, s3 = s2 * s;
    const __m128 sum =
        Weighted(-s3 + 2.0f * s2 - s, LoadRecord<Ops>(v0), 3.0f * s3 - 5.0f * s2 + 2.0f, LoadRecord<Ops>(v1),
                 -3.0f * s3 + 4.0f * s2 + s, LoadRecord<Ops>(v2), s3 - s2, LoadRecord<Ops>(v3));
    StoreRecord<Ops>(out, _mm_mul_ps(_mm_set1_ps(0.5f), sum));
    return out;
}

template <class Ops, class Record>
Record* BaryCentric(Record* out, const Record* v1, const Record* v2, const Record* v3, float f, float g)
{
    const __m128 a = LoadRecord<Ops>(v1);
    const __m128 r = _mm_add_ps(_mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(f), _mm_sub_ps(LoadRecord<Ops>(v2), a))),
                                _mm_mul_ps(_mm_set1_ps(g), _mm_sub_ps(LoadRecord<Ops>(v3), a)));
    StoreRecord<Ops>(out, r);
    return out;
}

// --- Quaternions -----------------------------------------------------------------------------------------

template <class Ops>
ZolkQuaternion* QuaternionMultiply(ZolkQuaternion* out, const ZolkQuaternion* q1, const ZolkQuaternion* q2)
{
    const __m128 p = Load4(&q1->x), q = Load4(&q2->x);
    // q.w p + p.w (q.x, q.y, q.z, -q.x)... written as four signed product vectors:
    // x = qw px + qx pw + qy pz - qz py;  y = qw py - qx pz + qy pw + qz px
    // z = qw pz + qx py - qy px + qz pw;  w = qw pw - qx px - qy py - qz pz
    const __m128 t0 = _mm_mul_ps(Ops::template Splat<3>(q), p);
    const __m128 t1 = _mm_mul_ps(Ops::template Splat<0>(q), Swizzle<3, 2, 1, 0>(p));
    const __m128 t2 = _mm_mul_ps(Ops::template Splat<1>(q), Swizzle<2, 3, 0, 1>(p));
    const __m128 t3 = _mm_mul_ps(Ops::template Splat<2>(q), Swizzle<1, 0, 3, 2>(p));
    const __m128 s1 = Negate(false, true, false, true);
    const __m128 s2 = Negate(false, false, true, true);
    const __m128 s3 = Negate(true, false, false, true);
    const __m128 r = _mm_add_ps(_mm_add_ps(_mm_add_ps(t0, _mm_xor_ps(t1, s1)), _mm_xor_ps(t2, s2)), _mm_xor_ps(t3, s3));
    Store4(&out->x, r);
    return out;
}

template <class Ops>
ZolkQuaternion* QuaternionInverse(ZolkQuaternion* out, const ZolkQuaternion* q)
{
    const __m128 v = Load4(&q->x);
    const float n = _mm_cvtss_f32(Dot4(v, v));
    if (!(n > 0x1p-63f)) {
        Store4(&out->x, _mm_setzero_ps());
        return out;
    }
    __m128 r = _mm_xor_ps(v, Negate(true, true, true, false));
    if (!math::NearlyEqual(n, 1.0f))
        r = _mm_div_ps(r, _mm_set1_ps(n));
    Store4(&out->x, r);
    return out;
}

template <class Ops>
ZolkQuaternion* QuaternionRotationMatrix(ZolkQuaternion* out, const ZolkMatrix* matrix)
{
    const auto& m = matrix->m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    const auto root = [](float x) { return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x))); };
    if (trace > 0.0f) {
        const float w = root(trace + 1.0f) * 0.5f;
        const __m128 differences = _mm_set_ps(0.0f, m[0][1] - m[1][0], m[2][0] - m[0][2], m[1][2] - m[2][1]);
        Store4(&out->x, _mm_add_ps(_mm_mul_ps(differences, _mm_set1_ps(0.25f / w)), _mm_set_ps(w, 0, 0, 0)));
        return out;
    }
    const float d[3] = {m[0][0] - m[1][1] - m[2][2], m[1][1] - m[0][0] - m[2][2], m[2][2] - (m[1][1] + m[0][0])};
    int i = 0;
    if (d[0] < d[1])
        i = 1;
    if (d[i] < d[2])
        i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    alignas(16) float v[4];
    v[i] = root(d[i] + 1.0f) * 0.5f;
    const float f = 0.25f / v[i];
    v[j] = (m[i][j] + m[j][i]) * f;
    v[k] = (m[i][k] + m[k][i]) * f;
    v[3] = (m[j][k] - m[k][j]) * f;
    Store4(&out->x, _mm_load_ps(v));
    return out;
}

template <class Ops>
ZolkQuaternion* QuaternionRotationYawPitchRoll(ZolkQuaternion* out, float yaw, float pitch, float roll)
{
    // The quadrant of each half angle comes from the angle times 1/pi, one product sooner than from the half
    // angle times 2/pi and the same value (halving is exact).
    const __m128 angles = _mm_setr_ps(yaw, pitch, roll, 0.0f);
    const math::SinCos4 h = Ops::SinCos(_mm_mul_ps(angles, math::Lanes(math::kSinCosLanes.half)),
                                        _mm_mul_ps(angles, math::Lanes(math::kSinCosLanes.oneOverPi)));
    const __m128 yawPitch = _mm_unpacklo_ps(h.cos, h.sin);  // (cy, sy, cp, sp)
    const __m128 roll2 = _mm_unpackhi_ps(h.cos, h.sin);  // (cr, sr, ., .)
    // x = cy sp cr + sy cp sr; y = sy cp cr - cy sp sr; z = cy cp sr - sy sp cr; w = cy cp cr + sy sp sr
    const __m128 a = _mm_mul_ps(_mm_mul_ps(Swizzle<0, 1, 0, 0>(yawPitch), Swizzle<3, 2, 2, 2>(yawPitch)),
                                Swizzle<0, 0, 1, 0>(roll2));
    const __m128 b = _mm_mul_ps(_mm_mul_ps(Swizzle<1, 0, 1, 1>(yawPitch), Swizzle<2, 3, 3, 3>(yawPitch)),
                                Swizzle<1, 1, 0, 1>(roll2));
    Store4(&out->x, _mm_add_ps(a, _mm_xor_ps(b, Negate(false, true, true, false))));
    return out;
}

}  // namespace zolk::simd
