/*
 * Decodes single texels of DXT1, DXT3 and DXT5 blocks to 0xAARRGGBB. Each entry point finds the
 * texel's 2-bit colour index and, for DXT3 and DXT5, its alpha. DecodeColour does the colour half
 * for all three: it expands the block's two 565 endpoints and interpolates between them with Mix.
 */
#include "platform/d3d8/raster/texel_fetch.h"

namespace zolk::platform::raster {

using texel::Argb;
using texel::Widen;

namespace {

DWORD Expand565(WORD c) { return Argb(0xFF, Widen(c >> 11, 5), Widen((c >> 5) & 0x3F, 6), Widen(c & 0x1F, 5)); }

// Takes a weighted average of the three colour channels, rounded to nearest, with alpha forced
// opaque. For channels 0 and 255 with weights 2 and 1 over 3: (0 + 255 + 1) / 3 = 85.
DWORD Mix(DWORD c0, DWORD c1, DWORD w0, DWORD w1, DWORD divisor)
{
    DWORD out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const DWORD v = (((c0 >> shift) & 0xFF) * w0 + ((c1 >> shift) & 0xFF) * w1 + divisor / 2) / divisor;
        out |= v << shift;
    }
    return out;
}

// The colour half of a block; `fourColours` forces the opaque mode DXT2-5 always use.
DWORD DecodeColour(const BYTE* block, UINT x, UINT y, bool fourColours)
{
    const WORD c0 = WORD(block[0] | (block[1] << 8));
    const WORD c1 = WORD(block[2] | (block[3] << 8));
    // Each row's four indices fill one byte; texel x occupies bits 2x and 2x + 1.
    const UINT index = (block[4 + y] >> (2 * x)) & 3;
    const DWORD e0 = Expand565(c0);
    const DWORD e1 = Expand565(c1);
    if (fourColours || c0 > c1) {
        // Weights of e0 for indices 2 and 3 (two thirds, then one third); the entries for 0 and 1
        // are never read.
        constexpr DWORD w0[4] = {1, 0, 2, 1};
        if (index < 2)
            return index == 0 ? e0 : e1;
        return Mix(e0, e1, w0[index], 3 - w0[index], 3);
    }
    switch (index) {
    case 0:
        return e0;
    case 1:
        return e1;
    case 2:
        return Mix(e0, e1, 1, 1, 2);
    default:
        return 0;  // transparent black
    }
}

}  // namespace

DWORD DecodeDxt1Texel(const BYTE* block, UINT x, UINT y) { return DecodeColour(block, x, y, false); }

DWORD DecodeDxt3Texel(const BYTE* block, UINT x, UINT y)
{
    // Four bits per texel in row order; texel (1, 2) is bit 36, which is byte 4, shift 4.
    const UINT bit = 4 * (4 * y + x);
    const DWORD alpha = Widen((block[bit / 8] >> (bit % 8)) & 0xF, 4);
    return (DecodeColour(block + 8, x, y, true) & 0x00FFFFFF) | (alpha << 24);
}

DWORD DecodeDxt5Texel(const BYTE* block, UINT x, UINT y)
{
    const DWORD a0 = block[0];
    const DWORD a1 = block[1];
    // The six index bytes form a 48-bit little-endian field of 3-bit indices, so texel (3, 3) sits
    // at bit 45.
    const UINT bit = 3 * (4 * y + x);
    ULONGLONG indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= ULONGLONG(block[2 + i]) << (8 * i);
    const UINT k = UINT(indices >> bit) & 7;
    DWORD alpha;
    if (k < 2)
        alpha = k == 0 ? a0 : a1;
    else if (a0 > a1)
        alpha = ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
    else if (k < 6)
        alpha = ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
    else
        alpha = k == 6 ? 0 : 0xFF;
    return (DecodeColour(block + 8, x, y, true) & 0x00FFFFFF) | (alpha << 24);
}

}  // namespace zolk::platform::raster
