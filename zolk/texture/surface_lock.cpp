#include "zolk/texture/surface_lock.h"

#include <algorithm>

#include "zolk/core/debug_mute.h"
#include "zolk/core/result.h"
#include "zolk/texture/lock_region.h"

namespace zolk {

namespace {

bool SameRect(const RECT& a, LONG left, LONG top, LONG right, LONG bottom)
{
    return a.left == left && a.top == top && a.right == right && a.bottom == bottom;
}

HRESULT CheckRect(const RECT& r, UINT width, UINT height)
{
    // Right and bottom are compared unsigned, so that a negative one fails too.
    if (r.left < 0 || UINT(r.right) > width || r.left > r.right || r.top < 0 || UINT(r.bottom) > height ||
        r.top > r.bottom)
        return D3DERR_INVALIDCALL;
    return S_OK;
}

// Stand-alone surfaces do not say whether the processor may lock them, so ask by locking:
// a read-only lock of the whole surface, given back at once.
bool IsLockableStandalone(IDirect3DSurface8* surface)
{
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK)))
        return false;
    surface->UnlockRect();
    return true;
}

// Texture levels and cube faces in the default pool need a scratch copy; stand-alone surfaces
// only when the platform will not lock them.
bool NeedsScratch(IDirect3DSurface8* surface, const D3DSURFACE_DESC& desc, DWORD flags)
{
    if (flags & LOCK_USE_SCRATCH)
        return true;
    if (desc.Pool != D3DPOOL_DEFAULT || (desc.Usage & D3DUSAGE_DYNAMIC))
        return false;
    ScopedDebugMute mute;
    ComPtr<IDirect3DBaseTexture8> container;
    if (SUCCEEDED(surface->GetContainer(IID_IDirect3DBaseTexture8,
                                        reinterpret_cast<void**>(container.ReleaseAndGetAddressOf()))))
        return true;
    return !IsLockableStandalone(surface);
}

// A whole write of the only level of a dynamic texture may throw the old contents away.
bool IsSingleLevelTexture(IDirect3DSurface8* surface)
{
    ScopedDebugMute mute;
    ComPtr<IDirect3DTexture8> texture;
    if (FAILED(
            surface->GetContainer(IID_IDirect3DTexture8, reinterpret_cast<void**>(texture.ReleaseAndGetAddressOf()))))
        return false;
    return texture->GetLevelCount() == 1;
}

}  // namespace

HRESULT SurfaceLock::Lock(BlitEndpoint& endpoint, IDirect3DSurface8* surface, const PALETTEENTRY* palette,
                          const RECT* rect, D3DCOLOR colorKey, DWORD flags)
{
    Unlock();
    if (!surface)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);

    RECT region{0, 0, LONG(desc.Width), LONG(desc.Height)};
    bool partial = false;
    if (rect) {
        ZOLK_TRY(CheckRect(*rect, desc.Width, desc.Height));
        region = *rect;
        partial = !SameRect(region, 0, 0, LONG(desc.Width), LONG(desc.Height));
    }
    const bool wholeWrite = !(flags & LOCK_READ_ONLY) && !partial;

    m_platformFlags = D3DLOCK_NOSYSLOCK | ((flags & LOCK_READ_ONLY) ? D3DLOCK_READONLY : 0);
    if (NeedsScratch(surface, desc, flags)) {
        const LockUnit unit = LockUnitOf(desc.Format);
        const UINT blocks = unit.height > 1 ? unit.width : 1;  // only block formats grow the scratch
        ZOLK_TRY(surface->GetDevice(m_device.ReleaseAndGetAddressOf()));
        HRESULT hr = m_device->CreateImageSurface(RoundUp(desc.Width, blocks), RoundUp(desc.Height, blocks),
                                                  desc.Format, m_scratch.ReleaseAndGetAddressOf());
        if (SUCCEEDED(hr) && !wholeWrite)
            hr = m_device->CopyRects(surface, nullptr, 0, m_scratch.Get(), nullptr);
        if (FAILED(hr)) {
            Unlock();
            return hr;
        }
    } else if (wholeWrite && (desc.Usage & D3DUSAGE_DYNAMIC)) {
        if ((flags & LOCK_ALLOW_DISCARD) || IsSingleLevelTexture(surface))
            m_platformFlags |= D3DLOCK_DISCARD;
    }

    if (const HRESULT hr = LockTarget(m_scratch ? m_scratch.Get() : surface, desc, region, partial); FAILED(hr)) {
        Unlock();
        return hr;
    }

    endpoint.pixels = m_bits;
    endpoint.format = desc.Format;
    endpoint.rowPitch = m_pitch;
    endpoint.slicePitch = 0;
    endpoint.extent = TexelBox{0, 0, desc.Width, desc.Height, 0, 1};
    endpoint.region = TexelBox{UINT(region.left), UINT(region.top), UINT(region.right), UINT(region.bottom), 0, 1};
    endpoint.dither = 1;
    endpoint.colorKey = colorKey;
    endpoint.palette = palette;
    m_surface = surface;
    m_flags = flags;
    return S_OK;
}

// Locks the smallest rectangle of whole storage units that covers `region` and makes `region`
// relative to the locked memory. A rectangle that grows to the whole target locks it whole.
HRESULT SurfaceLock::LockTarget(IDirect3DSurface8* target, const D3DSURFACE_DESC& desc, RECT& region, bool partial)
{
    D3DLOCKED_RECT locked{};
    HRESULT hr = S_OK;
    if (!partial) {
        hr = target->LockRect(&locked, nullptr, m_platformFlags);
    } else {
        const LockUnit unit = LockUnitOf(desc.Format);
        // A scratch copy of a block format has whole blocks, so nothing needs clamping there.
        const bool clamp = !(m_scratch && unit.height > 1);
        UINT targetWidth = desc.Width, targetHeight = desc.Height;
        if (!clamp) {
            targetWidth = RoundUp(desc.Width, unit.width);
            targetHeight = RoundUp(desc.Height, unit.height);
        }
        UINT right = RoundUp(UINT(region.right), unit.width), bottom = RoundUp(UINT(region.bottom), unit.height);
        if (clamp) {
            right = std::min(right, desc.Width);
            bottom = std::min(bottom, desc.Height);
        }
        const RECT widened{LONG(RoundDown(UINT(region.left), unit.width)),
                           LONG(RoundDown(UINT(region.top), unit.height)), LONG(right), LONG(bottom)};
        const bool whole = SameRect(widened, 0, 0, LONG(targetWidth), LONG(targetHeight));
        hr = target->LockRect(&locked, whole ? nullptr : &widened, m_platformFlags);
        region.left -= widened.left;
        region.right -= widened.left;
        region.top -= widened.top;
        region.bottom -= widened.top;
    }
    if (FAILED(hr))
        return hr;
    m_locked = target;
    m_bits = locked.pBits;
    m_pitch = locked.Pitch;
    return S_OK;
}

HRESULT SurfaceLock::Unlock()
{
    if (m_locked) {
        m_locked->UnlockRect();
        if (m_scratch && m_surface && m_device && !(m_flags & LOCK_READ_ONLY))
            m_device->CopyRects(m_scratch.Get(), nullptr, 0, m_surface, nullptr);
    }
    m_scratch.Reset();
    m_device.Reset();
    m_surface = nullptr;
    m_locked = nullptr;
    m_bits = nullptr;
    m_pitch = 0;
    m_flags = 0;
    m_platformFlags = 0;
    return S_OK;
}

}  // namespace zolk
