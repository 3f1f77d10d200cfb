/*
 * Each supported render-target and depth format maps to one table row. A colour row holds
 * functions that convert runs of pixels between the format's bits and 0xAARRGGBB, plus a one-pixel
 * encoder. A depth row holds the depth width, its bit position and the stencil mask. Each 16-bit
 * format is generated from one Packed16 layout, whose channel widths drive Narrow on write and
 * Widen on read. The lookups scan the tables in order and return null for any format not listed.
 */
#include "platform/d3d8/raster/target_formats.h"

#include <cstring>

namespace zolk::platform::raster {
namespace {

// 8-bit channel to `bits` bits, rounded to nearest.
template <int Bits>
constexpr DWORD Narrow(DWORD v)
{
    // Scales 0..255 onto 0..2^Bits-1 and rounds. With Bits 5: 255 gives (7905 + 127) / 255 = 31,
    // and 128 gives (3968 + 127) / 255 = 16.
    return (v * ((1u << Bits) - 1) + 127) / 255;
}

template <int Bits>
constexpr DWORD Widen(DWORD v)
{
    // Replicates the top bits into the low ones, so full scale becomes 0xFF; for 5 bits, 31 gives
    // 248 | 7 = 255. The last branch is the 6-bit case, and the layouts below use only 1, 4, 5 and
    // 6 bits.
    if constexpr (Bits == 1)
        return v ? 0xFF : 0;
    else if constexpr (Bits == 4)
        return v * 0x11;
    else if constexpr (Bits == 5)
        return (v << 3) | (v >> 2);
    else
        return (v << 2) | (v >> 4);
}

// Used as a non-type template parameter, so each layout instantiates its own encoder, decoder and
// row functions with the shifts fixed at compile time.
struct Packed16 {
    int aBits, rBits, gBits, bBits;  // alpha above red above green above blue; aBits 0 = opaque
};

template <Packed16 L>
DWORD Encode16(DWORD argb)
{
    const DWORD b = Narrow<L.bBits>(argb & 0xFF);
    const DWORD g = Narrow<L.gBits>((argb >> 8) & 0xFF);
    const DWORD r = Narrow<L.rBits>((argb >> 16) & 0xFF);
    // Blue takes the lowest bits, green sits above it and red above green; alpha, when present,
    // goes on top.
    DWORD p = b | (g << L.bBits) | (r << (L.bBits + L.gBits));
    if constexpr (L.aBits > 0)
        p |= Narrow<L.aBits>(argb >> 24) << (L.bBits + L.gBits + L.rBits);
    else if constexpr (L.bBits + L.gBits + L.rBits < 16)
        p |= (0xFFFFu << (L.bBits + L.gBits + L.rBits)) & 0xFFFF;  // unused bits written as ones
    return p;
}

template <Packed16 L>
DWORD Decode16(DWORD p)
{
    const DWORD b = Widen<L.bBits>(p & ((1u << L.bBits) - 1));
    const DWORD g = Widen<L.gBits>((p >> L.bBits) & ((1u << L.gBits) - 1));
    const DWORD r = Widen<L.rBits>((p >> (L.bBits + L.gBits)) & ((1u << L.rBits) - 1));
    // When the layout has no alpha bits the pixel reads back opaque, whatever its top bits hold.
    DWORD a = 0xFF;
    if constexpr (L.aBits > 0)
        a = Widen<L.aBits>((p >> (L.bBits + L.gBits + L.rBits)) & ((1u << L.aBits) - 1));
    return (a << 24) | (r << 16) | (g << 8) | b;
}

template <Packed16 L>
void Read16(const BYTE* row, UINT x, UINT count, DWORD* argb)
{
    for (UINT i = 0; i < count; ++i) {
        WORD p;
        // memcpy reads the two bytes without requiring the row to be WORD aligned.
        std::memcpy(&p, row + 2 * size_t(x + i), 2);
        argb[i] = Decode16<L>(p);
    }
}

template <Packed16 L>
void Write16(BYTE* row, UINT x, UINT count, const DWORD* argb)
{
    for (UINT i = 0; i < count; ++i) {
        const WORD p = static_cast<WORD>(Encode16<L>(argb[i]));
        std::memcpy(row + 2 * size_t(x + i), &p, 2);
    }
}

void ReadA8R8G8B8(const BYTE* row, UINT x, UINT count, DWORD* argb)
{
    // The stored byte order already matches a little-endian DWORD 0xAARRGGBB, so the run is copied
    // as is.
    std::memcpy(argb, row + 4 * size_t(x), 4 * count);
}
void WriteA8R8G8B8(BYTE* row, UINT x, UINT count, const DWORD* argb)
{
    std::memcpy(row + 4 * size_t(x), argb, 4 * count);
}
void ReadX8R8G8B8(const BYTE* row, UINT x, UINT count, DWORD* argb)
{
    std::memcpy(argb, row + 4 * size_t(x), 4 * count);
    // Alpha is forced opaque on read; writes share WriteA8R8G8B8, so the unused byte receives
    // whatever alpha the caller passes.
    for (UINT i = 0; i < count; ++i)
        argb[i] |= 0xFF000000u;
}
DWORD EncodeSame(DWORD argb) { return argb; }

constexpr Packed16 k565{0, 5, 6, 5};
constexpr Packed16 kX555{0, 5, 5, 5};
constexpr Packed16 k1555{1, 5, 5, 5};
constexpr Packed16 k4444{4, 4, 4, 4};
constexpr Packed16 kX444{0, 4, 4, 4};

constexpr ColorTargetFormat kColorTargets[] = {
    // format           bytes  read                write                encode
    {D3DFMT_A8R8G8B8, 4, ReadA8R8G8B8, WriteA8R8G8B8, EncodeSame},
    {D3DFMT_X8R8G8B8, 4, ReadX8R8G8B8, WriteA8R8G8B8, EncodeSame},
    {D3DFMT_R5G6B5, 2, Read16<k565>, Write16<k565>, Encode16<k565>},
    {D3DFMT_X1R5G5B5, 2, Read16<kX555>, Write16<kX555>, Encode16<kX555>},
    {D3DFMT_A1R5G5B5, 2, Read16<k1555>, Write16<k1555>, Encode16<k1555>},
    {D3DFMT_A4R4G4B4, 2, Read16<k4444>, Write16<k4444>, Encode16<k4444>},
    {D3DFMT_X4R4G4B4, 2, Read16<kX444>, Write16<kX444>, Encode16<kX444>},
};

// In D15S1 the depth occupies the upper 15 bits and stencil bit 0; in the D24 formats the stencil
// bits lie in the low byte under the depth.
constexpr DepthFormat kDepthFormats[] = {
    // format              bytes  depth max    shift  stencil bits
    {D3DFMT_D16_LOCKABLE, 2, 0xFFFF, 0, 0}, {D3DFMT_D16, 2, 0xFFFF, 0, 0},     {D3DFMT_D15S1, 2, 0x7FFF, 1, 0x1},
    {D3DFMT_D24S8, 4, 0xFFFFFF, 8, 0xFF},   {D3DFMT_D24X8, 4, 0xFFFFFF, 8, 0}, {D3DFMT_D24X4S4, 4, 0xFFFFFF, 8, 0xF},
    {D3DFMT_D32, 4, 0xFFFFFFFF, 0, 0},
};

}  // namespace

const ColorTargetFormat* FindColorTargetFormat(D3DFORMAT format)
{
    for (const ColorTargetFormat& row : kColorTargets)
        if (row.format == format)
            return &row;
    return nullptr;
}

const DepthFormat* FindDepthFormat(D3DFORMAT format)
{
    for (const DepthFormat& row : kDepthFormats)
        if (row.format == format)
            return &row;
    return nullptr;
}

DWORD QuantizeDepth(const DepthFormat& format, float z)
{
    // The negated comparison sends negative values, zero and NaN to 0.
    if (!(z > 0.0f))
        return 0;  // NaN included
    if (z >= 1.0f)
        return format.depthMax;
    // Double keeps D32's 0xFFFFFFFF exact, which float could not represent. For D16, z = 0.5 gives
    // 0.5 * 65535 + 0.5 = 32768.
    return static_cast<DWORD>(double(z) * double(format.depthMax) + 0.5);
}

bool IsRenderTargetFormat(D3DFORMAT format) { return FindColorTargetFormat(format) != nullptr; }
bool IsDepthFormat(D3DFORMAT format) { return FindDepthFormat(format) != nullptr; }

}  // namespace zolk::platform::raster
