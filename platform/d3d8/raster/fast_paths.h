// The rasteriser's shortcuts (texel rows, stepped edges, rectangles, whole-row blends) give exactly
// the pixels of its general path. Tests switch them off to draw the same scene both ways.
#pragma once

namespace zolk::platform::raster {

void EnableFastPaths(bool enabled);
bool FastPathsEnabled();

}  // namespace zolk::platform::raster
