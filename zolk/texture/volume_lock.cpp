/*
 * VolumeLock exposes a volume, or a box of it, as a BlitEndpoint. It locks in one of three ways: a
 * read-only snapshot copied into private memory, after which the volume is unlocked at once; a
 * lock of the whole volume; or a lock of the box widened to the format's lock unit, with the
 * region then made relative to the widened box. Unlock releases whichever one is held, and Lock
 * calls Unlock first, so one VolumeLock can be reused.
 */
#include "zolk/texture/volume_lock.h"

#include <algorithm>
#include <cstring>

#include "zolk/core/com_ptr.h"
#include "zolk/core/debug_mute.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/texture/lock_region.h"

namespace zolk {

namespace {

bool IsWhole(const D3DBOX& b, const D3DVOLUME_DESC& desc)
{
    return b.Left == 0 && b.Top == 0 && b.Front == 0 && b.Right == desc.Width && b.Bottom == desc.Height &&
        b.Back == desc.Depth;
}

HRESULT CheckBox(const D3DBOX& b, const D3DVOLUME_DESC& desc)
{
    // Rejects boxes that reach past the volume or have inverted bounds; empty boxes pass.
    if (b.Right > desc.Width || b.Left > b.Right || b.Bottom > desc.Height || b.Top > b.Bottom || b.Back > desc.Depth ||
        b.Front > b.Back)
        return D3DERR_INVALIDCALL;
    return S_OK;
}

bool IsSingleLevelVolumeTexture(IDirect3DVolume8* volume)
{
    ScopedDebugMute mute;
    ComPtr<IDirect3DVolumeTexture8> texture;
    // A volume that is not part of a volume texture makes the query fail, which gives false.
    if (FAILED(volume->GetContainer(IID_IDirect3DVolumeTexture8,
                                    reinterpret_cast<void**>(texture.ReleaseAndGetAddressOf()))))
        return false;
    return texture->GetLevelCount() == 1;
}

}  // namespace

void VolumeLock::FreeSnapshot::operator()(BYTE* bytes) const { FreeBytes(bytes); }

HRESULT VolumeLock::Lock(BlitEndpoint& endpoint, IDirect3DVolume8* volume, const PALETTEENTRY* palette,
                         const D3DBOX* box, D3DCOLOR colorKey, DWORD flags)
{
    Unlock();
    if (!volume)
        return D3DERR_INVALIDCALL;
    D3DVOLUME_DESC desc{};
    volume->GetDesc(&desc);

    D3DBOX region{0, 0, desc.Width, desc.Height, 0, desc.Depth};
    bool partial = false;
    if (box) {
        ZOLK_TRY(CheckBox(*box, desc));
        region = *box;
        partial = !IsWhole(region, desc);
    }
    // A non-dynamic default-pool volume cannot be locked; this check comes after the box check.
    if (desc.Pool == D3DPOOL_DEFAULT && !(desc.Usage & D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    const bool readOnly = flags & LOCK_READ_ONLY;
    const bool wholeWrite = !readOnly && !partial;

    m_platformFlags = D3DLOCK_NOSYSLOCK | (readOnly ? D3DLOCK_READONLY : 0);
    // Discard is used only when writing the whole of a dynamic volume, and only if the caller
    // allows it or the volume is the only level of its texture.
    if (wholeWrite && (desc.Usage & D3DUSAGE_DYNAMIC) &&
        ((flags & LOCK_ALLOW_DISCARD) || IsSingleLevelVolumeTexture(volume)))
        m_platformFlags |= D3DLOCK_DISCARD;

    D3DLOCKED_BOX locked{};
    // LOCK_USE_SCRATCH has an effect only together with LOCK_READ_ONLY; for writes it is ignored.
    if (readOnly && (flags & LOCK_USE_SCRATCH)) {
        // The snapshot holds the whole volume, so the region needs no widening.
        if (const HRESULT hr = TakeSnapshot(volume, desc, locked); FAILED(hr)) {
            // Frees any snapshot memory and resets the flags.
            Unlock();
            return hr;
        }
    } else if (!partial) {
        ZOLK_TRY(volume->LockBox(&locked, nullptr, m_platformFlags));
        m_volume = volume;
    } else {
        const LockUnit unit = LockUnitOf(desc.Format);
        // Left and top round down and right and bottom round up to the lock unit, clamped to the
        // volume; front and back are not widened. With a unit 4 wide, Left 5 and Right 10 widen to
        // 4..12, and the region becomes 1..6.
        const D3DBOX widened{RoundDown(region.Left, unit.width),
                             RoundDown(region.Top, unit.height),
                             std::min(RoundUp(region.Right, unit.width), desc.Width),
                             std::min(RoundUp(region.Bottom, unit.height), desc.Height),
                             region.Front,
                             region.Back};
        // A widened box that covers the whole volume is locked with a null box.
        ZOLK_TRY(volume->LockBox(&locked, IsWhole(widened, desc) ? nullptr : &widened, m_platformFlags));
        m_volume = volume;
        // Shifts the region by the widened origin, because locked.pBits points at that origin.
        region.Left -= widened.Left;
        region.Right -= widened.Left;
        region.Top -= widened.Top;
        region.Bottom -= widened.Top;
        region.Front -= widened.Front;
        region.Back -= widened.Front;
    }

    endpoint.pixels = locked.pBits;
    endpoint.format = desc.Format;
    endpoint.rowPitch = locked.RowPitch;
    endpoint.slicePitch = locked.SlicePitch;
    endpoint.extent = TexelBox{0, 0, desc.Width, desc.Height, 0, desc.Depth};
    endpoint.region = TexelBox{region.Left, region.Top, region.Right, region.Bottom, region.Front, region.Back};
    endpoint.dither = 1;
    endpoint.colorKey = colorKey;
    endpoint.palette = palette;
    return S_OK;
}

// Copies the rows of every slice that exist (whole block rows for block formats) into private
// memory, with the locked row pitch and slices packed one after another.
HRESULT VolumeLock::TakeSnapshot(IDirect3DVolume8* volume, const D3DVOLUME_DESC& desc, D3DLOCKED_BOX& locked)
{
    D3DLOCKED_BOX source{};
    ZOLK_TRY(volume->LockBox(&source, nullptr, D3DLOCK_NOSYSLOCK | D3DLOCK_READONLY));
    // Counts rows in lock units: a height of 10 with a unit height of 4 gives RoundUp to 12,
    // divided by 4, which is 3 rows.
    const UINT rows = RoundUp(desc.Height, LockUnitOf(desc.Format).height) / LockUnitOf(desc.Format).height;
    // Each slice is stored as the row pitch times the row count, dropping any padding between
    // slices in the locked memory.
    const std::size_t sliceBytes = std::size_t(UINT(source.RowPitch)) * rows;
    m_snapshot.reset(static_cast<BYTE*>(AllocateBytes(sliceBytes * desc.Depth)));
    if (m_snapshot) {
        for (UINT z = 0; z < desc.Depth; ++z)
            std::memcpy(m_snapshot.get() + sliceBytes * z,
                        static_cast<const BYTE*>(source.pBits) + std::size_t(UINT(source.SlicePitch)) * z, sliceBytes);
    }
    // Unlocked whether or not the allocation succeeded, and m_volume stays null, so a snapshot
    // holds no lock on the volume.
    volume->UnlockBox();
    if (!m_snapshot)
        return E_OUTOFMEMORY;
    locked.pBits = m_snapshot.get();
    locked.RowPitch = source.RowPitch;
    // The slice pitch is the packed size, matching how the copies above were laid out.
    locked.SlicePitch = INT(sliceBytes);
    return S_OK;
}

HRESULT VolumeLock::Unlock()
{
    // Only a direct lock has anything to unlock; a snapshot is simply freed. Always returns S_OK.
    if (m_volume)
        m_volume->UnlockBox();
    m_volume = nullptr;
    m_snapshot.reset();
    m_platformFlags = 0;
    return S_OK;
}

}  // namespace zolk
