// Plain quaternion implementations.
#include <cmath>

#include "zolk/math/plain_set.h"
#include "zolk/math/scalar.h"

namespace zolk::plain {

using namespace zolk::math;

namespace {

// Summed x, y, z, w in that order, which fixes the rounding.
float Dot4(const ZolkQuaternion& a, const ZolkQuaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float DistanceSq(const ZolkQuaternion& a, const ZolkQuaternion& b)
{
    const ZolkQuaternion d = a - b;
    return Dot4(d, d);
}

// Ln(Multiply(Inverse(pivot), q)).
ZolkQuaternion LnOfRelative(const ZolkQuaternion& pivotInverse, const ZolkQuaternion& q)
{
    ZolkQuaternion r;
    ::ZolkQuaternionMultiply(&r, &pivotInverse, &q);
    return *::ZolkQuaternionLn(&r, &r);
}

// Multiply(pivot, Exp(-0.25 * (Ln(Inverse(pivot) * a) + Ln(Inverse(pivot) * b)))).
ZolkQuaternion SquadControlPoint(const ZolkQuaternion& pivot, const ZolkQuaternion& a, const ZolkQuaternion& b)
{
    ZolkQuaternion inverse;
    ::ZolkQuaternionInverse(&inverse, &pivot);
    ZolkQuaternion sum = (LnOfRelative(inverse, a) + LnOfRelative(inverse, b)) * -0.25f;
    ::ZolkQuaternionExp(&sum, &sum);
    ZolkQuaternion r;
    ::ZolkQuaternionMultiply(&r, &pivot, &sum);
    return r;
}

}  // namespace

// The vector part uses the cross product of q2 with q1, so this is the Hamilton product q2 q1: the
// rotation of q1 followed by that of q2, in the same order as MatrixMultiply. Both inputs are
// copied first, so out may alias either.
ZolkQuaternion* QuaternionMultiply(ZolkQuaternion* out, const ZolkQuaternion* q1, const ZolkQuaternion* q2)
{
    const ZolkQuaternion p = *q1, q = *q2;
    *out = {q.w * p.x + q.x * p.w + q.y * p.z - q.z * p.y, q.w * p.y - q.x * p.z + p.w * q.y + p.x * q.z,
            q.w * p.z + q.x * p.y - p.x * q.y + p.w * q.z, q.w * p.w - p.x * q.x - q.y * p.y - p.z * q.z};
    return out;
}

ZolkQuaternion* QuaternionNormalize(ZolkQuaternion* out, const ZolkQuaternion* q)
{
    const float s = Dot4(*q, *q);
    // A squared length already near 1 is copied unchanged; one not above kSmallestNormal, zero
    // included, gives the zero quaternion rather than a division.
    if (NearlyEqual(s, 1.0f)) {
        *out = *q;
    } else if (s > kSmallestNormal) {
        const double inv = InverseLength(s);
        *out = {Scaled(q->x, inv), Scaled(q->y, inv), Scaled(q->z, inv), Scaled(q->w, inv)};
    } else {
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    return out;
}

ZolkQuaternion* QuaternionInverse(ZolkQuaternion* out, const ZolkQuaternion* q)
{
    const float n = Dot4(*q, *q);
    // Negated test, so a NaN norm, like a norm at or below 2^-63, yields the zero quaternion.
    if (!(n > 0x1p-63f)) {
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
        return out;
    }
    // The conjugate, divided by the squared norm unless that is nearly 1. Example: (0, 0, 0, 2)
    // has n = 4 and inverts to (0, 0, 0, 0.5).
    ZolkQuaternion r = {-q->x, -q->y, -q->z, q->w};
    if (!NearlyEqual(n, 1.0f))
        r = r * (1.0f / n);
    *out = r;
    return out;
}

ZolkQuaternion* QuaternionLn(ZolkQuaternion* out, const ZolkQuaternion* q)
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    // For a unit q = (v sin theta, cos theta), Ln is (theta v, 0) with theta = acos w, so xyz is
    // scaled by theta / sin theta. Example: (1, 0, 0, 0) gives theta = pi/2, sin 1 and (pi/2, 0,
    // 0, 0). When w is 1 or more, or sin theta is near 0, xyz is returned as is.
    if (w < 1.0f) {
        const float theta = Acos(w);
        const float s = Sin(theta);
        if (!NearlyEqual(s, 0.0f)) {
            const float k = theta / s;
            *out = {k * x, k * y, k * z, 0.0f};
            return out;
        }
    }
    *out = {x, y, z, 0.0f};
    return out;
}

ZolkQuaternion* QuaternionExp(ZolkQuaternion* out, const ZolkQuaternion* q)
{
    const float x = q->x, y = q->y, z = q->z;
    // Inverse of QuaternionLn: theta = |xyz| and the result is (xyz sin theta / theta, cos theta),
    // so (pi/2, 0, 0, 0) maps back to (1, 0, 0, cos(pi/2)). Near theta = 0, sin theta / theta
    // tends to 1, and xyz is kept instead of dividing 0 by 0.
    const float theta = std::sqrt(x * x + y * y + z * z);
    const auto [s, c] = SinCos(theta);
    if (!NearlyEqual(s, 0.0f)) {
        const float k = s / theta;
        *out = {k * x, k * y, k * z, c};
    } else {
        *out = {x, y, z, c};
    }
    return out;
}

ZolkQuaternion* QuaternionRotationAxis(ZolkQuaternion* out, const ZolkVector3* axis, float angle)
{
    ZolkVector3 n;
    ::ZolkVec3Normalize(&n, axis);
    const auto [s, c] = SinCos(angle * 0.5f);
    *out = {n.x * s, n.y * s, n.z * s, c};
    return out;
}

ZolkQuaternion* QuaternionRotationYawPitchRoll(ZolkQuaternion* out, float yaw, float pitch, float roll)
{
    // Yaw turns about y, pitch about x and roll about z. With the other two angles zero, the
    // result is (0, sin yaw/2, 0, cos yaw/2), (sin pitch/2, 0, 0, cos pitch/2) or (0, 0, sin
    // roll/2, cos roll/2).
    const auto [sy, cy] = SinCos(yaw * 0.5f);
    const auto [sp, cp] = SinCos(pitch * 0.5f);
    const auto [sr, cr] = SinCos(roll * 0.5f);
    *out = {cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
            cy * cp * cr + sy * sp * sr};
    return out;
}

ZolkQuaternion* QuaternionRotationMatrix(ZolkQuaternion* out, const ZolkMatrix* matrix)
{
    const auto& m = matrix->m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // A positive trace keeps w large enough to divide by; the identity gives w = 1, k = 0.25 and
    // (0, 0, 0, 1).
    if (trace > 0.0f) {
        const float w = std::sqrt(trace + 1.0f) * 0.5f;
        const float k = 0.25f / w;
        *out = {(m[1][2] - m[2][1]) * k, (m[2][0] - m[0][2]) * k, (m[0][1] - m[1][0]) * k, w};
        return out;
    }
    // For a rotation each d[i] equals 4 v_i^2 - 1, so the largest d picks the biggest component
    // and keeps f = 0.25 / v[i] bounded. Example: a half turn about x has diagonal (1, -1, -1), so
    // d = (3, -1, -1), i = 0, v = (1, 0, 0) and w = 0.
    const float d[3] = {m[0][0] - m[1][1] - m[2][2], m[1][1] - m[0][0] - m[2][2], m[2][2] - (m[1][1] + m[0][0])};
    int i = 0;
    if (d[0] < d[1])
        i = 1;
    if (d[i] < d[2])
        i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    float v[3];
    v[i] = std::sqrt(d[i] + 1.0f) * 0.5f;
    const float f = 0.25f / v[i];
    v[j] = (m[i][j] + m[j][i]) * f;
    v[k] = (m[i][k] + m[k][i]) * f;
    const float w = (m[j][k] - m[k][j]) * f;
    *out = {v[0], v[1], v[2], w};
    return out;
}

void QuaternionToAxisAngle(const ZolkQuaternion* q, ZolkVector3* axis, float* angle)
{
    const ZolkQuaternion source = *q;
    const float s = Dot4(source, source);
    // The axis is xyz divided by the length of all four components, and the angle is 2 acos w on w
    // as given. A squared length not above kSmallestNormal gives axis (1, 0, 0) and angle 0.
    if (s > kSmallestNormal) {
        if (axis != nullptr) {
            const float r = 1.0f / std::sqrt(s);
            *axis = {source.x * r, source.y * r, source.z * r};
        }
        if (angle != nullptr)
            *angle = 2.0f * Acos(source.w);
    } else {
        if (axis != nullptr)
            *axis = {1.0f, 0.0f, 0.0f};
        if (angle != nullptr)
            *angle = 0.0f;
    }
}

// QuaternionSlerp has a file of its own.

ZolkQuaternion* QuaternionSquad(ZolkQuaternion* out, const ZolkQuaternion* q1, const ZolkQuaternion* a,
                                const ZolkQuaternion* b, const ZolkQuaternion* c, float t)
{
    ZolkQuaternion outer, inner;
    ::ZolkQuaternionSlerp(&outer, q1, c, t);
    ::ZolkQuaternionSlerp(&inner, a, b, t);
    // The weight 2t(1 - t) is 0 at t = 0 and t = 1, so the curve passes through q1 and then c; the
    // inner pair weighs most, at 0.5, when t = 0.5.
    return ::ZolkQuaternionSlerp(out, &outer, &inner, 2.0f * t * (1.0f - t));
}

ZolkQuaternion* QuaternionBaryCentric(ZolkQuaternion* out, const ZolkQuaternion* q1, const ZolkQuaternion* q2,
                                      const ZolkQuaternion* q3, float f, float g)
{
    const float s = f + g;
    // With f + g near 0 the last step would divide by s, so q1 is returned instead. Example: f = g
    // = 0.25 gives s = 0.5 and a final weight g / s = 0.5.
    if (NearlyEqual(s, 0.0f)) {
        *out = *q1;
        return out;
    }
    ZolkQuaternion a, b;
    ::ZolkQuaternionSlerp(&a, q1, q2, s);
    ::ZolkQuaternionSlerp(&b, q1, q3, s);
    return ::ZolkQuaternionSlerp(out, &a, &b, g / s);
}

void QuaternionSquadSetup(ZolkQuaternion* aOut, ZolkQuaternion* bOut, ZolkQuaternion* cOut, const ZolkQuaternion* q0,
                          const ZolkQuaternion* q1, const ZolkQuaternion* q2, const ZolkQuaternion* q3)
{
    // Take each neighbour on the near side of its predecessor, so the spline follows the shorter arcs.
    ZolkQuaternion p0 = *q0, p1 = *q1, p2 = *q2, p3 = *q3;
    // |a - b|^2 > |a + b|^2 holds exactly when a.b < 0, since the difference is -4 a.b. P0 and p2
    // are each tested against p1, and p3 against the p2 already flipped, which is also the p2
    // returned in cOut.
    if (DistanceSq(p0, p1) > Dot4(p0 + p1, p0 + p1))
        p0 = -p0;
    if (DistanceSq(p1, p2) > Dot4(p1 + p2, p1 + p2))
        p2 = -p2;
    if (DistanceSq(p2, p3) > Dot4(p2 + p3, p2 + p3))
        p3 = -p3;
    *aOut = SquadControlPoint(p1, p0, p2);
    *bOut = SquadControlPoint(p2, p1, p3);
    *cOut = p2;
}

}  // namespace zolk::plain
