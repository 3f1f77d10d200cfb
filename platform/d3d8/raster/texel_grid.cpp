#include "platform/d3d8/raster/texel_grid.h"

#include <algorithm>
#include <cmath>

namespace zolk::platform::raster {
namespace {

// Coordinates this far inside the sampler's limit are never clamped by it.
constexpr double kCoordinateRoom = 8388608.0;

// One axis: the texel coordinate t(x, y) = (at + dx (x - ox) + dy (y - oy)) * w * size, exact in
// double, against the texel index the grid claims. Returns false unless every pixel of the box
// lands at least `margin` inside its texel.
struct Axis {
    const Plane& plane;
    double scale;  // w * size

    double At(const Gradients& g, double x, double y) const
    {
        return (double(plane.at) + double(plane.dx) * (x - double(g.originX)) +
                double(plane.dy) * (y - double(g.originY))) *
            scale;
    }

    // How far the float evaluation can stray: every rounding of Plane::Eval, of stepping along a
    // run (+ dx * i), of the products with w and the size, each at most 2^-24 of a magnitude no
    // larger than `reach`; counted sixteen times over for slack.
    double RoundingBound(const Gradients& g) const
    {
        const double xReach =
            std::max(std::fabs(g.firstColumn - double(g.originX)), std::fabs(g.lastColumn - double(g.originX)));
        const double yReach =
            std::max(std::fabs(g.firstRow - double(g.originY)), std::fabs(g.lastRow - double(g.originY)));
        const double run = double(g.lastColumn) - g.firstColumn + 1;
        const double reach = std::fabs(double(plane.at)) + std::fabs(double(plane.dx)) * (xReach + run) +
            std::fabs(double(plane.dy)) * yReach;
        return 16.0 * std::ldexp(reach * std::fabs(scale), -24);
    }
};

// The largest distance from the texel centres the grid claims, over the corners of the box (the
// distance is affine in x and y, so the corners bound it); NaN when anything is not finite.
double WorstOffset(const Gradients& g, const Axis& axis, int column, int row, double centre, int xStep, int yStep)
{
    double worst = 0;
    for (const int x : {g.firstColumn, g.lastColumn})
        for (const int y : {g.firstRow, g.lastRow}) {
            const double claimed = centre + xStep * double(x - column) + yStep * double(y - row);
            const double t = axis.At(g, x, y);
            if (!std::isfinite(t) || std::fabs(t) > kCoordinateRoom)
                return NAN;
            worst = std::max(worst, std::fabs(t - claimed));
        }
    return worst;
}

}  // namespace

bool FindTexelGrid(const Gradients& g, const Plane& u, const Plane& v, float w, int width, int height, TexelGrid& grid)
{
    if (g.perspective || !(w > 0.0f) || !std::isfinite(w))
        return false;
    const Axis across{u, double(w) * width};
    const Axis down{v, double(w) * height};
    // Texel steps per pixel: one along the row for u and down the column for v, none crosswise.
    const double uPerX = double(u.dx) * across.scale, vPerY = double(v.dy) * down.scale;
    if (std::fabs(std::fabs(uPerX) - 1.0) > 1e-3 || std::fabs(std::fabs(vPerY) - 1.0) > 1e-3)
        return false;
    grid.column = g.firstColumn;
    grid.row = g.firstRow;
    grid.uStep = uPerX > 0 ? 1 : -1;
    grid.vStep = vPerY > 0 ? 1 : -1;
    const double u0 = across.At(g, grid.column, grid.row), v0 = down.At(g, grid.column, grid.row);
    if (!(std::fabs(u0) < kCoordinateRoom && std::fabs(v0) < kCoordinateRoom))
        return false;
    grid.x0 = int(std::floor(u0));
    grid.y0 = int(std::floor(v0));
    // Every pixel must sit within a quarter texel of the centre claimed for it, rounding included.
    const double uWorst =
        WorstOffset(g, across, grid.column, grid.row, grid.x0 + 0.5, grid.uStep, 0) + across.RoundingBound(g);
    const double vWorst =
        WorstOffset(g, down, grid.column, grid.row, grid.y0 + 0.5, 0, grid.vStep) + down.RoundingBound(g);
    return uWorst < 0.25 && vWorst < 0.25;  // NaN fails
}

}  // namespace zolk::platform::raster
