// Device-independent bitmaps without a file header, as bitmap resources store them.
#pragma once

#include "zolk/image/image_buffer.h"

namespace zolk {

[[nodiscard]] HRESULT ReadDib(ImageBuffer& buffer, const BYTE* data, UINT size);

}  // namespace zolk
