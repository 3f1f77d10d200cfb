// Locks a rectangle of a device surface for the processor and describes it as a BlitEndpoint.
// Surfaces the processor cannot lock (default-pool texture levels, unlockable render targets) are
// read and written through a system-memory scratch copy, filled before and written back after.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/com_ptr.h"
#include "zolk/format/blit_endpoint.h"
#include "zolk/texture/lock_flags.h"

namespace zolk {

class SurfaceLock {
public:
    SurfaceLock() = default;
    ~SurfaceLock() { Unlock(); }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

    // Unlocks what the object holds, then locks `rect` of `surface` (null: the whole surface)
    // and fills `endpoint`. D3DERR_INVALIDCALL for a null surface or a rectangle outside it;
    // failures of the platform calls are passed on, and leave the object idle.
    [[nodiscard]] HRESULT Lock(BlitEndpoint& endpoint, IDirect3DSurface8* surface, const PALETTEENTRY* palette,
                               const RECT* rect, D3DCOLOR colorKey, DWORD flags);

    // Writes a scratch copy back unless the lock was read-only; always S_OK.
    HRESULT Unlock();

    // For tests: the platform flags of the current lock, and whether it goes through a scratch.
    DWORD PlatformFlags() const { return m_platformFlags; }
    bool UsesScratch() const { return static_cast<bool>(m_scratch); }

private:
    HRESULT LockTarget(IDirect3DSurface8* target, const D3DSURFACE_DESC& desc, RECT& region, bool partial);

    DWORD m_flags = 0;
    DWORD m_platformFlags = 0;
    IDirect3DSurface8* m_surface = nullptr;  // not referenced: the caller keeps it alive
    IDirect3DSurface8* m_locked = nullptr;  // the surface or the scratch, while a platform lock is held
    void* m_bits = nullptr;
    INT m_pitch = 0;
    ComPtr<IDirect3DSurface8> m_scratch;
    ComPtr<IDirect3DDevice8> m_device;
};

}  // namespace zolk
