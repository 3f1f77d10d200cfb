// Rows of 8-bit R, G, B samples, as PNG files store them, widened into X8R8G8B8 texels.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

namespace zolk {

// Writes `count` texels (B, G, R, 255 in memory) from `count` R, G, B triples.
void ExpandRgbRow(const BYTE* rgb, BYTE* texels, std::size_t count);

}  // namespace zolk
