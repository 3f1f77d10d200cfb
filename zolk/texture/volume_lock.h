// Locks a box of a device volume for the processor and describes it as a BlitEndpoint.
// Volumes have no image-surface counterpart, so their scratch path is a private snapshot in
// memory: read-only, taken under a short platform lock that is given back at once. That lets a
// volume be read while the same volume is locked for writing (loading a volume from itself).
#pragma once

#include <memory>

#include "platform/d3d8/d3d8.h"
#include "zolk/format/blit_endpoint.h"
#include "zolk/texture/lock_flags.h"

namespace zolk {

class VolumeLock {
public:
    VolumeLock() = default;
    ~VolumeLock() { Unlock(); }
    VolumeLock(const VolumeLock&) = delete;
    VolumeLock& operator=(const VolumeLock&) = delete;

    // Unlocks what the object holds, then locks `box` of `volume` (null: the whole volume) and
    // fills `endpoint`. D3DERR_INVALIDCALL for a null volume, a box outside it, or a default-pool
    // volume that is not dynamic. LOCK_USE_SCRATCH with LOCK_READ_ONLY reads a snapshot;
    // LOCK_USE_SCRATCH alone has no effect. E_OUTOFMEMORY when the snapshot cannot be had.
    [[nodiscard]] HRESULT Lock(BlitEndpoint& endpoint, IDirect3DVolume8* volume, const PALETTEENTRY* palette,
                               const D3DBOX* box, D3DCOLOR colorKey, DWORD flags);

    // Nothing is ever written back; always S_OK.
    HRESULT Unlock();

    // For tests: the platform flags of the current lock, and whether it reads a snapshot.
    DWORD PlatformFlags() const { return m_platformFlags; }
    bool UsesScratch() const { return m_snapshot != nullptr; }

private:
    HRESULT TakeSnapshot(IDirect3DVolume8* volume, const D3DVOLUME_DESC& desc, D3DLOCKED_BOX& locked);

    struct FreeSnapshot {
        void operator()(BYTE* bytes) const;
    };

    IDirect3DVolume8* m_volume = nullptr;  // not referenced; set while a platform lock is held
    DWORD m_platformFlags = 0;
    std::unique_ptr<BYTE, FreeSnapshot> m_snapshot;
};

}  // namespace zolk
