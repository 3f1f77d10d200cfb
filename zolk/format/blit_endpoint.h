// One side of a blit: where the texels are, how they are laid out and which box to read or write.
#pragma once

#include "platform/d3d8/d3d8types.h"

namespace zolk {

// A box of texels; right, bottom and back are exclusive.
struct TexelBox {
    UINT left, top, right, bottom, front, back;
};

struct BlitEndpoint {
    // Texel (0, 0, 0) of the image; for block-compressed formats the first byte of block row 0.
    void* pixels = nullptr;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    INT rowPitch = 0;  // bytes from one row (block row) to the next
    INT slicePitch = 0;  // bytes from one slice to the next; 0 for a single slice
    // The whole addressable image. The block codecs read its right and bottom edges to
    // replicate images smaller than one block.
    TexelBox extent = {};
    TexelBox region = {};  // the box to read or write, relative to `pixels`
    DWORD dither = 0;  // nonzero: encode with ordered dithering
    DWORD colorKey = 0;  // A8R8G8B8 colour keyed out of a source; 0 means none
    const PALETTEENTRY* palette = nullptr;  // 256 entries, peFlags taken as alpha; or null
};

}  // namespace zolk
