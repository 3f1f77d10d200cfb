/*
 * Implements one level of a volume texture on top of a block of texel memory. CreateLevel finds
 * the format's texel layout, allocates the memory and only then builds the object. Reference
 * counts, the owning device and container queries all go through the SurfaceContainer it is given,
 * so the level keeps no count of its own. LockBox checks the lock rules, returns a pointer into
 * the memory and marks the container dirty unless the flags say otherwise. UnlockBox only clears
 * the lock flag, so a second LockBox before it fails.
 */
#include "platform/d3d8/volume.h"

#include <new>

#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/lock_rules.h"

namespace zolk::platform::d3d8 {

namespace {
constexpr const char* kLockBox = "IDirect3DVolume8::LockBox";
}

HRESULT Volume::CreateLevel(Device&, const VolumeShape& shape, SurfaceContainer& container,
                            std::unique_ptr<Volume>* volume)
{
    // A format with no texel layout fails before any memory is allocated.
    const TexelLayout* layout = FindTexelLayout(shape.format);
    if (!layout)
        return D3DERR_INVALIDCALL;
    TexelMemory memory;
    // The memory is allocated first, so that an allocation failure returns before any Volume
    // exists.
    if (const HRESULT hr = memory.Allocate(*layout, shape.width, shape.height, shape.depth); FAILED(hr))
        return hr;
    std::unique_ptr<Volume> created(new (std::nothrow) Volume(shape, *layout, container));
    if (!created)
        return E_OUTOFMEMORY;
    // The memory is moved in after construction, because the constructor takes only the shape, the
    // layout and the container.
    created->m_memory = std::move(memory);
    *volume = std::move(created);
    return D3D_OK;
}

HRESULT Volume::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // Only IUnknown and IDirect3DVolume8 are answered; every other interface gets a null pointer
    // and E_NOINTERFACE.
    if (riid == IID_IUnknown || riid == IID_IDirect3DVolume8) {
        AddRef();
        *object = static_cast<IDirect3DVolume8*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Both counts belong to the container, so every level of a texture shares the texture's own
// reference count.
ULONG Volume::AddRef() { return m_container->ContainerLifetime().AddPublicRef(); }
ULONG Volume::Release() { return m_container->ContainerLifetime().ReleasePublicRef(); }

HRESULT Volume::GetDevice(IDirect3DDevice8** device)
{
    if (!device)
        return ReportFailure("IDirect3DVolume8::GetDevice", "null output", D3DERR_INVALIDCALL);
    Device& owner = m_container->ContainerLifetime().OwningDevice();
    owner.AddRef();
    *device = &owner;
    return D3D_OK;
}

HRESULT Volume::SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags)
{
    return m_privateData.Set(guid, data, size, flags);
}

HRESULT Volume::GetPrivateData(REFGUID guid, void* data, DWORD* size) { return m_privateData.Get(guid, data, size); }

HRESULT Volume::FreePrivateData(REFGUID guid) { return m_privateData.Free(guid); }

HRESULT Volume::GetContainer(REFIID riid, void** container)
{
    if (!container)
        return ReportFailure("IDirect3DVolume8::GetContainer", "null output", D3DERR_INVALIDCALL);
    *container = nullptr;
    const HRESULT hr = m_container->QueryContainer(riid, container);
    if (FAILED(hr))
        return ReportFailure("IDirect3DVolume8::GetContainer", "the volume has no container of that kind", hr);
    return hr;
}

HRESULT Volume::GetDesc(D3DVOLUME_DESC* desc)
{
    if (!desc)
        return ReportFailure("IDirect3DVolume8::GetDesc", "null output", D3DERR_INVALIDCALL);
    desc->Format = m_shape.format;
    desc->Type = D3DRTYPE_VOLUME;
    desc->Usage = m_shape.usage;
    desc->Pool = m_shape.pool;
    desc->Size = m_memory.Size();
    desc->Width = m_shape.width;
    desc->Height = m_shape.height;
    desc->Depth = m_shape.depth;
    return D3D_OK;
}

HRESULT Volume::LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    if (!locked)
        return ReportFailure(kLockBox, "null output", D3DERR_INVALIDCALL);
    // The output is zeroed before any check, so every failure below returns a cleared box.
    locked->pBits = nullptr;
    locked->RowPitch = locked->SlicePitch = 0;
    if (m_shape.pool == D3DPOOL_DEFAULT && !(m_shape.usage & D3DUSAGE_DYNAMIC))
        return ReportFailure(kLockBox, "a default-pool volume that is not dynamic cannot be locked",
                             D3DERR_INVALIDCALL);
    if (m_locked)
        return ReportFailure(kLockBox, "the volume is already locked", D3DERR_INVALIDCALL);
    // A null box locks the whole volume. CheckLock is also told whether a box was given, through
    // box != nullptr.
    const LockRegion region = box ? LockRegion{box->Left, box->Top, box->Front, box->Right, box->Bottom, box->Back}
                                  : LockRegion::Whole(m_shape.width, m_shape.height, m_shape.depth);
    if (const char* reason = CheckLock(*m_layout, m_shape.usage, m_shape.width, m_shape.height, m_shape.depth, region,
                                       box != nullptr, flags))
        return ReportFailure(kLockBox, reason, D3DERR_INVALIDCALL);
    // The pointer moves front slice pitches in, then by TexelOffset within that slice. The 64-bit
    // cast keeps front times slice pitch from wrapping in 32 bits; for example, a front of 2 with
    // a slice pitch of 4096 adds 8192 bytes.
    locked->pBits = m_memory.Bits() + std::uint64_t(region.front) * m_memory.SlicePitch() +
        TexelOffset(*m_layout, m_memory.RowPitch(), region.left, region.top);
    locked->RowPitch = INT(m_memory.RowPitch());
    locked->SlicePitch = INT(m_memory.SlicePitch());
    m_locked = true;
    // A read-only lock, or one with D3DLOCK_NO_DIRTY_UPDATE, leaves the container's dirty state
    // alone.
    if (!(flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE)))
        m_container->MarkDirty();
    return D3D_OK;
}

HRESULT Volume::UnlockBox()
{
    // Unlocking a volume that is not locked is an error, not a no-op.
    if (!m_locked)
        return ReportFailure("IDirect3DVolume8::UnlockBox", "the volume is not locked", D3DERR_INVALIDCALL);
    m_locked = false;
    return D3D_OK;
}

}  // namespace zolk::platform::d3d8
