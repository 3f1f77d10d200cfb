// DirectDraw surface files built byte by byte for the tests, independently of the library's
// own table: a header from explicit fields, then whatever payload a test appends.
#pragma once

#include <cstdint>
#include <vector>

namespace zolk::test {

struct DdsPixelFormatFields {
    std::uint32_t flags;
    std::uint32_t fourCC;
    std::uint32_t bitCount;
    std::uint32_t red, green, blue, alpha;
};

struct DdsHeaderFields {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t depth = 0;
    std::uint32_t mipCount = 0;
    std::uint32_t flags = 0x1007;  // caps, height, width, pixel format
    std::uint32_t caps2 = 0;
    std::uint32_t pixelFormatSize = 32;
    DdsPixelFormatFields pixelFormat = {};
};

inline void PutLe32(std::vector<unsigned char>& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

inline std::uint32_t FourCC(const char (&code)[5])
{
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
        std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

// The 128 bytes before the palette and the pixels.
inline std::vector<unsigned char> DdsHeader(const DdsHeaderFields& h)
{
    std::vector<unsigned char> bytes(128, 0);
    PutLe32(bytes, 0, 0x20534444);
    PutLe32(bytes, 4, 124);
    PutLe32(bytes, 8, h.flags);
    PutLe32(bytes, 12, h.height);
    PutLe32(bytes, 16, h.width);
    PutLe32(bytes, 24, h.depth);
    PutLe32(bytes, 28, h.mipCount);
    PutLe32(bytes, 76, h.pixelFormatSize);
    const DdsPixelFormatFields& pf = h.pixelFormat;
    const std::uint32_t fields[] = {pf.flags, pf.fourCC, pf.bitCount, pf.red, pf.green, pf.blue, pf.alpha};
    for (int i = 0; i < 7; ++i)
        PutLe32(bytes, 80 + 4 * i, fields[i]);
    PutLe32(bytes, 108, 0x1000);
    PutLe32(bytes, 112, h.caps2);
    return bytes;
}

// A header followed by `payload` bytes counting up from `seed`, so that every level differs.
inline std::vector<unsigned char> DdsFile(const DdsHeaderFields& h, std::size_t payload, unsigned seed = 1)
{
    std::vector<unsigned char> bytes = DdsHeader(h);
    bytes.reserve(bytes.size() + payload);
    for (std::size_t i = 0; i < payload; ++i)
        bytes.push_back(static_cast<unsigned char>(seed + i * 7 + (i >> 8)));
    return bytes;
}

constexpr DdsPixelFormatFields kDdsArgb32 = {0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
constexpr DdsPixelFormatFields kDdsDxt1 = {0x4, 0x31545844, 0, 0, 0, 0, 0};
constexpr DdsPixelFormatFields kDdsP8 = {0x20, 0, 8, 0, 0, 0, 0};

}  // namespace zolk::test
