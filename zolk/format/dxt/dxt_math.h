// Arithmetic shared by the block encoders and decoders: the single-precision constants, the
// half-up quantiser and the in-block error diffusion. Every result must match bit for bit, so
// constants are given by their bit patterns and every expression keeps its evaluation order.
#pragma once

#include <bit>
#include <cstdint>

namespace zolk::dxt {

constexpr float Bits(std::uint32_t pattern) { return std::bit_cast<float>(pattern); }

inline constexpr float kInv31 = Bits(0x3D042108);
inline constexpr float kInv63 = Bits(0x3C820821);
inline constexpr float kOneThird = Bits(0x3EAAAAAB);
inline constexpr float kTwoThirds = Bits(0x3F2AAAAB);
inline constexpr float kInv7 = Bits(0x3E124925);
inline constexpr float kInv15 = Bits(0x3D888889);
inline constexpr float kInv255 = Bits(0x3B808081);
inline constexpr float kOneFifth = Bits(0x3E4CCCCD);

// Perceptual weights: red and blue relative to green, from the luminance coefficients.
inline constexpr float kWeightRed = Bits(0x3E981530);
inline constexpr float kWeightBlue = Bits(0x3DCE6734);
inline constexpr float kInverseWeightRed = Bits(0x4057762E);
inline constexpr float kInverseWeightBlue = Bits(0x411EC1DD);

static_assert(kWeightRed == 0.2125f / 0.7154f && kWeightBlue == 0.0721f / 0.7154f);
static_assert(kInverseWeightRed == 0.7154f / 0.2125f && kInverseWeightBlue == 0.7154f / 0.0721f);

inline constexpr float kSmallestNormal = Bits(0x00800000);
inline constexpr float kTwoPowMinus12 = 1.0f / 4096.0f;
inline constexpr float kTwoPowMinus16 = 1.0f / 65536.0f;

// Half-up rounding as the format defines it: scale, add one half in single precision, truncate
// toward zero. Callers keep x within a few units of 0...1, so the conversion cannot overflow.
inline int Quantize(float x, float scale)
{
    const float scaled = x * scale;
    return static_cast<int>(scaled + 0.5f);
}

// Clamps to 0...1 and maps NaN to 0, so that nothing outside the expected range reaches Quantize.
inline float Saturate(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

struct Vec3 {
    float r, g, b;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
inline float Dot(Vec3 a, Vec3 b) { return a.r * b.r + a.g * b.g + a.b * b.b; }

// Floyd-Steinberg weights; the error of texel i goes to its right neighbour and to the three
// texels below it, and never leaves the 4x4 block.
template <class Value>
inline void DiffuseError(Value (&error)[16], int i, Value e)
{
    const int column = i & 3;
    if (column < 3)
        error[i + 1] += e * 0.4375f;
    if (i < 12) {
        if (column > 0)
            error[i + 3] += e * 0.1875f;
        error[i + 4] += e * 0.3125f;
        if (column < 3)
            error[i + 5] += e * 0.0625f;
    }
}

inline std::uint16_t ReadLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t ReadLe32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline void WriteLe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void WriteLe32(std::uint8_t* p, std::uint32_t v)
{
    WriteLe16(p, v);
    WriteLe16(p + 2, v >> 16);
}

}  // namespace zolk::dxt
