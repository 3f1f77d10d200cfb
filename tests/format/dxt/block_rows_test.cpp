// The run encoders (SIMD lanes) must give exactly the bytes of the single-block encoders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "zolk/format/dxt/dxt_block.h"

namespace zolk::dxt {
namespace {

// Blocks of many kinds: noise, gradients, two colours, flat colours on and off the 5:6:5 grid,
// tiny variations, extremes, out-of-range values and NaN, with opaque, partly and fully
// transparent alpha.
std::vector<ZolkColor> VariedBlocks(unsigned count)
{
    // Each block holds 16 texels, and block k starts at texel 16 * k.
    std::vector<ZolkColor> texels(static_cast<size_t>(count) * 16);
    // A fixed-seed linear congruential step gives the same blocks on every run; the top 24 bits
    // over 2^24 give a value in [0, 1).
    std::uint32_t state = 12345;
    const auto random = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (unsigned k = 0; k < count; ++k) {
        ZolkColor* b = &texels[static_cast<size_t>(k) * 16];
        const ZolkColor c0{random(), random(), random(), random()};
        const ZolkColor c1{random(), random(), random(), random()};
        // Kinds cycle by k % 9, so long runs mix every kind at every position.
        const unsigned kind = k % 9;
        for (int i = 0; i < 16; ++i) {
            const float t = static_cast<float>(i) / 15.0f;
            ZolkColor& p = b[i];
            switch (kind) {
            case 0:
                p = {random(), random(), random(), random()};
                break;
            case 1:
                p = {c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t, 1.0f};
                break;
            case 2:
                p = (i * 5) % 3 ? c0 : c1;
                break;
            case 3:
                // Kind 3 snaps c0 down onto the 5:6:5 grid, so the colour is exactly
                // representable.
                p = {std::floor(c0.r * 31) / 31, std::floor(c0.g * 63) / 63, std::floor(c0.b * 31) / 31, 1.0f};
                break;
            case 4:
                p = c0;
                break;
            case 5:
                p = {c0.r + 1e-4f * random(), c0.g, c0.b + 1e-5f * random(), c0.a};
                break;
            case 6:
                // Kind 6 gives texel i the bits of i as channels, covering all 16 corners of the
                // unit cube in colour and alpha.
                p = {static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>((i >> 2) & 1),
                     static_cast<float>((i >> 3) & 1)};
                break;
            case 7:
                // Kind 7 draws from [-1, 2), so about a third of each channel lies outside [0, 1].
                p = {random() * 3 - 1, random() * 3 - 1, random() * 3 - 1, random() * 3 - 1};
                break;
            default:
                // Kind 8 puts a NaN red in texel 3 and a negative-infinity blue in texel 9.
                p = {i == 3 ? std::numeric_limits<float>::quiet_NaN() : c0.r, c1.g,
                     i == 9 ? -std::numeric_limits<float>::infinity() : c0.b, 1.0f};
                break;
            }
            // Opaque, partly and fully transparent alphas across the kinds.
            if (k % 4 == 1)
                p.a = 1.0f;
            else if (k % 4 == 2 && kind != 6)
                p.a = i < 5 ? 0.2f : 0.9f;
            else if (k % 28 == 3)
                p.a = 0.1f;
        }
    }
    return texels;
}

TEST(EncodeBlocks, RunsMatchTheSingleBlockEncodersByteForByte)
{
    for (const D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
        const BlockFormat& f = *FindBlockFormat(format);
        for (const unsigned count : {1u, 3u, 4u, 7u, 20003u}) {
            const std::vector<ZolkColor> texels = VariedBlocks(count);
            // The run buffer has one extra byte set to 0xA5, which must still be there afterwards
            // to show nothing was written past the last block.
            std::vector<std::uint8_t> run(count * f.blockBytes + 1, 0xA5), single(count * f.blockBytes);
            // The run encoder takes all count blocks at once; the reference loop encodes each
            // block alone into the same layout.
            f.encodeBlocks(texels.data(), count, run.data());
            for (unsigned k = 0; k < count; ++k)
                f.encode(&texels[k * 16], &single[k * f.blockBytes]);
            EXPECT_EQ(run.back(), 0xA5) << "wrote past the last block";
            // ASSERT stops at the first differing block; the message gives the kind, so the
            // failing case can be rebuilt from k.
            for (unsigned k = 0; k < count; ++k)
                ASSERT_EQ(std::memcmp(&run[k * f.blockBytes], &single[k * f.blockBytes], f.blockBytes), 0)
                    << "format " << format << ", block " << k << " of " << count << ", kind " << k % 9;
        }
    }
}

}  // namespace
}  // namespace zolk::dxt
