// One 4x4 block of a DXT format to 16 texels (row-major) and back. The block functions keep no
// state and cannot fail.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8types.h"
#include "zolk/core/color.h"
#include "zolk/format/dxt/block_rows.h"

namespace zolk::dxt {

void DecodeDxt1Block(const std::uint8_t* block, ZolkColor* texels);
void DecodeDxt2Block(const std::uint8_t* block, ZolkColor* texels);
void DecodeDxt3Block(const std::uint8_t* block, ZolkColor* texels);
void DecodeDxt4Block(const std::uint8_t* block, ZolkColor* texels);
void DecodeDxt5Block(const std::uint8_t* block, ZolkColor* texels);

void EncodeDxt1Block(const ZolkColor* texels, std::uint8_t* block);
void EncodeDxt2Block(const ZolkColor* texels, std::uint8_t* block);
void EncodeDxt3Block(const ZolkColor* texels, std::uint8_t* block);
void EncodeDxt4Block(const ZolkColor* texels, std::uint8_t* block);
void EncodeDxt5Block(const ZolkColor* texels, std::uint8_t* block);

// DXT2 and DXT4 store colours multiplied by alpha.
ZolkColor Premultiply(ZolkColor c);
ZolkColor Unpremultiply(ZolkColor c);

using DecodeBlockFunction = void (*)(const std::uint8_t* block, ZolkColor* texels);
using EncodeBlockFunction = void (*)(const ZolkColor* texels, std::uint8_t* block);

struct BlockFormat {
    D3DFORMAT format;
    unsigned blockBytes;
    unsigned alphaScale;  // the alpha precision a colour key is quantised to
    DecodeBlockFunction decode;
    EncodeBlockFunction encode;
    EncodeBlocksFunction encodeBlocks;  // the same over a run of blocks
};

// The row of `format`, or null when it is not a block format.
const BlockFormat* FindBlockFormat(D3DFORMAT format);

}  // namespace zolk::dxt
