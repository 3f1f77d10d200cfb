// The 8-byte colour block shared by every DXT format: two 5:6:5 endpoints and sixteen 2-bit codes.
#pragma once

#include <cstdint>

#include "zolk/core/color.h"
#include "zolk/format/dxt/dxt_math.h"

namespace zolk::dxt {

ZolkColor UnpackColor565(std::uint32_t packed);
// Clamps to 0...1 before quantising; alpha is ignored.
std::uint16_t PackColor565(Vec3 color);

// Writes the colours of all 16 texels. colour0 <= colour1 selects the three-colour form whose
// fourth entry is transparent black.
void DecodeColorBlock(const std::uint8_t* block, ZolkColor* texels);

// Encodes 16 texels. With transparency allowed, texels of alpha below 0.5 become code 3 of the
// three-colour form.
void EncodeColorBlock(const ZolkColor* texels, std::uint8_t* block, bool allowTransparency);

struct ColorEndpoints {
    Vec3 a, b;
};

// Endpoint search over 16 points in weighted space, for `mode` = 3 or 4 palette entries.
ColorEndpoints FitColorEndpoints(const Vec3* points, int mode);

}  // namespace zolk::dxt
