// Four colour blocks at once, one per SSE2 lane. Every lane performs exactly the operations of
// EncodeColorBlock in the same order, so the bytes are identical; only throughput differs.
#pragma once

#include <cstdint>

#include "zolk/core/color.h"

namespace zolk::dxt {

// Equivalent to EncodeColorBlock(texels[k], blocks[k], false) for k = 0...3. The four blocks may
// repeat a source; destinations must not overlap.
void EncodeOpaqueColorBlocks4(const ZolkColor* const texels[4], std::uint8_t* const blocks[4]);

}  // namespace zolk::dxt
