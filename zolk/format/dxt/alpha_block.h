// The 8-byte alpha halves of DXT2/3 (sixteen explicit 4-bit values) and DXT4/5 (two 8-bit
// endpoints and sixteen 3-bit codes).
#pragma once

#include <cstdint>

#include "zolk/core/color.h"

namespace zolk::dxt {

// Both decoders overwrite only the alpha of the 16 texels.
void DecodeExplicitAlpha(const std::uint8_t* block, ZolkColor* texels);
void DecodeInterpolatedAlpha(const std::uint8_t* block, ZolkColor* texels);

void EncodeExplicitAlpha(const ZolkColor* texels, std::uint8_t* block);
void EncodeInterpolatedAlpha(const ZolkColor* texels, std::uint8_t* block);

struct AlphaEndpoints {
    float lo, hi;
};

// Endpoint search over the 16 pre-quantised alphas for `mode` = 6 or 8 values; lo <= hi.
AlphaEndpoints FitAlphaEndpoints(const float* alphas, int mode);

}  // namespace zolk::dxt
