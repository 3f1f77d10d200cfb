// Render-target and depth-buffer formats as rows of pixels: colour rows read to and written from
// 0xAARRGGBB, depth rows read and written as integers of the format's depth width.
#pragma once

#include "platform/d3d8/raster/raster.h"

namespace zolk::platform::raster {

struct ColorTargetFormat {
    D3DFORMAT format;
    UINT bytesPerPixel;
    void (*read)(const BYTE* row, UINT x, UINT count, DWORD* argb);
    void (*write)(BYTE* row, UINT x, UINT count, const DWORD* argb);
    DWORD (*encode)(DWORD argb);  // one pixel, as the format's bits (for clears)
};

struct DepthFormat {
    D3DFORMAT format;
    UINT bytesPerPixel;
    DWORD depthMax;  // all depth bits set
    UINT depthShift;  // where the depth bits sit in the pixel
    DWORD stencilMask;  // the stencil bits in place, 0 when none
};

const ColorTargetFormat* FindColorTargetFormat(D3DFORMAT format);
const DepthFormat* FindDepthFormat(D3DFORMAT format);

// z in 0..1 (clamped) to the format's depth integer, rounded to nearest.
DWORD QuantizeDepth(const DepthFormat& format, float z);

}  // namespace zolk::platform::raster
