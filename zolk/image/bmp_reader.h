// Windows bitmap files: a 14-byte file header in front of a device-independent bitmap.
#pragma once

#include "zolk/image/image_buffer.h"

namespace zolk {

[[nodiscard]] HRESULT ReadBmp(ImageBuffer& buffer, const BYTE* data, UINT size);

}  // namespace zolk
