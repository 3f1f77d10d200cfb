// Runs of consecutive blocks (16 texels each, one block after another) to consecutive DXT
// blocks. Byte for byte the same as calling the single-block encoders in turn; colour blocks are
// encoded four at a time in SIMD lanes.
#pragma once

#include <cstdint>

#include "zolk/core/color.h"

namespace zolk::dxt {

using EncodeBlocksFunction = void (*)(const ZolkColor* texels, unsigned count, std::uint8_t* blocks);

void EncodeDxt1Blocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks);
void EncodeDxt2Blocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks);
void EncodeDxt3Blocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks);
void EncodeDxt4Blocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks);
void EncodeDxt5Blocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks);

// Colour blocks every `stride` bytes from `blocks`; as EncodeColorBlock for each.
void EncodeColorBlocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks, unsigned stride,
                       bool allowTransparency);

}  // namespace zolk::dxt
