// Writes the head buffer of an image chain as a bitmap: 24-bit, or 8-bit with a colour table.
#pragma once

#include "zolk/image/image_buffer.h"

namespace zolk {

// Writes the head's `box` (its width and height, from `box.Left` and `box.Top`) as an uncompressed
// bottom-up bitmap, behind a 14-byte "BM" file header when `withFileHeader` is set. The head's format
// must be D3DFMT_R8G8B8 (24 bits), or D3DFMT_P8 with a palette, D3DFMT_L8 or D3DFMT_R3G3B2 (8 bits
// with a colour table); anything else, and an image whose file size does not fit the header's 32-bit
// fields, is E_FAIL before anything is written. A failed write is reported as the platform's error;
// the file is then incomplete.
[[nodiscard]] HRESULT WriteDib(const ImageBuffer& head, HANDLE file, bool withFileHeader);

}  // namespace zolk
