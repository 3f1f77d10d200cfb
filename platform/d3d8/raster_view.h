// A surface as the rasteriser sees it: its memory, pitch, size and format.
#pragma once

#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/surface.h"

namespace zolk::platform::d3d8 {

inline raster::SurfaceView RasterViewOf(const Surface& surface)
{
    const SurfaceShape& shape = surface.Shape();
    return raster::SurfaceView{surface.Memory().Bits(), INT(surface.Memory().RowPitch()), shape.width, shape.height,
                               shape.format};
}

}  // namespace zolk::platform::d3d8
