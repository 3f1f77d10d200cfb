// The x87 set: transforms and products accumulated in the x87 unit's extended precision and rounded
// once on the store, and a table-driven normalisation. On x86-64 `long double` arithmetic is x87 code.
#include <cmath>

#include "zolk/math/dispatch.h"
#include "zolk/math/inv_sqrt_table.h"
#include "zolk/math/scalar.h"

namespace zolk::x87 {

using math::Bits;
using math::FromBits;
using Wide = long double;

namespace {

// Row vector (x, y, z, w) times the matrix, in extended precision.
struct WideRow {
    Wide v[4];
};

WideRow Times(Wide x, Wide y, Wide z, Wide w, const ZolkMatrix& m)
{
    WideRow r;
    for (int c = 0; c < 4; ++c)
        r.v[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + w * m.m[3][c];
    return r;
}

// Each element is summed and rounded on its own, so that it never leaves the register stack as an
// 80-bit temporary (the 16 wide values of a whole product do not fit in its eight registers).
ZolkMatrix WideProduct(const ZolkMatrix& a, const ZolkMatrix& b)
{
    ZolkMatrix r;
#pragma GCC unroll 1
    for (int i = 0; i < 4; ++i)
#pragma GCC unroll 1
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = static_cast<float>(Wide(a.m[i][0]) * b.m[0][j] + Wide(a.m[i][1]) * b.m[1][j] +
                                           Wide(a.m[i][2]) * b.m[2][j] + Wide(a.m[i][3]) * b.m[3][j]);
    return r;
}

// 1/sqrt(s) from the table: reduce s to m in [0.5, 2) times an even power of two, take the segment's
// line at m and undo the reduction with the power of two.
Wide TableInverseSqrt(float s)
{
    const std::uint32_t a = Bits(s);
    const InvSqrtRow& row = InvSqrtTable[(a >> 15) & 0x1FF];
    const Wide m = FromBits((a & 0x00FFFFFFu) | 0x3F000000u);
    const Wide p = FromBits(((0xBEFFFFFFu - a) >> 1) & 0xFF800000u);
    return (m * row.slope + row.intercept) * p;
}

}  // namespace

ZolkVector4* Vec2Transform(ZolkVector4* out, const ZolkVector2* v, const ZolkMatrix* m)
{
    const WideRow r = Times(v->x, v->y, 0.0L, 1.0L, *m);
    *out = {float(r.v[0]), float(r.v[1]), float(r.v[2]), float(r.v[3])};
    return out;
}

ZolkVector4* Vec3Transform(ZolkVector4* out, const ZolkVector3* v, const ZolkMatrix* m)
{
    const WideRow r = Times(v->x, v->y, v->z, 1.0L, *m);
    *out = {float(r.v[0]), float(r.v[1]), float(r.v[2]), float(r.v[3])};
    return out;
}

ZolkVector4* Vec4Transform(ZolkVector4* out, const ZolkVector4* v, const ZolkMatrix* m)
{
    const WideRow r = Times(v->x, v->y, v->z, v->w, *m);
    *out = {float(r.v[0]), float(r.v[1]), float(r.v[2]), float(r.v[3])};
    return out;
}

ZolkMatrix* MatrixMultiply(ZolkMatrix* out, const ZolkMatrix* m1, const ZolkMatrix* m2)
{
    *out = WideProduct(*m1, *m2);
    return out;
}

ZolkMatrix* MatrixMultiplyTranspose(ZolkMatrix* out, const ZolkMatrix* m1, const ZolkMatrix* m2)
{
    const ZolkMatrix p = WideProduct(*m1, *m2);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = p.m[j][i];
    return out;
}

ZolkVector2* Vec2TransformNormal(ZolkVector2* out, const ZolkVector2* v, const ZolkMatrix* m)
{
    const WideRow r = Times(v->x, v->y, 0.0L, 0.0L, *m);
    *out = {float(r.v[0]), float(r.v[1])};
    return out;
}

ZolkVector3* Vec3TransformNormal(ZolkVector3* out, const ZolkVector3* v, const ZolkMatrix* m)
{
    const WideRow r = Times(v->x, v->y, v->z, 0.0L, *m);
    *out = {float(r.v[0]), float(r.v[1]), float(r.v[2])};
    return out;
}

ZolkVector3* Vec3Normalize(ZolkVector3* out, const ZolkVector3* v)
{
    const Wide x = v->x, y = v->y, z = v->z;
    const Wide wideS = x * x + y * y + z * z;
    const float s = static_cast<float>(wideS);
    if (s == 0.0f) {
        *out = {0.0f, 0.0f, 0.0f};
        return out;
    }
    if (std::fabs(s - 1.0f) <= FromBits(0x3727C5ACu)) {  // 1e-5
        *out = *v;
        return out;
    }
    // The table's reduction needs a normal float; the rare subnormal, infinite or NaN lengths take
    // the exact root instead of reading garbage from the bit pattern.
    const Wide r = std::isnormal(s) ? TableInverseSqrt(s) : 1.0L / std::sqrt(wideS);
    *out = {float(x * r), float(y * r), float(z * r)};
    return out;
}

}  // namespace zolk::x87

namespace zolk {

constinit const MathImplementationSet X87Set = {
    .Vec2Transform = &x87::Vec2Transform,
    .Vec3Transform = &x87::Vec3Transform,
    .Vec4Transform = &x87::Vec4Transform,
    .MatrixMultiply = &x87::MatrixMultiply,
    .MatrixMultiplyTranspose = &x87::MatrixMultiplyTranspose,
    .Vec2TransformNormal = &x87::Vec2TransformNormal,
    .Vec3TransformNormal = &x87::Vec3TransformNormal,
    .Vec3Normalize = &x87::Vec3Normalize,
};

}  // namespace zolk
