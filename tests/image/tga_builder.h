// Builds TGA files in memory for the tests: a header, then the identification text, the colour map
// and the pixel data, with a small reference encoder for every orientation and for run-length data.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <vector>

namespace zolk::test {

struct TgaHeaderFields {
    BYTE idLength = 0;
    BYTE colorMapType = 0;
    BYTE imageType = 2;
    WORD colorMapFirst = 0;
    WORD colorMapLength = 0;
    BYTE colorMapEntryBits = 0;
    WORD width = 1;
    WORD height = 1;
    BYTE pixelBits = 32;
    BYTE descriptor = 0x20;  // top-down, left to right
};

inline void AppendLe16(std::vector<BYTE>& out, unsigned v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

inline std::vector<BYTE> TgaHeaderBytes(const TgaHeaderFields& h)
{
    std::vector<BYTE> out{h.idLength, h.colorMapType, h.imageType};
    AppendLe16(out, h.colorMapFirst);
    AppendLe16(out, h.colorMapLength);
    out.push_back(h.colorMapEntryBits);
    AppendLe16(out, 0);  // x origin
    AppendLe16(out, 0);  // y origin
    AppendLe16(out, h.width);
    AppendLe16(out, h.height);
    out.push_back(h.pixelBits);
    out.push_back(h.descriptor);
    return out;
}

// Header followed by the given parts, verbatim.
inline std::vector<BYTE> MakeTga(const TgaHeaderFields& h, const std::vector<BYTE>& afterHeader)
{
    std::vector<BYTE> out = TgaHeaderBytes(h);
    out.insert(out.end(), afterHeader.begin(), afterHeader.end());
    return out;
}

enum class Packing { Raw, RunLength, RunLengthAcrossRows };

// Stores `image` (top-down, left-to-right, `bpp` bytes a pixel) in the order the descriptor asks for.
// Run-length packing uses runs for repeated pixels and raw packets otherwise; RunLengthAcrossRows lets
// packets continue from one row into the next, as some writers do.
inline std::vector<BYTE> EncodePixels(const std::vector<BYTE>& image, unsigned width, unsigned height, unsigned bpp,
                                      BYTE descriptor, Packing packing)
{
    const bool rightToLeft = descriptor & 0x10, topDown = descriptor & 0x20;
    std::vector<std::vector<BYTE>> stream;  // pixels in file order
    for (unsigned r = 0; r < height; ++r) {
        const unsigned y = topDown ? r : height - 1 - r;
        for (unsigned c = 0; c < width; ++c) {
            const unsigned x = rightToLeft ? width - 1 - c : c;
            const BYTE* p = &image[(std::size_t(y) * width + x) * bpp];
            stream.emplace_back(p, p + bpp);
        }
    }
    if (packing == Packing::Raw) {
        std::vector<BYTE> out;
        for (const auto& p : stream)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    std::vector<BYTE> out;
    const std::size_t rowLength = packing == Packing::RunLength ? width : stream.size();
    for (std::size_t rowStart = 0; rowStart < stream.size(); rowStart += rowLength) {
        const std::size_t rowEnd = rowStart + rowLength;
        std::size_t i = rowStart;
        while (i < rowEnd) {
            std::size_t run = 1;
            while (i + run < rowEnd && run < 128 && stream[i + run] == stream[i])
                ++run;
            if (run > 1) {
                out.push_back(BYTE(0x80 | (run - 1)));
                out.insert(out.end(), stream[i].begin(), stream[i].end());
                i += run;
                continue;
            }
            std::size_t raw = 1;
            while (i + raw < rowEnd && raw < 128 && !(i + raw + 1 < rowEnd && stream[i + raw + 1] == stream[i + raw]))
                ++raw;
            out.push_back(BYTE(raw - 1));
            for (std::size_t k = 0; k < raw; ++k)
                out.insert(out.end(), stream[i + k].begin(), stream[i + k].end());
            i += raw;
        }
    }
    return out;
}

}  // namespace zolk::test
