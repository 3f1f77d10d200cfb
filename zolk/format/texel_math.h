// The texel arithmetic every codec shares: the single-precision reciprocals that widen codes, and
// the one rounding rule that narrows values back to codes.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "zolk/core/color.h"

namespace zolk {

// Codes become floats by multiplying with these nearest single-precision reciprocals of 2^n - 1,
// never by dividing; the largest code then widens to exactly 1.0.
inline constexpr float kRecip255 = std::bit_cast<float>(0x3B808081u);
inline constexpr float kRecip63 = std::bit_cast<float>(0x3C820821u);
inline constexpr float kRecip31 = std::bit_cast<float>(0x3D042108u);
inline constexpr float kRecip15 = std::bit_cast<float>(0x3D888889u);
inline constexpr float kRecip7 = std::bit_cast<float>(0x3E124925u);
inline constexpr float kRecip3 = std::bit_cast<float>(0x3EAAAAABu);
inline constexpr float kRecip1023 = std::bit_cast<float>(0x3A802008u);
inline constexpr float kRecip65535 = std::bit_cast<float>(0x37800080u);

// Luminance weights, summed as (b * blue + g * green) + r * red.
inline constexpr float kLumaBlue = std::bit_cast<float>(0x3D93A92Au);  // 0.0721
inline constexpr float kLumaGreen = std::bit_cast<float>(0x3F372474u);  // 0.7154
inline constexpr float kLumaRed = std::bit_cast<float>(0x3E59999Au);  // 0.2125

// The reciprocal of 2^n - 1 for an unsigned n-bit field (1 for a 1-bit field, taken as is).
constexpr float UnsignedRecip(int bits)
{
    switch (bits) {
    case 1:
        return 1.0f;
    case 2:
        return kRecip3;
    case 3:
        return kRecip7;
    case 4:
        return kRecip15;
    case 5:
        return kRecip31;
    case 6:
        return kRecip63;
    case 8:
        return kRecip255;
    case 10:
        return kRecip1023;
    case 16:
        return kRecip65535;
    default:
        return 0.0f;  // no format has such a field
    }
}
constexpr float UnsignedScale(int bits) { return float((1u << bits) - 1u); }
// Signed n-bit fields scale by 2^(n-1) both ways; the reciprocal is exact.
constexpr float SignedScale(int bits) { return float(1u << (bits - 1)); }
constexpr float SignedRecip(int bits) { return 1.0f / SignedScale(bits); }

// Truncation toward zero as the processor does it: values beyond the int32 range and NaN give
// INT32_MIN instead of undefined behaviour.
inline std::int32_t TruncateToInt(float v) { return _mm_cvtt_ss2si(_mm_set_ss(v)); }

// The rounding rule: truncate(float32(value * scale + offset)), the sum rounded to single
// precision before truncation. The offset is 0.5 or an ordered-dither offset.
inline std::int32_t Quantize(float value, float scale, float offset)
{
    const float scaled = value * scale;
    const float sum = scaled + offset;
    return TruncateToInt(sum);
}

// An unsigned field's code. In-range values give the code of the rounding rule; values outside the
// range saturate instead of spilling into the neighbouring fields.
inline std::uint32_t UnsignedCode(float value, float scale, float offset, std::int32_t maxCode)
{
    return static_cast<std::uint32_t>(std::clamp(Quantize(value, scale, offset), 0, maxCode));
}

// A signed field's code in two's complement, masked to its width. +1.0 (which an unsigned source
// converted to a signed range produces) saturates to the largest code rather than wrapping to -1.
inline std::uint32_t SignedCode(float value, int bits, float offset)
{
    const std::int32_t half = std::int32_t(1) << (bits - 1);
    const std::int32_t code = std::clamp(Quantize(value, SignedScale(bits), offset), -half, half - 1);
    return static_cast<std::uint32_t>(code) & ((1u << bits) - 1u);
}

// Sign-extends the low `bits` of a field.
constexpr std::int32_t SignExtend(std::uint32_t field, int bits)
{
    const std::uint32_t sign = 1u << (bits - 1);
    return static_cast<std::int32_t>((field ^ sign) - sign);
}

// An A8R8G8B8 colour (as colour keys are given) widened to floats.
inline ZolkColor UnpackColor8888(std::uint32_t c)
{
    return {float((c >> 16) & 255) * kRecip255, float((c >> 8) & 255) * kRecip255, float(c & 255) * kRecip255,
            float(c >> 24) * kRecip255};
}

inline float Luminance(const ZolkColor& c)
{
    const float blue = c.b * kLumaBlue;
    const float green = c.g * kLumaGreen;
    const float partial = blue + green;
    const float red = c.r * kLumaRed;
    return partial + red;
}

}  // namespace zolk
