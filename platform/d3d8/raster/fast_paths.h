// The rasteriser's shortcuts (texel rows read straight into blended target rows, stepped edges,
// triangle pairs walked row by row together, linear filtering of 32-bit textures four pixels at a
// time) give exactly the pixels of its general path. Tests switch them off to draw the same scene
// both ways.
#pragma once

namespace zolk::platform::raster {

void EnableFastPaths(bool enabled);
bool FastPathsEnabled();

}  // namespace zolk::platform::raster
