#include "zolk/texture/lock_region.h"

namespace zolk {

namespace {

struct FormatUnit {
    D3DFORMAT format;
    LockUnit unit;
};

constexpr FormatUnit kLockUnits[] = {
    {D3DFMT_DXT1, {4, 4}}, {D3DFMT_DXT2, {4, 4}}, {D3DFMT_DXT3, {4, 4}}, {D3DFMT_DXT4, {4, 4}},
    {D3DFMT_DXT5, {4, 4}}, {D3DFMT_YUY2, {2, 1}}, {D3DFMT_UYVY, {2, 1}},
};

}  // namespace

LockUnit LockUnitOf(D3DFORMAT format)
{
    for (const FormatUnit& row : kLockUnits)
        if (row.format == format)
            return row.unit;
    return {1, 1};
}

}  // namespace zolk
