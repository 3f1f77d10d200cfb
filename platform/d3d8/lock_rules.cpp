/*
 * Decides whether a lock request may go ahead, returning a fixed message for the first rule broken
 * and null when every rule holds.
 */
#include "platform/d3d8/lock_rules.h"

namespace zolk::platform::d3d8 {

const char* CheckLock(const TexelLayout& layout, DWORD usage, UINT width, UINT height, UINT depth,
                      const LockRegion& region, bool partial, DWORD flags)
{
    // Each edge is checked against its opposite edge and against the resource size, so an empty
    // region such as left 5, right 5 passes, while left 5, right 3 fails.
    if (region.left > region.right || region.right > width || region.top > region.bottom || region.bottom > height ||
        region.front > region.back || region.back > depth)
        return "the region leaves the resource or is inverted";
    if (!IsBlockAligned(layout, region.left, region.top, region.right, region.bottom, width, height))
        return "the region does not fall on block boundaries";
    if (flags & D3DLOCK_DISCARD) {
        if (!(usage & D3DUSAGE_DYNAMIC))
            return "D3DLOCK_DISCARD needs a dynamic resource";
        if (partial)
            return "D3DLOCK_DISCARD needs the whole resource";
        if (flags & D3DLOCK_READONLY)
            return "D3DLOCK_DISCARD and D3DLOCK_READONLY exclude each other";
    }
    return nullptr;
}

}  // namespace zolk::platform::d3d8
