// The 3DNow! set's quaternion routines: products on pairs of floats, square roots and divisions by
// the refined estimates; arc cosine, arc tangent and the yaw-pitch-roll sines stay with the x87 unit
// (after FEMMS on the processor), so they round as the plain routines do.
#include <cmath>

#include "zolk/math/amd3dnow.h"

namespace zolk::amd3dnow {

using math::kEpsilon;
using math::kSmallestNormal;
using math::NearlyEqual;

namespace {

// Squared length over all four components, summed as (x^2 + y^2) + (z^2 + w^2); w is included.
float PairedLengthSq(const ZolkQuaternion& q) { return PairedDot({q.x, q.y}, {q.x, q.y}, {q.z, q.w}, {q.z, q.w}); }

// sqrt(x) as x times its refined reciprocal square root; 0 stays 0.
float SquareRoot(float x) { return x > 0.0f ? x * ReciprocalSqrt(x) : std::sqrt(x); }

}  // namespace

ZolkQuaternion* QuaternionMultiply(ZolkQuaternion* out, const ZolkQuaternion* q1, const ZolkQuaternion* q2)
{
    // Both inputs are copied before *out is written, so out may point at q1 or q2.
    const ZolkQuaternion p = *q1, q = *q2;
    // x = qw px + qx pw + qy pz - qz py;  y = qw py - qx pz + qy pw + qz px
    // z = qw pz + qx py - qy px + qz pw;  w = qw pw - qx px - qy py - qz pz
    const Pair xy = Pfadd(
        Pfadd(Pfadd(Pfmul(Broadcast(q.w), {p.x, p.y}), Pfmul({q.x, -q.x}, {p.w, p.z})), Pfmul({q.y, q.y}, {p.z, p.w})),
        Pfmul({-q.z, q.z}, {p.y, p.x}));
    // In each term the multiplier pair carries the signs: (q.x, -q.x) against (p.y, p.x) gives +qx
    // py for z and -qx px for w.
    const Pair zw = Pfadd(Pfadd(Pfadd(Pfmul(Broadcast(q.w), {p.z, p.w}), Pfmul({q.x, -q.x}, {p.y, p.x})),
                                Pfmul({-q.y, -q.y}, {p.x, p.y})),
                          Pfmul({q.z, -q.z}, {p.w, p.z}));
    *out = {xy.lo, xy.hi, zw.lo, zw.hi};
    return out;
}

void QuaternionToAxisAngle(const ZolkQuaternion* q, ZolkVector3* axis, float* angle)
{
    const ZolkQuaternion source = *q;
    // Since s includes w, the axis is xyz times the reciprocal of the whole quaternion's length.
    const float s = PairedLengthSq(source);
    if (s > kSmallestNormal) {
        if (axis != nullptr) {
            const float r = ReciprocalSqrt(s);
            const Pair xy = Pfmul({source.x, source.y}, Broadcast(r));
            *axis = {xy.lo, xy.hi, source.z * r};
        }
        if (angle != nullptr)
            *angle = 2.0f * math::Acos(source.w);
    } else {
        if (axis != nullptr)
            *axis = {1.0f, 0.0f, 0.0f};
        if (angle != nullptr)
            *angle = 0.0f;
    }
}

ZolkQuaternion* QuaternionRotationYawPitchRoll(ZolkQuaternion* out, float yaw, float pitch, float roll)
{
    const auto [sy, cy] = math::SinCos(yaw * 0.5f);
    const auto [sp, cp] = math::SinCos(pitch * 0.5f);
    const auto [sr, cr] = math::SinCos(roll * 0.5f);
    // x = cy sp cr + sy cp sr and y = sy cp cr - cy sp sr, with the signs coming from the (1, -1)
    // multiplier below.
    const Pair a_xy = Pfmul(Pfmul({cy, sy}, {sp, cp}), Broadcast(cr)),
               b_xy = Pfmul(Pfmul({sy, cy}, {cp, sp}), Broadcast(sr));
    // z = cy cp sr - sy sp cr and w = cy cp cr + sy sp sr, with the signs coming from the (-1, 1)
    // multiplier.
    const Pair a_zw = Pfmul(Pfmul({cy, cy}, {cp, cp}), {sr, cr}), b_zw = Pfmul(Pfmul({sy, sy}, {sp, sp}), {cr, sr});
    const Pair xy = Pfadd(a_xy, Pfmul(b_xy, {1.0f, -1.0f})), zw = Pfadd(a_zw, Pfmul(b_zw, {-1.0f, 1.0f}));
    *out = {xy.lo, xy.hi, zw.lo, zw.hi};
    return out;
}

ZolkQuaternion* QuaternionRotationMatrix(ZolkQuaternion* out, const ZolkMatrix* matrix)
{
    const auto& m = matrix->m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // With a positive trace, w = sqrt(trace + 1) / 2 is above 0.5, so dividing by it is well
    // conditioned. The identity gives trace 3, w = 1, k = 0.25 and x = y = z = 0.
    if (trace > 0.0f) {
        const float w = SquareRoot(trace + 1.0f) * 0.5f;
        const float k = 0.25f * Reciprocal(w);
        const Pair xy = Pfmul(Pfsub({m[1][2], m[2][0]}, {m[2][1], m[0][2]}), Broadcast(k));
        *out = {xy.lo, xy.hi, (m[0][1] - m[1][0]) * k, w};
        return out;
    }
    // For a rotation matrix, d[n] + 1 is four times the square of component n, so the largest d
    // picks the biggest component to take the root of. Ties keep the lower index because both
    // tests are strict.
    const float d[3] = {m[0][0] - m[1][1] - m[2][2], m[1][1] - m[0][0] - m[2][2], m[2][2] - (m[1][1] + m[0][0])};
    int i = 0;
    if (d[0] < d[1])
        i = 1;
    if (d[i] < d[2])
        i = 2;
    // j and k follow i cyclically: i = 1 gives j = 2 and k = 0.
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    float v[3];
    v[i] = SquareRoot(d[i] + 1.0f) * 0.5f;
    const float f = 0.25f * Reciprocal(v[i]);
    const Pair jk = Pfmul(Pfadd({m[i][j], m[i][k]}, {m[j][i], m[k][i]}), Broadcast(f));
    v[j] = jk.lo;
    v[k] = jk.hi;
    *out = {v[0], v[1], v[2], (m[j][k] - m[k][j]) * f};
    return out;
}

ZolkMatrix* MatrixRotationQuaternion(ZolkMatrix* out, const ZolkQuaternion* q)
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    // Every product below is already doubled: xx_yy = (2x^2, 2y^2), zz_zw = (2z^2, 2zw), xy_xz =
    // (2xy, 2xz), yz_yw = (2yz, 2yw) and xw = 2xw.
    const Pair x2y2 = Pfadd({x, y}, {x, y});
    const float z2 = z + z;
    const Pair xx_yy = Pfmul(x2y2, {x, y}), zz_zw = Pfmul({z2, z2}, {z, w});
    const Pair xy_xz = Pfmul({x2y2.lo, x2y2.lo}, {y, z}), yz_yw = Pfmul({x2y2.hi, x2y2.hi}, {z, w});
    const float xw = x2y2.lo * w;
    // clang-format off
    *out = {1.0f - xx_yy.hi - zz_zw.lo, xy_xz.lo + zz_zw.hi,        xy_xz.hi - yz_yw.hi,        0,
            xy_xz.lo - zz_zw.hi,        1.0f - xx_yy.lo - zz_zw.lo, yz_yw.lo + xw,              0,
            xy_xz.hi + yz_yw.hi,        yz_yw.lo - xw,              1.0f - xx_yy.lo - xx_yy.hi, 0,
            0,                          0,                          0,                          1};
    // clang-format on
    return out;
}

