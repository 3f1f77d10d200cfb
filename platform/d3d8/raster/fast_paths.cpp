/*
 * One process-wide atomic switch, on at start, that turns the rasteriser's shortcuts off or on for
 * callers.
 */
#include "platform/d3d8/raster/fast_paths.h"

#include <atomic>

namespace zolk::platform::raster {
namespace {

std::atomic<bool> fastPaths{true};

}  // namespace

void EnableFastPaths(bool enabled) { fastPaths.store(enabled, std::memory_order_relaxed); }
bool FastPathsEnabled() { return fastPaths.load(std::memory_order_relaxed); }

}  // namespace zolk::platform::raster
