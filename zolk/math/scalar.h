// Scalar helpers shared by the maths implementations: the thresholds, the epsilon test and the
// plain trigonometry, which (like the platform's x87 instructions) rounds a wider result once.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zolk::math {

inline constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23
inline constexpr float kSmallestNormal = 1.1754944e-38f;  // FLT_MIN

static_assert(kEpsilon == 0x1p-23f);

// |u - v| <= 2^-23 on 32-bit floats.
inline bool NearlyEqual(float u, float v) { return std::fabs(u - v) <= kEpsilon; }

inline float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
inline float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
inline float Acos(float a) { return static_cast<float>(std::acos(static_cast<double>(a))); }
inline float Atan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

struct SinCosPair {
    float s, c;
};
inline SinCosPair SinCos(float a) { return {Sin(a), Cos(a)}; }

// 1/sqrt(s) in double precision, applied per component and rounded once.
inline double InverseLength(float squaredLength) { return 1.0 / std::sqrt(static_cast<double>(squaredLength)); }
inline float Scaled(float component, double factor)
{
    return static_cast<float>(static_cast<double>(component) * factor);
}

// A record's components as an array, and back; the records are plain runs of floats.
template <class Record>
constexpr std::size_t kComponentCount = sizeof(Record) / sizeof(float);

template <class Record>
std::array<float, kComponentCount<Record>> Components(const Record& r)
{
    return std::bit_cast<std::array<float, kComponentCount<Record>>>(r);
}

template <class Record>
Record FromComponents(const std::array<float, kComponentCount<Record>>& a)
{
    return std::bit_cast<Record>(a);
}

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline float FromBits(std::uint32_t b) { return std::bit_cast<float>(b); }

}  // namespace zolk::math
