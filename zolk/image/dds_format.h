// The DirectDraw surface file's fixed parts: its header fields, the table that pairs each pixel
// format the library stores in such files with the file's pixel-format block, and the byte
// layout of one level. Shared by the reader and the writer.
#pragma once

#include "platform/d3d8/d3d8types.h"

#include <cstdint>
#include <span>

namespace zolk {

constexpr DWORD kDdsMagic = 0x20534444;  // "DDS "
constexpr UINT kDdsHeaderBytes = 128;  // the magic and the 124-byte surface description
constexpr UINT kDdsPaletteBytes = 1024;

// Offsets from the start of the file.
constexpr UINT kDdsFlagsOffset = 8;
constexpr UINT kDdsHeightOffset = 12;
constexpr UINT kDdsWidthOffset = 16;
constexpr UINT kDdsDepthOffset = 24;
constexpr UINT kDdsMipCountOffset = 28;
constexpr UINT kDdsPixelFormatOffset = 76;
constexpr UINT kDdsCapsOffset = 108;
constexpr UINT kDdsCaps2Offset = 112;

constexpr DWORD DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PIXELFORMAT = 0x1000;
constexpr DWORD DDSD_MIPMAPCOUNT = 0x20000, DDSD_DEPTH = 0x800000;
constexpr DWORD DDSCAPS_ALPHA = 0x2, DDSCAPS_COMPLEX = 0x8, DDSCAPS_PALETTE = 0x100, DDSCAPS_TEXTURE = 0x1000;
constexpr DWORD DDSCAPS_MIPMAP = 0x400000;
constexpr DWORD DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00, DDSCAPS2_VOLUME = 0x200000;

constexpr DWORD DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_PALETTEINDEXED8 = 0x20;
constexpr DWORD DDPF_RGB = 0x40, DDPF_ZBUFFER = 0x400, DDPF_STENCILBUFFER = 0x4000, DDPF_LUMINANCE = 0x20000;
constexpr DWORD DDPF_BUMPLUMINANCE = 0x40000, DDPF_BUMPDUDV = 0x80000;

// The 32-byte pixel-format block, as the file stores it from offset 76.
struct DdsPixelFormat {
    DWORD size;
    DWORD flags;
    DWORD fourCC;
    DWORD bitCount;
    DWORD redMask;
    DWORD greenMask;
    DWORD blueMask;
    DWORD alphaMask;
};

struct DdsFormatRow {
    D3DFORMAT format;
    DdsPixelFormat block;  // exactly as the writer emits it
};

// The rows in lookup order.
std::span<const DdsFormatRow> DdsFormatTable();

// The first row whose block matches `block` by the reader's rule, or null.
const DdsFormatRow* FindDdsFormat(const DdsPixelFormat& block);

// The first row of `format`, or null.
const DdsFormatRow* FindDdsFormat(D3DFORMAT format);

// How a format's bytes are laid out: units of unitWidth x unitHeight pixels, unitBytes each
// (4x4 blocks of the DXT formats, pixel pairs of the YUV formats, single pixels otherwise).
struct DdsUnit {
    UINT width;
    UINT height;
    UINT bytes;
};
DdsUnit DdsUnitOf(D3DFORMAT format);

// Bytes of one level. Computed in 64 bits: a header may claim any size, and the products are
// compared with what the file holds before they are trusted.
struct DdsLevelSize {
    std::uint64_t rowPitch;  // bytes of one row (of units)
    std::uint64_t slice;  // rowPitch x rows of units
};
DdsLevelSize DdsLevelSizeOf(const DdsUnit& unit, UINT width, UINT height);

// log2 of the largest dimension, plus one: the most levels a chain of these sizes can have.
UINT DdsMaxLevels(UINT width, UINT height, UINT depth);

}  // namespace zolk
