// The description of every pixel format the library knows, and the nearest-format searches.
#pragma once

#include <cstdint>
#include <span>

#include "platform/d3d8/d3d8types.h"

struct IDirect3DDevice8;

// The library's own 16-bit-per-channel formats: in-memory results of 16-bit images that no
// device holds (ToDeviceFormat maps them to ones that it can).
constexpr D3DFORMAT ZOLK_FMT_L16 = D3DFORMAT(MAKEFOURCC(' ', 'L', '1', '6'));
constexpr D3DFORMAT ZOLK_FMT_A16L16 = D3DFORMAT(MAKEFOURCC('A', 'L', '1', '6'));
constexpr D3DFORMAT ZOLK_FMT_R16G16B16 = D3DFORMAT(MAKEFOURCC(' ', 'R', '1', '6'));
constexpr D3DFORMAT ZOLK_FMT_A16R16G16B16 = D3DFORMAT(MAKEFOURCC('A', 'R', '1', '6'));

namespace zolk {

enum class FormatKind : UINT { Rgb = 0, Palette = 1, Luminance = 2, Signed = 3, DepthStencil = 4 };
constexpr UINT kFormatKindCount = 5;

// Which member of the pixel codec family reads and writes a format.
enum class CodecFamily : UINT {
    None = 0,  // no codec: the depth and stencil formats other than D16_LOCKABLE
    Packed = 1,  // whole bytes of bit fields, at channelShift/channelBits
    Palette = 2,
    Yuv = 3,  // 4:2:2 pairs
    Block = 4,  // 4x4 blocks of DXT
};

// channelBits and channelShift slots by kind:
//   Rgb, Palette   0 | alpha | red | green | blue
//   Luminance      0 | alpha | luminance x 3
//   Signed         unsigned channel (L, or A of A2W10V10U10) | Q | W | V | U
//   DepthStencil   1 for D16_LOCKABLE else 0 | 0 | 0 | stencil | depth
// The shifts place a channel in the little-endian texel; they only describe Packed rows and the
// depth formats (palette widths describe the palette entries, YUV and block widths are nominal).
struct FormatInfo {
    D3DFORMAT format;
    FormatKind kind;
    UINT bitsPerPixel;
    UINT channelBits[5];
    UINT channelShift[5];
    UINT blockWidth, blockHeight;  // texels per block: 4x4 for DXT, 2x1 for YUV, else 1x1
    UINT bytesPerBlock;
    CodecFamily family;
    bool deviceCandidate;  // may be offered as a substitute by the device search

    constexpr UINT alphaBits() const { return channelBits[1]; }
    constexpr UINT redBits() const { return channelBits[2]; }
    constexpr UINT greenBits() const { return channelBits[3]; }
    constexpr UINT blueBits() const { return channelBits[4]; }
    constexpr bool hasAlpha() const { return channelBits[1] != 0; }
    constexpr bool isBlockCompressed() const { return family == CodecFamily::Block; }
    // The bits of slot `slot` within the texel (0 when the slot is empty).
    constexpr std::uint64_t channelMask(int slot) const
    {
        const UINT bits = channelBits[slot];
        return bits == 0 ? 0 : ((std::uint64_t{1} << bits) - 1) << channelShift[slot];
    }
};

constexpr UINT UNUSABLE_SCORE = 0xFFFFFFFFu;

// The rows of the table in their defining order (the order breaks ties in the searches).
std::span<const FormatInfo> FormatTable();

// The row of `format`, or the fallback row (format 0, Rgb, 32 bits, 0/8/8/8/8) for unknown codes.
const FormatInfo& LookupFormatInfo(D3DFORMAT format);

// Whether a candidate of one kind may carry a request of another (indexed requested, candidate).
bool KindCompatibility(FormatKind requested, FormatKind candidate);

// Lower is better; 0 carries the request perfectly; UNUSABLE_SCORE cannot carry it at all.
UINT ScoreFormatMatch(const FormatInfo& requested, const FormatInfo& candidate);

// The best of `candidates` (ended by 0) for `requested`, or D3DFMT_UNKNOWN.
D3DFORMAT ChooseNearestFormat(const D3DFORMAT* candidates, bool allowPalette, const FormatInfo& requested);

// The best table format that `device` accepts for the usage and resource type (every row when
// `device` is null), or D3DFMT_UNKNOWN.
D3DFORMAT ChooseNearestDeviceFormat(IDirect3DDevice8* device, DWORD usage, D3DRESOURCETYPE resourceType,
                                    const FormatInfo& requested);

// The colour or luminance format whose texels of `bitCount` bits hold their channels at these masks
// (a luminance format has red == green == blue), or D3DFMT_UNKNOWN. Only Packed rows of kind Rgb or
// Luminance are candidates, and not the library's own 16-bit-per-channel formats: those are results
// of decoding, never a layout a file declares.
D3DFORMAT LookupFormatByMasks(UINT bitCount, DWORD red, DWORD green, DWORD blue, DWORD alpha);

// Whether texels of a colour, grey or palettised format carry an alpha of their own that drawing
// should blend: DXT1 does not (its one bit is a choice each block makes), nor codes the table lacks.
bool HasTexelAlpha(D3DFORMAT format);

// Maps the library's 16-bit-per-channel formats to device formats; other codes pass unchanged.
D3DFORMAT ToDeviceFormat(D3DFORMAT format);

}  // namespace zolk
