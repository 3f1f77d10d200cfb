// Builds device-independent bitmaps and bitmap files in memory for the tests: an information header
// of any size, then whatever the test appends (masks, colour table, pixel data), and a reference
// packer for uncompressed rows.
#pragma once

#include "platform/win32/types.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace zolk::test {

struct DibFields {
    DWORD headerSize = 40;
    LONG width = 1;
    LONG height = 1;
    WORD planes = 1;
    WORD bitCount = 24;
    DWORD compression = 0;
    DWORD colorsUsed = 0;
    std::array<DWORD, 4> headerMasks = {};  // red, green, blue, alpha; at offset 40 of headers of 56 bytes or more
};

inline void PutLe16(std::vector<BYTE>& out, unsigned v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

inline void PutLe32(std::vector<BYTE>& out, DWORD v)
{
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

inline std::vector<BYTE> DibHeader(const DibFields& f)
{
    std::vector<BYTE> out;
    PutLe32(out, f.headerSize);
    PutLe32(out, DWORD(f.width));
    PutLe32(out, DWORD(f.height));
    PutLe16(out, f.planes);
    PutLe16(out, f.bitCount);
    PutLe32(out, f.compression);
    PutLe32(out, 0);  // image size
    PutLe32(out, 2834);
    PutLe32(out, 2834);
    PutLe32(out, f.colorsUsed);
    PutLe32(out, 0);  // important colours
    if (f.headerSize >= 56) {
        for (DWORD mask : f.headerMasks)
            PutLe32(out, mask);
    }
    // Headers claiming fewer than 40 bytes still get all 40, for the reader to refuse.
    out.resize(std::max<std::size_t>(f.headerSize, 40), 0);
    return out;
}

// The header followed by the given parts, verbatim.
inline std::vector<BYTE> MakeDib(const DibFields& f, const std::vector<BYTE>& afterHeader)
{
    std::vector<BYTE> out = DibHeader(f);
    out.insert(out.end(), afterHeader.begin(), afterHeader.end());
    return out;
}

// A 14-byte file header in front of a DIB; the pixel-data offset says what `pixelOffset` says.
inline std::vector<BYTE> MakeBmp(const std::vector<BYTE>& dib, DWORD pixelOffset = 0)
{
    std::vector<BYTE> out{'B', 'M'};
    PutLe32(out, DWORD(dib.size() + 14));
    PutLe32(out, 0);
    PutLe32(out, pixelOffset);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

inline std::vector<BYTE> Masks(std::initializer_list<DWORD> masks)
{
    std::vector<BYTE> out;
    for (DWORD m : masks)
        PutLe32(out, m);
    return out;
}

// `entries` colour-table entries (blue, green, red, 0), each one distinct.
inline std::vector<BYTE> ColorTable(unsigned entries)
{
    std::vector<BYTE> out;
    for (unsigned i = 0; i < entries; ++i) {
        out.push_back(BYTE(i * 3 + 1));
        out.push_back(BYTE(i * 5 + 2));
        out.push_back(BYTE(i * 7 + 3));
        out.push_back(0);
    }
    return out;
}

// Stores `image` (top row first; one byte an index for bit counts up to 8, else bitCount / 8 bytes a
// pixel) as uncompressed rows in the order the height's sign asks for, each padded to 4 bytes.
inline std::vector<BYTE> PackRows(const std::vector<BYTE>& image, unsigned width, unsigned height, unsigned bitCount,
                                  bool topDown)
{
    const std::size_t stride = (std::size_t(width) * bitCount + 31) / 32 * 4;
    const unsigned bytesPerPixel = bitCount <= 8 ? 1 : bitCount / 8;
    std::vector<BYTE> out(stride * height, 0);
    for (unsigned r = 0; r < height; ++r) {
        const unsigned y = topDown ? r : height - 1 - r;
        BYTE* row = &out[r * stride];
        const BYTE* in = &image[std::size_t(y) * width * bytesPerPixel];
        if (bitCount >= 8) {
            std::copy(in, in + std::size_t(width) * bytesPerPixel, row);
            continue;
        }
        for (unsigned x = 0; x < width; ++x) {
            const unsigned bitOffset = x * bitCount;
            row[bitOffset / 8] |= BYTE(in[x] << (8 - bitCount - bitOffset % 8));
        }
    }
    return out;
}

}  // namespace zolk::test
