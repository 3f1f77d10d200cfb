// DirectDraw surface files: mip chains, cube faces and volumes, pointing into the file.
#pragma once

#include "zolk/image/image_buffer.h"

namespace zolk {

[[nodiscard]] HRESULT ReadDds(ImageBuffer& buffer, const BYTE* data, UINT size);

}  // namespace zolk
