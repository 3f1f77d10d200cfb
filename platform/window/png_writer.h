// Saving a picture as an 8-bit RGB PNG file.
#pragma once

#include "platform/win32/types.h"

namespace zolk::platform {

// `pixels` are 0xAARRGGBB, top row first, `width` per row; alpha is not saved (a screen has none).
// The file is written beside `path` and renamed over it, so a reader never sees half a picture.
HRESULT WritePngFile(const char* path, const DWORD* pixels, UINT width, UINT height);

}  // namespace zolk::platform
