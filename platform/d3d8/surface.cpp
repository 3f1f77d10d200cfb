/*
 * Implements the surfaces of the software device. A stand-alone surface keeps its own reference
 * counts, while a texture level passes its counts, container queries and dirty marks to a
 * SurfaceContainer. Creation looks up the format's TexelLayout, allocates the TexelMemory and only
 * then builds the Surface, moving the memory into it. LockRect checks the request against the
 * layout through CheckLock and returns a pointer into that memory together with its row pitch. It
 * also sets the lock flag that UnlockRect clears, and a write lock of a level marks its texture
 * dirty. Failures of the public methods go through ReportFailure, naming the call.
 */
#include "platform/d3d8/surface.h"

#include <new>

#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/lock_rules.h"

namespace zolk::platform::d3d8 {

namespace {
// The call name shared by all five of LockRect's failure reports.
constexpr const char* kLockRect = "IDirect3DSurface8::LockRect";
}

// The pool comes from the shape and goes to DeviceChild with the holder. A null container makes a
// stand-alone surface; a non-null one makes a texture level.
Surface::Surface(Device& device, const SurfaceShape& shape, const TexelLayout& layout, FirstHolder holder,
                 SurfaceContainer* container)
    : DeviceChild(device, shape.pool, holder), m_shape(shape), m_layout(&layout), m_container(container)
{
}

Surface::~Surface() = default;

// An unknown format fails with D3DERR_INVALIDCALL before any memory is requested. The result is
// handed out as a raw pointer whose lifetime is governed by the DeviceChild counts under the given
// holder.
HRESULT Surface::CreateStandalone(Device& device, const SurfaceShape& shape, FirstHolder holder, Surface** surface)
{
    const TexelLayout* layout = FindTexelLayout(shape.format);
    if (!layout)
        return D3DERR_INVALIDCALL;
    // Built without a device reference until the memory is there, so that a failure frees nothing twice.
    TexelMemory memory;
    // Allocate rejects zero sizes and sizes beyond the pitch limits; a surface always has a depth
    // of 1.
    if (const HRESULT hr = memory.Allocate(*layout, shape.width, shape.height, 1); FAILED(hr))
        return hr;
    Surface* created = new (std::nothrow) Surface(device, shape, *layout, holder, nullptr);
    if (!created) {
        return E_OUTOFMEMORY;
    }
    // The memory moves in only after construction succeeded. On E_OUTOFMEMORY the local
    // TexelMemory frees its block as it leaves scope.
    created->m_memory = std::move(memory);
    *surface = created;
    return D3D_OK;
}

// The texture owns the level through the unique_ptr slot it passes in, so a failure leaves that
// slot empty.
HRESULT Surface::CreateLevel(Device& device, const SurfaceShape& shape, SurfaceContainer& container,
                             std::unique_ptr<Surface>* surface)
{
    const TexelLayout* layout = FindTexelLayout(shape.format);
    if (!layout)
        return D3DERR_INVALIDCALL;
    TexelMemory memory;
    if (const HRESULT hr = memory.Allocate(*layout, shape.width, shape.height, 1); FAILED(hr))
        return hr;
    // A level's own counts stay unused (its references are the texture's); holding it as the
    // device's keeps it from taking a device reference of its own.
    std::unique_ptr<Surface> created(new (std::nothrow)
                                         Surface(device, shape, *layout, FirstHolder::Device, &container));
    if (!created)
        return E_OUTOFMEMORY;
    created->m_memory = std::move(memory);
    *surface = std::move(created);
    return D3D_OK;
}

// Only IUnknown and IDirect3DSurface8 are answered. The added reference goes through Lifetime, so
// for a level it lands on the texture.
HRESULT Surface::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DSurface8) {
        AddRef();
        *object = static_cast<IDirect3DSurface8*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Every count goes through Lifetime(): for a texture level that is the texture's DeviceChild,
// otherwise the surface itself.
ULONG Surface::AddRef() { return Lifetime().AddPublicRef(); }
ULONG Surface::Release() { return Lifetime().ReleasePublicRef(); }
void Surface::Bind() { Lifetime().AddBindRef(); }
void Surface::Unbind() { Lifetime().ReleaseBindRef(); }

HRESULT Surface::GetDevice(IDirect3DDevice8** device)
{
    if (!device)
        return ReportFailure("IDirect3DSurface8::GetDevice", "null output", D3DERR_INVALIDCALL);
    // The caller receives a counted reference to the device.
    OwningDevice().AddRef();
    *device = &OwningDevice();
    return D3D_OK;
}

HRESULT Surface::SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags)
{
    return m_privateData.Set(guid, data, size, flags);
}

