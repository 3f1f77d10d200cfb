// Back-buffer rows in the formats a device presents, widened to 0xFFRRGGBB pixels.
#pragma once

#include "platform/d3d8/d3d8types.h"

namespace zolk::platform {

using FrameRowConverter = void (*)(const void* source, DWORD* destination, UINT width);

struct PresentableFormat {
    D3DFORMAT format;
    UINT bytesPerPixel;
    FrameRowConverter toXrgb;
};

// Null for formats that cannot be presented.
const PresentableFormat* FindPresentableFormat(D3DFORMAT format);

}  // namespace zolk::platform
