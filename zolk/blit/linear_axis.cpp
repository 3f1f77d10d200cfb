#include "zolk/blit/linear_axis.h"

#include <cmath>

#include "zolk/core/memory.h"

namespace zolk {

std::unique_ptr<LinearTap[]> BuildLinearAxis(std::uint32_t destinationSize, std::uint32_t sourceSize, bool wrap)
{
    auto taps = NewArray<LinearTap>(destinationSize);
    if (!taps)
        return nullptr;
    const auto last = static_cast<std::int32_t>(sourceSize - 1);
    const float ratio = static_cast<float>(static_cast<double>(sourceSize) / destinationSize);
    for (std::uint32_t k = 0; k < destinationSize; ++k) {
        // Destination coordinate k sits half a source texel left of the centre-aligned position. For any
        // size below 2^29 the product is exact in double, so p is rounded only once.
        const float p = static_cast<float>(static_cast<double>(k) * ratio - 0.5);
        const float f = std::floor(p);
        LinearTap& tap = taps[k];
        tap.index0 = static_cast<std::int32_t>(f);
        tap.index1 = tap.index0 + 1;
        if (tap.index0 < 0)
            tap.index0 = wrap ? last : 0;
        if (tap.index1 > last)
            tap.index1 = wrap ? 0 : last;
        tap.weight0 = 1.0f - (p - f);
        tap.weight1 = 1.0f - tap.weight0;
    }
    return taps;
}

}  // namespace zolk
