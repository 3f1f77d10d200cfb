/*
 * Corrects a requested texture, volume texture or cube texture description in place, to one the
 * device can create. The steps run in a fixed order: check usage and pool, choose a format, fill
 * default sizes, clamp the sizes to the device limits, raise them to powers of two when the caps
 * demand it, round them to whole compression blocks, and finally settle the level count. That
 * order matters because the level count is taken from the final sizes. The scratch pool skips the
 * device format choice and every caps-based step. Outputs are written only to non-null pointers
 * and only on success.
 */
#include "zolk/texture/resource_requirements.h"

#include <algorithm>
#include <bit>

#include "zolk/core/api.h"
#include "zolk/format/format_info.h"
#include "zolk/texture/lock_region.h"

namespace zolk {

namespace {

constexpr DWORD kAllowedUsage = D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;

// The capability bits that decide sizes and levels for one kind of texture.
struct TextureKindCaps {
    D3DRESOURCETYPE type;
    DWORD powerOfTwo;
    DWORD mipmaps;
};

// A resource type outside these three rows gives a null row, and the call fails with
// D3DERR_INVALIDCALL.
constexpr TextureKindCaps kKindCaps[] = {
    {D3DRTYPE_TEXTURE, D3DPTEXTURECAPS_POW2, D3DPTEXTURECAPS_MIPMAP},
    {D3DRTYPE_VOLUMETEXTURE, D3DPTEXTURECAPS_VOLUMEMAP_POW2, D3DPTEXTURECAPS_MIPVOLUMEMAP},
    {D3DRTYPE_CUBETEXTURE, D3DPTEXTURECAPS_CUBEMAP_POW2, D3DPTEXTURECAPS_MIPCUBEMAP},
};

const TextureKindCaps* KindCapsOf(D3DRESOURCETYPE type)
{
    for (const TextureKindCaps& row : kKindCaps)
        if (row.type == type)
            return &row;
    return nullptr;
}

// The smallest power of two not below `value`; values above the largest 32-bit one stay.
UINT NextPowerOfTwo(UINT value) { return value > 0x80000000u ? value : std::bit_ceil(std::max(value, 1u)); }

// Zero has no set bit, so it is not a power of two.
bool IsPowerOfTwo(UINT value) { return std::has_single_bit(value); }

UINT ValueOr(const UINT* value, UINT absent) { return value ? *value : absent; }

// A limit of 0 says nothing about the size; clamping to it would ask for an empty texture.
UINT ClampTo(UINT value, UINT limit) { return limit ? std::min(value, limit) : value; }

}  // namespace

HRESULT CheckResourceRequirements(IDirect3DDevice8* device, DWORD usage, UINT* width, UINT* height, UINT* depth,
                                  UINT* levels, D3DFORMAT* format, D3DPOOL pool, D3DRESOURCETYPE resourceType)
{
    const TextureKindCaps* kind = KindCapsOf(resourceType);
    if (!device || !kind)
        return D3DERR_INVALIDCALL;
    if (usage == ZOLK_DEFAULT)
        usage = 0;
    if (usage & ~kAllowedUsage)
        return D3DERR_INVALIDCALL;
    // This relies on the pool values running from the default pool up to the scratch pool with no
    // gaps.
    if (pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    const bool scratch = pool == D3DPOOL_SCRATCH;

    D3DFORMAT chosen = format ? *format : D3DFMT_UNKNOWN;
    if (!scratch) {
        // The device picks its nearest supported format to the table entry of the request, or to
        // the entry of D3DFMT_UNKNOWN when no format was given.
        chosen = ChooseNearestDeviceFormat(device, usage, resourceType, LookupFormatInfo(chosen));
        if (chosen == D3DFMT_UNKNOWN)
            return D3DERR_NOTAVAILABLE;
    } else if (chosen == D3DFMT_UNKNOWN) {
        // Scratch resources need no device support, so a requested format is kept as it is.
        chosen = D3DFMT_A8R8G8B8;
    }

    UINT w = ValueOr(width, ZOLK_DEFAULT), h = ValueOr(height, ZOLK_DEFAULT), d = ValueOr(depth, ZOLK_DEFAULT);
    // With both sizes absent the request becomes 256 x 256. With one absent it copies the other:
    // an absent width and a height of 100 give 100 x 100. A zero becomes 1.
    if (w == ZOLK_DEFAULT && h == ZOLK_DEFAULT) {
        w = h = 256;
    } else {
        if (w == ZOLK_DEFAULT)
            w = h;
        if (h == ZOLK_DEFAULT)
            h = w;
        w = std::max(w, 1u);
        h = std::max(h, 1u);
    }
    if (resourceType == D3DRTYPE_CUBETEXTURE)
        w = h = std::max(w, h);
    if (d == ZOLK_DEFAULT || d == 0)
        d = 1;

    D3DCAPS8 caps{};
    if (!scratch) {
        if (const HRESULT hr = device->GetDeviceCaps(&caps); FAILED(hr))
            return hr;
        if (resourceType == D3DRTYPE_VOLUMETEXTURE) {
            w = ClampTo(w, caps.MaxVolumeExtent);
            h = ClampTo(h, caps.MaxVolumeExtent);
            d = ClampTo(d, caps.MaxVolumeExtent);
        } else {
            w = ClampTo(w, caps.MaxTextureWidth);
            h = ClampTo(h, caps.MaxTextureHeight);
            if (resourceType == D3DRTYPE_TEXTURE) {
                // The widths are limited first, then the heights against the new width, with
                // 64-bit products so that a large ratio cannot overflow. For example, 1024 x 64
                // with a ratio of 8 becomes 512 x 64.
                const UINT aspect = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : caps.MaxTextureAspectRatio;
                if (aspect != 0) {
                    w = UINT(std::min<std::uint64_t>(w, std::uint64_t(aspect) * h));
                    h = UINT(std::min<std::uint64_t>(h, std::uint64_t(aspect) * w));
                }
            }
        }
        if (caps.TextureCaps & kind->powerOfTwo) {
            w = NextPowerOfTwo(w);
            h = NextPowerOfTwo(h);
            d = NextPowerOfTwo(d);
        }
    }

    const LockUnit unit = LockUnitOf(chosen);
    // Only formats whose unit is more than one row tall are rounded here; for example, a DXT
    // request of 30 x 10 becomes 32 x 12. A unit only one row tall is left unrounded.
    if (unit.height > 1) {  // whole compression blocks
        // A size within a block of the 32-bit limit has no whole-block size to answer with.
        if (w > ~UINT(0) - (unit.width - 1) || h > ~UINT(0) - (unit.height - 1))
            return D3DERR_INVALIDCALL;
        w = RoundUp(w, unit.width);
        h = RoundUp(h, unit.height);
    }

    UINT l = ValueOr(levels, ZOLK_DEFAULT);
    const bool volume = resourceType == D3DRTYPE_VOLUMETEXTURE;
    // A kind without mipmap support gets one level. A conditional non-power-of-two device also
    // gets one level when any size is not a power of two. Otherwise the full chain is bit_width of
    // the largest size; depth counts only for volumes. For example, 256 x 64 has 9 levels, and a
    // request of 0 or more than 9 becomes 9.
    if (!scratch && !(caps.TextureCaps & kind->mipmaps)) {
        l = 1;
    } else if (!scratch && (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) &&
               !(IsPowerOfTwo(w) && IsPowerOfTwo(h) && IsPowerOfTwo(d))) {
        l = 1;
    } else {
        const UINT largest = std::max({w, h, volume ? d : 1u});
        const UINT full = UINT(std::bit_width(largest));
        if (l == 0 || l > full)
            l = full;
    }

    // Each result goes back only where the caller passed a pointer; a null pointer stays an absent
    // value.
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (depth)
        *depth = d;
    if (levels)
        *levels = l;
    if (format)
        *format = chosen;
    return S_OK;
}

}  // namespace zolk