ZolkQuaternion* QuaternionSlerp(ZolkQuaternion* out, const ZolkQuaternion* q1, const ZolkQuaternion* q2, float t)
{
    const ZolkQuaternion a = *q1, b = *q2;
    const float d = PairedDot({a.x, a.y}, {b.x, b.y}, {a.z, a.w}, {b.z, b.w});
    // A negative dot product flips b's weight through sign, so the interpolation follows the
    // shorter arc.
    const float sign = d < 0.0f ? -1.0f : 1.0f;
    const float c = sign * d;
    float k0, k1;
    // The spherical weights need sin theta away from 0. Once 1 - c is within kEpsilon, the weights
    // fall back to 1 - t and t. Both forms give k0 = 1 and k1 = 0 at t = 0.
    if (1.0f - c > kEpsilon) {
        const float sn = SquareRoot(1.0f - c * c);
        const float theta = math::Atan2(sn, c);
        const float r = Reciprocal(sn);
        k0 = math::Sin((1.0f - t) * theta) * r;
        k1 = math::Sin(t * theta) * r;
    } else {
        k0 = 1.0f - t;
        k1 = t;
    }
    k1 = k1 * sign;
    const Pair xy = Pfadd(Pfmul(Broadcast(k0), {a.x, a.y}), Pfmul(Broadcast(k1), {b.x, b.y}));
    const Pair zw = Pfadd(Pfmul(Broadcast(k0), {a.z, a.w}), Pfmul(Broadcast(k1), {b.z, b.w}));
    *out = {xy.lo, xy.hi, zw.lo, zw.hi};
    return out;
}

ZolkQuaternion* QuaternionLn(ZolkQuaternion* out, const ZolkQuaternion* q)
{
    const ZolkQuaternion source = *q;
    // If w is at or above 1, or sin theta is near 0, the code skips the division by a near-zero
    // sine and copies x, y and z with w set to 0.
    if (source.w < 1.0f) {
        const float theta = math::Acos(source.w);
        const float s = math::Sin(theta);
        if (!NearlyEqual(s, 0.0f)) {
            const float k = theta * Reciprocal(s);
            const Pair xy = Pfmul({source.x, source.y}, Broadcast(k));
            *out = {xy.lo, xy.hi, source.z * k, 0.0f};
            return out;
        }
    }
    *out = {source.x, source.y, source.z, 0.0f};
    return out;
}

ZolkQuaternion* QuaternionExp(ZolkQuaternion* out, const ZolkQuaternion* q)
{
    const ZolkQuaternion source = *q;
    // theta is the length of x, y and z; the (z, 0) pairs keep w out of the sum. SquareRoot
    // returns 0 for 0, so (0, 0, 0, w) gives s = 0 and the result (0, 0, 0, 1).
    const float theta =
        SquareRoot(PairedDot({source.x, source.y}, {source.x, source.y}, {source.z, 0.0f}, {source.z, 0.0f}));
    const auto [s, c] = math::SinCos(theta);
    if (!NearlyEqual(s, 0.0f)) {
        // k = sin theta / theta scales the vector part, and w becomes cos theta.
        const float k = s * Reciprocal(theta);
        const Pair xy = Pfmul({source.x, source.y}, Broadcast(k));
        *out = {xy.lo, xy.hi, source.z * k, c};
    } else {
        *out = {source.x, source.y, source.z, c};
    }
    return out;
}

}  // namespace zolk::amd3dnow
