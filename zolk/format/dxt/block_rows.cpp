/*
 * Encodes runs of consecutive 16-texel blocks into the DXT formats. The colour halves go through
 * EncodeColorBlocks, which gathers opaque blocks four at a time for EncodeOpaqueColorBlocks4 and
 * passes blocks with transparent texels to the single-block EncodeColorBlock. DXT3 and DXT5 first
 * write each block's alpha half. DXT2 and DXT4 premultiply small chunks, then reuse the DXT3 and
 * DXT5 paths.
 */
#include "zolk/format/dxt/block_rows.h"

#include <algorithm>

#include "zolk/format/dxt/alpha_block.h"
#include "zolk/format/dxt/color_block.h"
#include "zolk/format/dxt/color_block_sse2.h"
#include "zolk/format/dxt/dxt_block.h"

namespace zolk::dxt {

namespace {

constexpr unsigned kTexels = 16;

// Uses the same alpha < 0.5 cut as EncodeColorBlock. A block with no texel below it keeps the
// four-colour form there even with transparency allowed, and that is the only form the lanes
// produce.
bool HasTransparentTexel(const ZolkColor* texels)
{
    for (unsigned i = 0; i < kTexels; ++i)
        if (texels[i].a < 0.5f)
            return true;
    return false;
}

template <void (*encodeAlpha)(const ZolkColor*, std::uint8_t*)>
void EncodeAlphaAndColorBlocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks)
{
    // Alpha halves fill bytes 0 to 7 of each 16-byte block. The colour pass then fills bytes 8 to
    // 15 with stride 16, without transparency, because alpha is carried separately.
    for (unsigned k = 0; k < count; ++k)
        encodeAlpha(texels + k * kTexels, blocks + k * 16);
    EncodeColorBlocks(texels, count, blocks + 8, 16, false);
}

// Premultiplies a few blocks at a time into a small scratch area, then encodes them straight.
template <EncodeBlocksFunction encodeStraight>
void EncodePremultipliedBlocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks)
{
    constexpr unsigned kChunk = 8;
    ZolkColor scratch[kChunk * kTexels];
    for (unsigned first = 0; first < count; first += kChunk) {
        // For example, count 20 runs chunks of 8, 8 and 4 blocks. The output offset assumes
        // 16-byte blocks, which is what the DXT3 and DXT5 encoders write.
        const unsigned n = std::min(kChunk, count - first);
        for (unsigned i = 0; i < n * kTexels; ++i)
            scratch[i] = Premultiply(texels[first * kTexels + i]);
        encodeStraight(scratch, n, blocks + first * 16);
    }
}

}  // namespace

void EncodeColorBlocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks, unsigned stride,
                       bool allowTransparency)
{
    const ZolkColor* lanes[4];
    std::uint8_t* targets[4];
    unsigned filled = 0;
    for (unsigned k = 0; k < count; ++k) {
        const ZolkColor* block = texels + k * kTexels;
        std::uint8_t* target = blocks + static_cast<size_t>(k) * stride;
        // Blocks with transparent texels take the three-colour form, which the lanes do not do.
        if (allowTransparency && HasTransparentTexel(block)) {
            EncodeColorBlock(block, target, true);
            continue;
        }
        // Lane blocks are written only once four have gathered, so their output may land after
        // that of later transparent blocks; each block has its own destination, so the order does
        // not matter.
        lanes[filled] = block;
        targets[filled] = target;
        if (++filled == 4) {
            EncodeOpaqueColorBlocks4(lanes, targets);
            filled = 0;
        }
    }
    if (filled != 0) {
        // The spare lanes repeat the first block into scratch space.
        std::uint8_t spare[3][8];
        // With filled = 1, lanes 1 to 3 re-encode block 0 into spare[0], spare[1] and spare[2],
        // which are then discarded.
        for (unsigned k = filled; k < 4; ++k) {
            lanes[k] = lanes[0];
            targets[k] = spare[k - 1];
        }
        EncodeOpaqueColorBlocks4(lanes, targets);
    }
}

void EncodeDxt1Blocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks)
{
    EncodeColorBlocks(texels, count, blocks, 8, true);
}

void EncodeDxt3Blocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks)
{
    EncodeAlphaAndColorBlocks<EncodeExplicitAlpha>(texels, count, blocks);
}

void EncodeDxt5Blocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks)
{
    EncodeAlphaAndColorBlocks<EncodeInterpolatedAlpha>(texels, count, blocks);
}

void EncodeDxt2Blocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks)
{
    EncodePremultipliedBlocks<EncodeDxt3Blocks>(texels, count, blocks);
}

void EncodeDxt4Blocks(const ZolkColor* texels, unsigned count, std::uint8_t* blocks)
{
    EncodePremultipliedBlocks<EncodeDxt5Blocks>(texels, count, blocks);
}

}  // namespace zolk::dxt
