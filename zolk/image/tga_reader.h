// Truevision TGA: colour-mapped, true-colour and grey images, raw or run-length encoded, any origin corner.
#pragma once

#include "zolk/image/image_buffer.h"

namespace zolk {

// TGA has no signature: the header checks are what make a block a TGA file. Pixels keep the file's
// byte order, which is already the layout of the chosen formats. Uncompressed top-down left-to-right
// files are not copied; the buffer then points into `data`.
[[nodiscard]] HRESULT ReadTga(ImageBuffer& buffer, const BYTE* data, UINT size);

}  // namespace zolk
