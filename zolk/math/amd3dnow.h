// The 3DNow! arithmetic as this library uses it, emulated on any processor so that the 3DNow! set
// runs (and is tested) everywhere: packed pairs of floats, the reciprocal and reciprocal-square-root
// estimates with their reduced precision, and the refinement steps that bring them to full precision.
#pragma once

#include <cmath>
#include <cstdint>

#include "zolk/math/scalar.h"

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

}  // namespace zolk::amd3dnow
