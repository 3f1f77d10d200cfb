// Widening of partial locks to the storage units of packed formats: 4x4 blocks of the DXT
// formats and texel pairs of the YUV formats, which the processor can only address whole.
#pragma once

#include "platform/d3d8/d3d8types.h"

namespace zolk {

// The unit a format is addressed in; 1 x 1 for ordinary formats.
struct LockUnit {
    UINT width;
    UINT height;
};
LockUnit LockUnitOf(D3DFORMAT format);

inline UINT RoundDown(UINT value, UINT unit) { return value / unit * unit; }
inline UINT RoundUp(UINT value, UINT unit) { return (value + unit - 1) / unit * unit; }

}  // namespace zolk
