/*
 * Implements the reference-counted buffer objects that hold results. CreateBuffer builds an object
 * holding one reference and then allocates its bytes. Release destroys it when the count reaches
 * zero, and Destroy frees the bytes and then the object. ZolkCreateBuffer always makes the 16-byte
 * aligned kind.
 */
#include "zolk/shader/zolk_buffer.h"

#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

namespace {

// If allocating the bytes fails, the half-built object is destroyed through its own Destroy and
// `*buffer` is left untouched, so callers see no partial object.
template <class Buffer>
HRESULT CreateBuffer(DWORD size, Buffer** buffer)
{
    Buffer* created = NewObject<Buffer>();
    if (!created)
        return E_OUTOFMEMORY;
    if (FAILED(created->Allocate(size))) {
        created->Destroy();
        return E_OUTOFMEMORY;
    }
    *buffer = created;
    return S_OK;
}

}  // namespace

HRESULT STDMETHODCALLTYPE BufferBase::QueryInterface(REFIID riid, void** ppvObj)
{
    if (!ppvObj)
        return E_POINTER;
    *ppvObj = nullptr;
    // Only IUnknown and IZolkBuffer are answered; each success adds a reference that the caller
    // must release.
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IZolkBuffer))
        return E_NOINTERFACE;
    AddRef();
    *ppvObj = static_cast<IZolkBuffer*>(this);
    return S_OK;
}

ULONG STDMETHODCALLTYPE BufferBase::AddRef() { return ++m_references; }

ULONG STDMETHODCALLTYPE BufferBase::Release()
{
    const ULONG references = --m_references;
    if (references == 0)
        Destroy();
    return references;
}

HRESULT PlainBuffer::Create(DWORD size, PlainBuffer** buffer) { return CreateBuffer(size, buffer); }

HRESULT PlainBuffer::Allocate(DWORD size)
{
    // Even an empty buffer has a data pointer, so GetData never returns null.
    m_data = static_cast<std::uint8_t*>(AllocateBytes(size ? size : 1));
    if (!m_data)
        return E_OUTOFMEMORY;
    m_size = size;
    return S_OK;
}

void PlainBuffer::Destroy()
{
    FreeBytes(m_data);
    delete this;
}

HRESULT AlignedBuffer::Create(DWORD size, AlignedBuffer** buffer) { return CreateBuffer(size, buffer); }

HRESULT AlignedBuffer::Allocate(DWORD size)
{
    auto* bytes = static_cast<std::uint8_t*>(AllocateBytes(std::size_t(size) + 16));
    if (!bytes)
        return E_OUTOFMEMORY;
    // 1 to 16 bytes forward to the next boundary; the distance is kept in the byte before the data.
    const std::uint8_t distance = std::uint8_t(16 - (reinterpret_cast<std::uintptr_t>(bytes) & 15));
    m_data = bytes + distance;
    m_data[-1] = distance;
    m_size = size;
    return S_OK;
}

void AlignedBuffer::Destroy()
{
    // `m_data` is null only when Allocate failed, and then there are no bytes to free.
    if (m_data)
        FreeBytes(m_data - m_data[-1]);
    delete this;
}

}  // namespace zolk

ZOLK_API HRESULT WINAPI ZolkCreateBuffer(DWORD NumBytes, IZolkBuffer** ppBuffer)
{
    // A null out pointer is reported as D3DERR_INVALIDCALL, not E_POINTER.
    if (!ppBuffer)
        return D3DERR_INVALIDCALL;
    zolk::AlignedBuffer* buffer = nullptr;
    const HRESULT hr = zolk::AlignedBuffer::Create(NumBytes, &buffer);
    if (SUCCEEDED(hr))
        *ppBuffer = buffer;
    return hr;
}
