// PNG files, decoded by libpng from memory.
#pragma once

#include "zolk/image/image_buffer.h"

namespace zolk {

[[nodiscard]] HRESULT ReadPng(ImageBuffer& buffer, const BYTE* data, UINT size);

}  // namespace zolk