HRESULT Surface::GetPrivateData(REFGUID guid, void* data, DWORD* size) { return m_privateData.Get(guid, data, size); }

HRESULT Surface::FreePrivateData(REFGUID guid) { return m_privateData.Free(guid); }

HRESULT Surface::GetContainer(REFIID riid, void** container)
{
    if (!container)
        return ReportFailure("IDirect3DSurface8::GetContainer", "null output", D3DERR_INVALIDCALL);
    *container = nullptr;
    // A stand-alone surface belongs to its device.
    const HRESULT hr =
        m_container ? m_container->QueryContainer(riid, container) : OwningDevice().QueryInterface(riid, container);
    // A failed query keeps its own code rather than becoming D3DERR_INVALIDCALL; for example, a
    // texture's QueryInterface gives E_NOINTERFACE.
    if (FAILED(hr))
        return ReportFailure("IDirect3DSurface8::GetContainer", "the surface has no container of that kind", hr);
    return hr;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return ReportFailure("IDirect3DSurface8::GetDesc", "null output", D3DERR_INVALIDCALL);
    desc->Format = m_shape.format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_shape.usage;
    desc->Pool = m_shape.pool;
    // Size is the whole allocation, row padding included. A 3 x 2 R5G6B5 surface has 6-byte rows
    // padded to 16, so its size is 32 bytes.
    desc->Size = m_memory.Size();
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = m_shape.width;
    desc->Height = m_shape.height;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked)
        return ReportFailure(kLockRect, "null output", D3DERR_INVALIDCALL);
    // The output is cleared before any check, so every failure leaves a null pointer and a zero
    // pitch.
    locked->pBits = nullptr;
    locked->Pitch = 0;
    if (!m_shape.lockable)
        return ReportFailure(kLockRect, "the surface cannot be locked in its pool", D3DERR_INVALIDCALL);
    if (m_locked)
        return ReportFailure(kLockRect, "the surface is already locked", D3DERR_INVALIDCALL);
    // A null rect means the whole surface.
    const LockRegion region = rect
        ? LockRegion{UINT(rect->left), UINT(rect->top), 0, UINT(rect->right), UINT(rect->bottom), 1}
        : LockRegion::Whole(m_shape.width, m_shape.height, 1);
    if (rect && (rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0))
        return ReportFailure(kLockRect, "the rectangle leaves the surface", D3DERR_INVALIDCALL);
    if (const char* reason =
            CheckLock(*m_layout, m_shape.usage, m_shape.width, m_shape.height, 1, region, rect != nullptr, flags))
        return ReportFailure(kLockRect, reason, D3DERR_INVALIDCALL);
    // Points at the region's top-left block. Take DXT1 (4 x 4 blocks of 8 bytes) with a row pitch
    // of 32: a rect starting at (8, 4) begins 1 * 32 + 2 * 8 = 48 bytes in.
    locked->pBits = m_memory.Bits() + TexelOffset(*m_layout, m_memory.RowPitch(), region.left, region.top);
    locked->Pitch = INT(m_memory.RowPitch());
    // Only one lock is allowed at a time: a second LockRect fails until UnlockRect clears this
    // flag.
    m_locked = true;
    // Read-only locks and D3DLOCK_NO_DIRTY_UPDATE locks leave the texture's dirty state alone. A
    // stand-alone surface has no container to mark.
    if (m_container && !(flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE)))
        m_container->MarkDirty();
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (!m_locked)
        return ReportFailure("IDirect3DSurface8::UnlockRect", "the surface is not locked", D3DERR_INVALIDCALL);
    m_locked = false;
    return D3D_OK;
}

}  // namespace zolk::platform::d3d8
