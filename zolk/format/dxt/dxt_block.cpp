/*
 * Maps D3D DXT formats to their block size, alpha scale and single-block and run encoders and
 * decoders, looked up by FindBlockFormat. DXT1 is a bare colour block. DXT3 and DXT5 put an alpha
 * half in bytes 0 to 7 and the colour half at byte 8. DXT2 and DXT4 reuse those layouts with
 * premultiplied colour, converting on the way in and out.
 */
#include "zolk/format/dxt/dxt_block.h"

#include "zolk/format/dxt/alpha_block.h"
#include "zolk/format/dxt/color_block.h"

namespace zolk::dxt {

namespace {

constexpr BlockFormat kBlockFormats[] = {
    //  format        bytes  alpha scale  decode           encode           encode a run
    // clang-format off
    {D3DFMT_DXT1,     8,     255,         DecodeDxt1Block, EncodeDxt1Block, EncodeDxt1Blocks},
    {D3DFMT_DXT2,     16,    15,          DecodeDxt2Block, EncodeDxt2Block, EncodeDxt2Blocks},
    {D3DFMT_DXT3,     16,    15,          DecodeDxt3Block, EncodeDxt3Block, EncodeDxt3Blocks},
    {D3DFMT_DXT4,     16,    255,         DecodeDxt4Block, EncodeDxt4Block, EncodeDxt4Blocks},
    {D3DFMT_DXT5,     16,    255,         DecodeDxt5Block, EncodeDxt5Block, EncodeDxt5Blocks},
    // clang-format on
};

void UnpremultiplyBlock(ZolkColor* texels)
{
    for (int i = 0; i < 16; ++i)
        texels[i] = Unpremultiply(texels[i]);
}

template <EncodeBlockFunction encodeStraight>
void EncodePremultiplied(const ZolkColor* texels, std::uint8_t* block)
{
    ZolkColor premultiplied[16];
    for (int i = 0; i < 16; ++i)
        premultiplied[i] = Premultiply(texels[i]);
    encodeStraight(premultiplied, block);
}

}  // namespace

ZolkColor Premultiply(ZolkColor c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

ZolkColor Unpremultiply(ZolkColor c)
{
    // Zero alpha returns transparent black, because the colour cannot be recovered.
    if (c.a == 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    if (c.a >= 1.0f)
        return c;
    const float inverse = 1.0f / c.a;
    // Channels at or above alpha cap at 1. For example, with alpha 0.5, a channel of 0.25 becomes
    // 0.5 and 0.6 becomes 1.
    const auto channel = [&](float v) { return v < c.a ? v * inverse : 1.0f; };
    return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

void DecodeDxt1Block(const std::uint8_t* block, ZolkColor* texels) { DecodeColorBlock(block, texels); }

void DecodeDxt3Block(const std::uint8_t* block, ZolkColor* texels)
{
    DecodeColorBlock(block + 8, texels);
    DecodeExplicitAlpha(block, texels);
}

void DecodeDxt5Block(const std::uint8_t* block, ZolkColor* texels)
{
    DecodeColorBlock(block + 8, texels);
    DecodeInterpolatedAlpha(block, texels);
}

void DecodeDxt2Block(const std::uint8_t* block, ZolkColor* texels)
{
    // Alpha has to be decoded before unpremultiplying, because Unpremultiply divides by it.
    DecodeDxt3Block(block, texels);
    UnpremultiplyBlock(texels);
}

void DecodeDxt4Block(const std::uint8_t* block, ZolkColor* texels)
{
    DecodeDxt5Block(block, texels);
    UnpremultiplyBlock(texels);
}

void EncodeDxt1Block(const ZolkColor* texels, std::uint8_t* block) { EncodeColorBlock(texels, block, true); }

void EncodeDxt3Block(const ZolkColor* texels, std::uint8_t* block)
{
    EncodeExplicitAlpha(texels, block);
    // Colour is encoded without transparency, because alpha lives in the separate half.
    EncodeColorBlock(texels, block + 8, false);
}

void EncodeDxt5Block(const ZolkColor* texels, std::uint8_t* block)
{
    EncodeInterpolatedAlpha(texels, block);
    EncodeColorBlock(texels, block + 8, false);
}

void EncodeDxt2Block(const ZolkColor* texels, std::uint8_t* block)
{
    EncodePremultiplied<EncodeDxt3Block>(texels, block);
}
void EncodeDxt4Block(const ZolkColor* texels, std::uint8_t* block)
{
    EncodePremultiplied<EncodeDxt5Block>(texels, block);
}

const BlockFormat* FindBlockFormat(D3DFORMAT format)
{
    // Searches the table in order; a format that is not listed gives nullptr.
    for (const BlockFormat& row : kBlockFormats)
        if (row.format == format)
            return &row;
    return nullptr;
}

}  // namespace zolk::dxt
