// The 3DNow! arithmetic as this library uses it, emulated on any processor so that the 3DNow! set
// runs (and is tested) everywhere: packed pairs of floats, the reciprocal and reciprocal-square-root
// estimates with their reduced precision, and the refinement steps that bring them to full precision.
#pragma once

#include <cmath>
#include <cstdint>

#include "zolk/math/dispatch.h"
#include "zolk/math/scalar.h"
#include "zolk/math/types.h"

namespace zolk::amd3dnow {

// One 64-bit register of two floats.
struct Pair {
    float lo, hi;
};

inline Pair Pfadd(Pair a, Pair b) { return {a.lo + b.lo, a.hi + b.hi}; }
inline Pair Pfsub(Pair a, Pair b) { return {a.lo - b.lo, a.hi - b.hi}; }
inline Pair Pfmul(Pair a, Pair b) { return {a.lo * b.lo, a.hi * b.hi}; }
// Horizontal add: the sum of a's halves, then the sum of b's halves.
inline Pair Pfacc(Pair a, Pair b) { return {a.lo + a.hi, b.lo + b.hi}; }
inline Pair Broadcast(float f) { return {f, f}; }

// The estimates' precision: PFRCP keeps 14 significant bits, PFRSQRT 15; the rest is cut off.
inline float KeepSignificantBits(double value, int bits)
{
    const std::uint32_t mask = ~((1u << (24 - bits)) - 1u);
    return math::FromBits(math::Bits(static_cast<float>(value)) & mask);
}

inline float Pfrcp(float b) { return KeepSignificantBits(1.0 / b, 14); }
inline float Pfrsqrt(float b) { return KeepSignificantBits(1.0 / std::sqrt(std::fabs(static_cast<double>(b))), 15); }

// PFRCPIT1 then PFRCPIT2: x' = x + x (1 - b x), the residual formed exactly inside the unit.
inline float RefineReciprocal(float b, float x)
{
    const double residual = 1.0 - static_cast<double>(b) * x;
    return static_cast<float>(x + x * residual);
}

// PFRSQIT1 then PFRCPIT2: x' = x + x (1 - b x^2) / 2.
inline float RefineReciprocalSqrt(float b, float x)
{
    const double residual = 0.5 * (1.0 - static_cast<double>(b) * x * x);
    return static_cast<float>(x + x * residual);
}

// The full-precision forms the 3DNow! routines use in place of division and square root.
inline float Reciprocal(float b) { return RefineReciprocal(b, Pfrcp(b)); }
inline float ReciprocalSqrt(float b) { return RefineReciprocalSqrt(b, Pfrsqrt(b)); }

// a.lo b.lo + a.hi b.hi + c.lo d.lo (+ c.hi d.hi): a dot product of up to four lanes summed by pairs.
inline float PairedDot(Pair a, Pair b, Pair c, Pair d)
{
    const Pair sums = Pfacc(Pfmul(a, b), Pfmul(c, d));
    return Pfacc(sums, sums).lo;
}

// Row vector (x, y, z, w) times the matrix, two columns per register.
struct RowProduct {
    Pair xy, zw;
};

inline RowProduct Times(float x, float y, float z, float w, const ZolkMatrix& m)
{
    RowProduct r = {Pfmul(Broadcast(x), {m.m[0][0], m.m[0][1]}), Pfmul(Broadcast(x), {m.m[0][2], m.m[0][3]})};
    const float in[4] = {x, y, z, w};
    for (int k = 1; k < 4; ++k) {
        r.xy = Pfadd(r.xy, Pfmul(Broadcast(in[k]), {m.m[k][0], m.m[k][1]}));
        r.zw = Pfadd(r.zw, Pfmul(Broadcast(in[k]), {m.m[k][2], m.m[k][3]}));
    }
    return r;
}

// The set's routines, one per slot (amd3dnow_set.cpp, amd3dnow_vector.cpp, amd3dnow_quaternion.cpp).
ZOLK_MATH_SLOTS(ZOLK_DECLARE_MATH_SLOT)

}  // namespace zolk::amd3dnow
