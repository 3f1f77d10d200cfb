// Whether a triangle lays the texels of a level onto its pixels one to one (a sprite drawn at its
// texture's size with the half-pixel offset, perhaps mirrored or flipped), proven for every pixel
// of its bounding box: point sampling through the planes, with all the rounding of the general
// path, then picks texel (x0 + uStep * (x - column), y0 + vStep * (y - row)) at pixel (x, y).
#pragma once

#include "platform/d3d8/raster/triangle_setup.h"

namespace zolk::platform::raster {

struct TexelGrid {
    int column, row;  // a pixel
    int x0, y0;  // the texel it takes, before addressing
    int uStep, vStep;  // +1 or -1

    int TexelX(int x) const { return x0 + uStep * (x - column); }
    int TexelY(int y) const { return y0 + vStep * (y - row); }
};

// False when the triangle is drawn in perspective, is not one texel per pixel, or comes close
// enough to a texel edge that rounding could matter. `w` is 1 / rhw, as the pipeline computes it.
bool FindTexelGrid(const Gradients& g, const Plane& u, const Plane& v, float w, int width, int height, TexelGrid& grid);

}  // namespace zolk::platform::raster
