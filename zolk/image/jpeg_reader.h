// JPEG files, decompressed by libjpeg from memory.
#pragma once

#include "zolk/image/image_buffer.h"

namespace zolk {

[[nodiscard]] HRESULT ReadJpeg(ImageBuffer& buffer, const BYTE* data, UINT size);

}  // namespace zolk
