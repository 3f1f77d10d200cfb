// The rules for locking a surface rectangle or a volume box for the processor.
#pragma once

#include "platform/d3d8/texel_layout.h"

namespace zolk::platform::d3d8 {

struct LockRegion {
    UINT left, top, front, right, bottom, back;
    static LockRegion Whole(UINT width, UINT height, UINT depth) { return {0, 0, 0, width, height, depth}; }
};

// Null when the lock is allowed, else the reason it is not. `partial` says whether the caller
// named a region. A region must lie inside the resource (an empty one is allowed) and, for block
// formats, on block boundaries; D3DLOCK_DISCARD needs a dynamic resource locked whole.
const char* CheckLock(const TexelLayout& layout, DWORD usage, UINT width, UINT height, UINT depth,
                      const LockRegion& region, bool partial, DWORD flags);

}  // namespace zolk::platform::d3d8
