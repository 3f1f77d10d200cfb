/*
 * Implements the software device's vertex and index buffers with one template, Buffer, that wraps
 * the platform buffer interface around a BufferStorage holding zero-filled bytes and a nesting
 * lock count. Create sizes the storage from the shape's length and hands the new object to the
 * caller. Lock and Unlock pick a call name by resource type and leave range, flag and count checks
 * to the storage. GetDesc reports the stored shape back, and the last lines build both variants so
 * other files can link to them.
 */
#include "platform/d3d8/buffers.h"

#include <cstring>
#include <new>

#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"

namespace zolk::platform::d3d8 {

HRESULT BufferStorage::Allocate(UINT length)
{
    // The nothrow form yields null instead of throwing, so running out of memory becomes
    // E_OUTOFMEMORY; reset frees any block held before.
    m_bytes.reset(new (std::nothrow) BYTE[length]);
    if (!m_bytes)
        return E_OUTOFMEMORY;
    // Zeroing means a first lock reads defined bytes rather than leftover memory.
    std::memset(m_bytes.get(), 0, length);
    m_length = length;
    return D3D_OK;
}

HRESULT BufferStorage::Lock(const char* call, const BufferShape& shape, UINT offset, UINT size, BYTE** data,
                            DWORD flags)
{
    if (!data)
        return ReportFailure(call, "null output", D3DERR_INVALIDCALL);
    *data = nullptr;
    // A size of 0 locks from the offset to the end.
    const std::uint64_t end = size == 0 ? m_length : std::uint64_t(offset) + size;
    // An offset equal to the length passes when size is 0, giving an empty lock at the end.
    if (offset > m_length || end > m_length)
        return ReportFailure(call, "the range leaves the buffer", D3DERR_INVALIDCALL);
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(shape.usage & D3DUSAGE_DYNAMIC))
        return ReportFailure(call, "D3DLOCK_DISCARD and D3DLOCK_NOOVERWRITE need a dynamic buffer", D3DERR_INVALIDCALL);
    // The count rises only after every check passes, so a failed Lock needs no matching Unlock.
    ++m_lockCount;
    *data = m_bytes.get() + offset;
    return D3D_OK;
}

HRESULT BufferStorage::Unlock(const char* call)
{
    // An Unlock with no open lock fails and leaves the count at 0 instead of wrapping it.
    if (m_lockCount == 0)
        return ReportFailure(call, "the buffer is not locked", D3DERR_INVALIDCALL);
    --m_lockCount;
    return D3D_OK;
}

template <class Interface, class Desc, const IID& kInterfaceId, D3DRESOURCETYPE kType>
HRESULT Buffer<Interface, Desc, kInterfaceId, kType>::Create(Device& device, const BufferShape& shape,
                                                             Interface** buffer)
{
    Buffer* created = new (std::nothrow) Buffer(device, shape);
    if (!created)
        return E_OUTOFMEMORY;
    // The half-built object is given back through Release rather than deleted directly, and the
    // output pointer is left unwritten on this path.
    if (const HRESULT hr = created->m_storage.Allocate(shape.length); FAILED(hr)) {
        created->Release();
        return hr;
    }
    *buffer = created;
    return D3D_OK;
}

template <class Interface, class Desc, const IID& kInterfaceId, D3DRESOURCETYPE kType>
HRESULT Buffer<Interface, Desc, kInterfaceId, kType>::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // Three interface ids are accepted, and each success adds a reference that the caller must
    // release.
    if (riid == IID_IUnknown || riid == IID_IDirect3DResource8 || riid == kInterfaceId) {
        AddRef();
        *object = static_cast<Interface*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

template <class Interface, class Desc, const IID& kInterfaceId, D3DRESOURCETYPE kType>
HRESULT Buffer<Interface, Desc, kInterfaceId, kType>::GetDevice(IDirect3DDevice8** device)
{
    if (!device)
        return ReportFailure("IDirect3DResource8::GetDevice", "null output", D3DERR_INVALIDCALL);
    // The returned device carries a new reference for the caller.
    OwningDevice().AddRef();
    *device = &OwningDevice();
    return D3D_OK;
}

template <class Interface, class Desc, const IID& kInterfaceId, D3DRESOURCETYPE kType>
DWORD Buffer<Interface, Desc, kInterfaceId, kType>::SetPriority(DWORD priority)
{
    // Only managed-pool buffers keep a priority; others ignore the value and return 0.
    if (m_shape.pool != D3DPOOL_MANAGED)
        return 0;
    const DWORD previous = m_priority;
    m_priority = priority;
    return previous;
}

template <class Interface, class Desc, const IID& kInterfaceId, D3DRESOURCETYPE kType>
HRESULT Buffer<Interface, Desc, kInterfaceId, kType>::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    // The name is fixed at compile time for each variant and only labels failure reports.
    constexpr const char* call =
        kType == D3DRTYPE_VERTEXBUFFER ? "IDirect3DVertexBuffer8::Lock" : "IDirect3DIndexBuffer8::Lock";
    return m_storage.Lock(call, m_shape, offset, size, data, flags);
}

template <class Interface, class Desc, const IID& kInterfaceId, D3DRESOURCETYPE kType>
HRESULT Buffer<Interface, Desc, kInterfaceId, kType>::Unlock()
{
    constexpr const char* call =
        kType == D3DRTYPE_VERTEXBUFFER ? "IDirect3DVertexBuffer8::Unlock" : "IDirect3DIndexBuffer8::Unlock";
    return m_storage.Unlock(call);
}

template <class Interface, class Desc, const IID& kInterfaceId, D3DRESOURCETYPE kType>
HRESULT Buffer<Interface, Desc, kInterfaceId, kType>::GetDesc(Desc* desc)
{
    if (!desc)
        return ReportFailure("GetDesc", "null output", D3DERR_INVALIDCALL);
    desc->Format = m_shape.format;
    desc->Type = kType;
    desc->Usage = m_shape.usage;
    desc->Pool = m_shape.pool;
    desc->Size = m_shape.length;
    // Only the vertex description has an FVF field, so the index variant must not compile this
    // line.
    if constexpr (kType == D3DRTYPE_VERTEXBUFFER)
        desc->FVF = m_shape.fvf;
    return D3D_OK;
}

template class Buffer<IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC, IID_IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER>;
template class Buffer<IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC, IID_IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER>;

}  // namespace zolk::platform::d3d8
