// The shapes of the row functions that codecs are assembled from.
#pragma once

#include "platform/win32/types.h"
#include "zolk/core/color.h"

namespace zolk {

// Widens `count` texels starting at `src`.
using DecodeRowFunction = void (*)(const BYTE* src, ZolkColor* out, UINT count);
// Narrows `count` texels to `dst`; texel x takes the rounding offset offsets[x & 3].
using EncodeRowFunction = void (*)(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets);

}  // namespace zolk
