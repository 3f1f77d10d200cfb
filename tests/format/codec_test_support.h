// Small helpers shared by the codec tests: endpoints over test-owned memory and exact float checks.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zolk/format/pixel_codec.h"

namespace zolk::test {

// A 1-row endpoint over `bytes` whose region covers `width` texels.
inline BlitEndpoint RowEndpoint(D3DFORMAT format, void* bytes, UINT width, INT pitch = 4096)
{
    BlitEndpoint e;
    e.pixels = bytes;
    e.format = format;
    e.rowPitch = pitch;
    e.slicePitch = 0;
    e.extent = {0, 0, width, 1, 0, 1};
    e.region = e.extent;
    return e;
}

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

inline ::testing::AssertionResult SameColor(const ZolkColor& actual, const ZolkColor& expected)
{
    if (Bits(actual.r) == Bits(expected.r) && Bits(actual.g) == Bits(expected.g) &&
        Bits(actual.b) == Bits(expected.b) && Bits(actual.a) == Bits(expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << ", "
                                         << actual.a << "), expected (" << expected.r << ", " << expected.g << ", "
                                         << expected.b << ", " << expected.a << ")";
}

// Decodes `count` texels of `bytes` (one row) through a fresh codec.
inline std::vector<ZolkColor> DecodeBytes(D3DFORMAT format, std::vector<BYTE> bytes, UINT count, DWORD key = 0)
{
    BlitEndpoint e = RowEndpoint(format, bytes.data(), count);
    e.colorKey = key;
    PixelCodecPtr codec = CreatePixelCodec(e);
    std::vector<ZolkColor> out(count);
    EXPECT_NE(codec, nullptr);
    if (codec) {
        EXPECT_EQ(codec->DecodeRow(0, 0, out.data()), S_OK);
    }
    return out;
}

// Encodes `in` as one row through a fresh codec, without dithering.
inline std::vector<BYTE> EncodeColors(D3DFORMAT format, const std::vector<ZolkColor>& in, UINT bytesPerTexel)
{
    std::vector<BYTE> bytes(in.size() * bytesPerTexel + 16, 0xEE);
    BlitEndpoint e = RowEndpoint(format, bytes.data(), UINT(in.size()));
    PixelCodecPtr codec = CreatePixelCodec(e);
    EXPECT_NE(codec, nullptr);
    if (codec) {
        EXPECT_EQ(codec->EncodeRow(0, 0, in.data()), S_OK);
    }
    for (size_t i = in.size() * bytesPerTexel; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], 0xEE) << "written past the row at byte " << i;
    bytes.resize(in.size() * bytesPerTexel);
    return bytes;
}

}  // namespace zolk::test
