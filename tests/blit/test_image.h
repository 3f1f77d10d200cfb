// A small image in memory with slack after every row, and the endpoint that describes it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "zolk/blit/blitter.h"

namespace zolk::test {

// Texels lie slice after slice with rows rowPitch bytes apart, and every byte not yet written
// holds kUntouched.
class TestImage {
public:
    static constexpr std::uint8_t kUntouched = 0xCD;
    static constexpr int kSlack = 8;  // bytes after each row that no blit may write

    // Example: 2 x 2 at four bytes gives rowPitch 16, slicePitch 32 and 33 bytes; the final extra
    // byte, like the row slack, must survive every blit.
    TestImage(D3DFORMAT format, unsigned bytesPerTexel, unsigned width, unsigned height, unsigned depth = 1)
        : format(format), bytesPerTexel(bytesPerTexel), width(width), height(height), depth(depth),
          rowPitch(static_cast<int>(width * bytesPerTexel) + kSlack), slicePitch(rowPitch * static_cast<int>(height)),
          bytes(static_cast<std::size_t>(slicePitch) * (depth == 0 ? 1 : depth) + 1, kUntouched)
    {
    }

    BlitEndpoint Endpoint(DWORD colorKey = 0, const PALETTEENTRY* palette = nullptr)
    {
        BlitEndpoint e;
        e.pixels = bytes.data();
        e.format = format;
        e.rowPitch = rowPitch;
        // A single-slice image reports slice pitch 0, and the region covers the whole extent.
        e.slicePitch = depth > 1 ? slicePitch : 0;
        e.extent = {0, 0, width, height, 0, depth};
        e.region = e.extent;
        e.colorKey = colorKey;
        e.palette = palette;
        return e;
    }

    std::uint8_t* Address(unsigned x, unsigned y, unsigned z = 0)
    {
        // Coordinates are not checked against the size; the offset is z slices, y rows and x
        // texels.
        return bytes.data() + static_cast<std::size_t>(slicePitch) * z + static_cast<std::size_t>(rowPitch) * y +
            std::size_t{bytesPerTexel} * x;
    }
    std::uint64_t Texel(unsigned x, unsigned y, unsigned z = 0)
    {
        std::uint64_t t = 0;
        // Only bytesPerTexel bytes are copied into the low-addressed end of a zeroed value, so
        // narrower formats read back with the upper bytes clear.
        std::memcpy(&t, Address(x, y, z), bytesPerTexel);
        return t;
    }
    void SetTexel(unsigned x, unsigned y, unsigned z, std::uint64_t value)
    {
        std::memcpy(Address(x, y, z), &value, bytesPerTexel);
    }
    void Fill(std::uint64_t value)
    {
        for (unsigned z = 0; z < depth; ++z)
            for (unsigned y = 0; y < height; ++y)
                for (unsigned x = 0; x < width; ++x)
                    SetTexel(x, y, z, value);
    }
    // True when nothing outside the texels was written (the slack after rows and the last byte).
    bool SlackUntouched() const
    {
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            // Because slicePitch is a whole number of rows, n % rowPitch finds the byte's place in
            // its row in any slice; the very last byte is never a texel.
            const bool inRow = n + 1 < bytes.size() && n % static_cast<std::size_t>(rowPitch) < width * bytesPerTexel;
            if (!inRow && bytes[n] != kUntouched)
                return false;
        }
        return true;
    }

    D3DFORMAT format;
    unsigned bytesPerTexel, width, height, depth;
    int rowPitch, slicePitch;
    std::vector<std::uint8_t> bytes;
};

inline HRESULT Blit(TestImage& destination, TestImage& source, DWORD filter, DWORD colorKey = 0)
{
    BlitEndpoint to = destination.Endpoint();
    // Only the source endpoint carries the colour key, and a new Blitter is built for each call.
    const BlitEndpoint from = source.Endpoint(colorKey);
    Blitter blitter;
    return blitter.Blit(to, from, filter);
}

}  // namespace zolk::test
