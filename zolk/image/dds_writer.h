// Writes an image-buffer chain (faces, levels, volume slices) as a DirectDraw surface file.
#pragma once

#include "zolk/image/image_buffer.h"

namespace zolk {

// Writes `head` and every face and level chained from it, each level's `box` only. E_FAIL, before
// anything is written, when the head's format has no row in the DDS format table, when a
// palettised chain has no palette, or when the chain is not one the file can describe (a level or
// face that does not have the format, or the sizes, that its place in the chain demands). A
// failed write is reported as the platform's error; the file is then incomplete.
[[nodiscard]] HRESULT WriteDds(const ImageBuffer& head, HANDLE file);

}  // namespace zolk
