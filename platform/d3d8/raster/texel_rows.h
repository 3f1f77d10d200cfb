// The sprite's inner loop as one pass: a run of 32-bit texels read along a texel row (forwards or
// backwards) and written into a run of 32-bit render-target pixels, either replacing them or
// blended over them by source alpha. Gives exactly what sampling, the texture stages, reading the
// target, the blender and writing the target give one after the other.
#pragma once

#include "platform/d3d8/raster/raster.h"

namespace zolk::platform::raster {

enum class TexelRowOp { Replace, BlendSourceAlpha };
enum class SimdLevel { Plain, Sse2, Avx2 };

// `texels` is the texel of the first pixel; pixel i takes texels[i * step] (step +1 or -1) ORed
// with `texelAlpha` (0xFF000000 for X8R8G8B8 textures, else 0). Blending reads each target pixel
// ORed with `targetAlpha` (0xFF000000 for X8R8G8B8 targets), as the target's row reader does.
using TexelRowFunction = void (*)(const DWORD* texels, int step, DWORD* target, int count, DWORD texelAlpha,
                                  DWORD targetAlpha);

// The best level this processor runs.
SimdLevel BestSimdLevel();
// The routine of `op` written for `level` (which the caller makes sure the processor has).
TexelRowFunction FindTexelRowFunction(TexelRowOp op, SimdLevel level);

}  // namespace zolk::platform::raster
