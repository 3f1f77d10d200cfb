// Portable pixmaps, text ("P3") and binary ("P6"), decoded to X8R8G8B8.
#pragma once

#include "zolk/image/image_buffer.h"

namespace zolk {

[[nodiscard]] HRESULT ReadPpm(ImageBuffer& buffer, const BYTE* data, UINT size);

}  // namespace zolk
