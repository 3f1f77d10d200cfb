#include "zolk/texture/lock_region.h"

#include "zolk/format/format_info.h"

namespace zolk {

// The unit of a lock is the format's storage block (1 x 1 for codes the table lacks).
LockUnit LockUnitOf(D3DFORMAT format)
{
    const FormatInfo& info = LookupFormatInfo(format);
    return {info.blockWidth, info.blockHeight};
}

}  // namespace zolk
