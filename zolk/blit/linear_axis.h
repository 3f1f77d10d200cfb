// Where each destination coordinate of one axis samples the source for the linear filter.
#pragma once

#include <cstdint>
#include <memory>

namespace zolk {

struct LinearTap {
    std::int32_t index0;
    float weight0;
    std::int32_t index1;
    float weight1;
};

// One entry per destination coordinate; null when memory runs out. `wrap` reads the opposite edge
// beyond either end of the axis, otherwise the edge texel repeats. Both sizes must be nonzero.
std::unique_ptr<LinearTap[]> BuildLinearAxis(std::uint32_t destinationSize, std::uint32_t sourceSize, bool wrap);

}  // namespace zolk
