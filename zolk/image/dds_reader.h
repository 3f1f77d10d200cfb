// DirectDraw surface files: mip chains, cube faces and volumes, pointing into the file.
#pragma once

#include "zolk/image/image_buffer.h"

namespace zolk {

// Describes every face and level in place: each buffer points into `data` (and the palette of a
// palettised file too), so describing and decoding are the same work. E_FAIL for anything that is
// not a whole, readable file of a format in the DDS format table; E_OUTOFMEMORY when a chained
// buffer cannot be allocated (what was chained stays linked from `buffer`).
[[nodiscard]] HRESULT ReadDds(ImageBuffer& buffer, const BYTE* data, UINT size);

}  // namespace zolk
