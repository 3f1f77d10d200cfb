// Reading one texel of a texture level as 0xAARRGGBB: one inline function per format, so that
// the sampler's span routines have the format compiled in and never look at it per texel.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/d3d8/raster/raster.h"

namespace zolk::platform::raster {

using TexelFetch = DWORD (*)(const BYTE* bits, INT pitch, UINT x, UINT y);

// Null for formats the rasteriser cannot sample.
TexelFetch FindTexelFetch(D3DFORMAT format);

// Decodes texel (x, y), both 0..3, of one 8- or 16-byte DXT block.
DWORD DecodeDxt1Texel(const BYTE* block, UINT x, UINT y);
DWORD DecodeDxt3Texel(const BYTE* block, UINT x, UINT y);
DWORD DecodeDxt5Texel(const BYTE* block, UINT x, UINT y);

namespace texel {

constexpr DWORD Widen(DWORD value, int bits)
{
    // Bit replication: full scale becomes 0xFF, zero stays zero.
    switch (bits) {
    case 1:
        return value ? 0xFF : 0;
    case 2:
        return value * 0x55;
    case 3:
        return (value << 5) | (value << 2) | (value >> 1);
    case 4:
        return value * 0x11;
    case 5:
        return (value << 3) | (value >> 2);
    case 6:
        return (value << 2) | (value >> 4);
    default:
        return value;
    }
}

constexpr DWORD Argb(DWORD a, DWORD r, DWORD g, DWORD b) { return (a << 24) | (r << 16) | (g << 8) | b; }

template <typename T>
inline T Load(const BYTE* bits, INT pitch, UINT x, UINT y)
{
    T value;
    std::memcpy(&value, bits + static_cast<std::ptrdiff_t>(y) * pitch + size_t(x) * sizeof(T), sizeof(T));
    return value;
}

// A packed format as channel positions and widths (alpha width 0: opaque).
struct PackedLayout {
    int aShift, aBits, rShift, rBits, gShift, gBits, bShift, bBits;
};

template <typename T, PackedLayout L>
inline DWORD FetchPacked(const BYTE* bits, INT pitch, UINT x, UINT y)
{
    const DWORD p = Load<T>(bits, pitch, x, y);
    const auto channel = [p](int shift, int width) { return Widen((p >> shift) & ((1u << width) - 1), width); };
    const DWORD a = L.aBits ? channel(L.aShift, L.aBits) : 0xFF;
    return Argb(a, channel(L.rShift, L.rBits), channel(L.gShift, L.gBits), channel(L.bShift, L.bBits));
}

inline DWORD FetchA8R8G8B8(const BYTE* bits, INT pitch, UINT x, UINT y) { return Load<DWORD>(bits, pitch, x, y); }
inline DWORD FetchX8R8G8B8(const BYTE* bits, INT pitch, UINT x, UINT y)
{
    return Load<DWORD>(bits, pitch, x, y) | 0xFF000000u;
}
inline DWORD FetchR8G8B8(const BYTE* bits, INT pitch, UINT x, UINT y)
{
    const BYTE* p = bits + static_cast<std::ptrdiff_t>(y) * pitch + size_t(x) * 3;
    return Argb(0xFF, p[2], p[1], p[0]);
}
inline DWORD FetchA8(const BYTE* bits, INT pitch, UINT x, UINT y) { return DWORD(Load<BYTE>(bits, pitch, x, y)) << 24; }
inline DWORD FetchL8(const BYTE* bits, INT pitch, UINT x, UINT y)
{
    const DWORD l = Load<BYTE>(bits, pitch, x, y);
    return Argb(0xFF, l, l, l);
}
inline DWORD FetchA8L8(const BYTE* bits, INT pitch, UINT x, UINT y)
{
    const DWORD p = Load<WORD>(bits, pitch, x, y);
    const DWORD l = p & 0xFF;
    return Argb(p >> 8, l, l, l);
}
inline DWORD FetchA4L4(const BYTE* bits, INT pitch, UINT x, UINT y)
{
    const DWORD p = Load<BYTE>(bits, pitch, x, y);
    const DWORD l = Widen(p & 0xF, 4);
    return Argb(Widen(p >> 4, 4), l, l, l);
}

template <DWORD (*Decode)(const BYTE*, UINT, UINT), UINT BlockBytes>
DWORD FetchBlock(const BYTE* bits, INT pitch, UINT x, UINT y)
{
    const BYTE* block = bits + static_cast<std::ptrdiff_t>(y >> 2) * pitch + size_t(x >> 2) * BlockBytes;
    return Decode(block, x & 3, y & 3);
}

constexpr PackedLayout k565{0, 0, 11, 5, 5, 6, 0, 5};
constexpr PackedLayout kX555{0, 0, 10, 5, 5, 5, 0, 5};
constexpr PackedLayout k1555{15, 1, 10, 5, 5, 5, 0, 5};
constexpr PackedLayout k4444{12, 4, 8, 4, 4, 4, 0, 4};
constexpr PackedLayout kX444{0, 0, 8, 4, 4, 4, 0, 4};
constexpr PackedLayout k332{0, 0, 5, 3, 2, 3, 0, 2};
constexpr PackedLayout k8332{8, 8, 5, 3, 2, 3, 0, 2};

}  // namespace texel
}  // namespace zolk::platform::raster
