// Small helpers shared by the DXT tests: texel comparison and deterministic test pictures.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "zolk/core/color.h"

namespace zolk::dxt::test {

inline bool SameBits(const ZolkColor& a, const ZolkColor& b)
{
    // Plain float comparison means +0 and -0 match and a NaN never matches, not even itself.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Returns a gtest assertion result so failures print both colours in full.
inline ::testing::AssertionResult ColorEq(const ZolkColor& actual, const ZolkColor& expected)
{
    if (SameBits(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
                                         << ") != (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
                                         << expected.a << ")";
}

// A smooth picture with some detail and a varying alpha, the same on every run.
inline std::vector<ZolkColor> TestPicture(unsigned width, unsigned height, unsigned seed = 1)
{
    std::vector<ZolkColor> texels(static_cast<size_t>(width) * height);
    // The seed is mixed into the starting state, so each seed gives a different but repeatable
    // picture.
    std::uint32_t state = seed * 2654435761u + 12345u;
    const auto noise = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // u and v sample pixel centres, strictly inside (0, 1).
            const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            ZolkColor& t = texels[static_cast<size_t>(y) * width + x];
            // Noise is drawn in r, g, b order for each texel row by row, so reordering these lines
            // changes the picture; every channel stays inside [0, 1] (red 0.1..0.95, alpha
            // 0.05..0.95).
            t.r = 0.5f + 0.4f * std::sin(6.0f * u + 2.0f * v) + 0.05f * noise();
            t.g = 0.3f + 0.6f * u * v + 0.05f * noise();
            t.b = 0.8f - 0.6f * v + 0.05f * noise();
            t.a = 0.5f + 0.45f * std::cos(5.0f * v - 3.0f * u);
        }
    }
    return texels;
}

}  // namespace zolk::dxt::test
