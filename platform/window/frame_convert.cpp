/*
 * Widens one row of a presentable back-buffer format to 32-bit pixels with 0xFF in the top byte.
 * FindPresentableFormat looks the format up in a fixed table that pairs it with its bytes per
 * pixel and its row converter, and gives null for anything else. Alpha and unused bits of the
 * source never reach the output.
 */
#include "platform/window/frame_convert.h"

#include <cstring>

namespace zolk::platform {
namespace {

// Widening by bit replication maps full scale to 0xFF and zero to zero.
constexpr DWORD Widen5(DWORD v) { return (v << 3) | (v >> 2); }
// For example, Widen5(31) is 0xF8 | 0x07 = 0xFF and Widen6(0x20) is 0x80 | 0x02 = 0x82.
constexpr DWORD Widen6(DWORD v) { return (v << 2) | (v >> 4); }

void Rows8888(const void* source, DWORD* destination, UINT width)
{
    // memcpy keeps the source's byte order and needs no alignment of the source; each DWORD then
    // reads as a host-order value whose top byte is forced to 0xFF.
    std::memcpy(destination, source, size_t(width) * 4);
    for (UINT x = 0; x < width; ++x)
        destination[x] |= 0xFF000000u;
}

void Rows565(const void* source, DWORD* destination, UINT width)
{
    const auto* bytes = static_cast<const BYTE*>(source);
    for (UINT x = 0; x < width; ++x) {
        // Read byte by byte as a little-endian word, so neither alignment nor host order matters.
        // Pure red 0xF800 gives red 31, widened to 0xFF, and the pixel 0xFFFF0000.
        const DWORD p = DWORD(bytes[2 * x]) | (DWORD(bytes[2 * x + 1]) << 8);
        destination[x] = 0xFF000000u | (Widen5(p >> 11) << 16) | (Widen6((p >> 5) & 0x3F) << 8) | Widen5(p & 0x1F);
    }
}

void Rows555(const void* source, DWORD* destination, UINT width)
{
    const auto* bytes = static_cast<const BYTE*>(source);
    for (UINT x = 0; x < width; ++x) {
        // The mask on the red field drops bit 15, the X or A bit, so A1R5G5B5 and X1R5G5B5 convert
        // alike.
        const DWORD p = DWORD(bytes[2 * x]) | (DWORD(bytes[2 * x + 1]) << 8);
        destination[x] =
            0xFF000000u | (Widen5((p >> 10) & 0x1F) << 16) | (Widen5((p >> 5) & 0x1F) << 8) | Widen5(p & 0x1F);
    }
}

constexpr PresentableFormat kPresentableFormats[] = {
    // format          bytes  converter
    {D3DFMT_X8R8G8B8, 4, Rows8888}, {D3DFMT_A8R8G8B8, 4, Rows8888}, {D3DFMT_R5G6B5, 2, Rows565},
    {D3DFMT_X1R5G5B5, 2, Rows555},  {D3DFMT_A1R5G5B5, 2, Rows555},
};

}  // namespace

const PresentableFormat* FindPresentableFormat(D3DFORMAT format)
{
    for (const PresentableFormat& row : kPresentableFormats)
        if (row.format == format)
            return &row;
    return nullptr;
}

}  // namespace zolk::platform
