// Vertex and index buffers of the software device.
#pragma once

#include <memory>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_child.h"
#include "platform/d3d8/private_data.h"

namespace zolk::platform::d3d8 {

// Creation parameters copied into each buffer; Lock reads the usage and GetDesc reports all of
// them.
struct BufferShape {
    D3DFORMAT format;  // D3DFMT_VERTEXDATA, D3DFMT_INDEX16 or D3DFMT_INDEX32
    DWORD usage;
    D3DPOOL pool;
    // Size in bytes; Allocate sizes the storage from it and Lock bounds every range by it.
    UINT length;
    DWORD fvf;  // vertex buffers only
};

// The bytes and lock count of a buffer; locks nest, as the platform allows.
class BufferStorage {
public:
    // Marked nodiscard because on failure the storage holds no bytes and later locks would hand
    // out a bad pointer.
    [[nodiscard]] HRESULT Allocate(UINT length);
    HRESULT Lock(const char* call, const BufferShape& shape, UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock(const char* call);
    const BYTE* Bytes() const { return m_bytes.get(); }
    UINT LockCount() const { return m_lockCount; }

private:
    // Stays null until Allocate succeeds.
    std::unique_ptr<BYTE[]> m_bytes;
    UINT m_length = 0;
    // Raised by each successful Lock and lowered by each Unlock, so nested locks need as many
    // unlocks.
    UINT m_lockCount = 0;
};

// One class serves both buffer kinds: kType picks the call names, the reported type and whether an
// FVF is written, and kInterfaceId is the extra interface QueryInterface accepts.
template <class Interface, class Desc, const IID& kInterfaceId, D3DRESOURCETYPE kType>
class Buffer final : public Interface, public DeviceChild {
public:
    static HRESULT Create(Device& device, const BufferShape& shape, Interface** buffer);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    // Both counts live in DeviceChild's public reference count.
    ULONG STDMETHODCALLTYPE AddRef() override { return AddPublicRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleasePublicRef(); }

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
    // Private data is kept per buffer and does not touch the bytes or the lock count.
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override
    {
        return m_privateData.Set(guid, data, size, flags);
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* data, DWORD* size) override
    {
        return m_privateData.Get(guid, data, size);
    }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override { return m_privateData.Free(guid); }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) override;
    DWORD STDMETHODCALLTYPE GetPriority() override { return m_priority; }
    // PreLoad does nothing, since the bytes already sit in memory.
    void STDMETHODCALLTYPE PreLoad() override { }
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return kType; }

    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Unlock() override;
    HRESULT STDMETHODCALLTYPE GetDesc(Desc* desc) override;

    const BufferShape& Shape() const { return m_shape; }
    const BufferStorage& Storage() const { return m_storage; }

private:
    // Private so buffers are only built by Create, which also allocates the storage; the pool is
    // passed on to DeviceChild.
    Buffer(Device& device, const BufferShape& shape)
        : DeviceChild(device, shape.pool, FirstHolder::Caller), m_shape(shape)
    {
    }

    BufferShape m_shape;
    BufferStorage m_storage;
    PrivateDataStore m_privateData;
    // Starts at 0 and changes only through SetPriority on a managed-pool buffer.
    DWORD m_priority = 0;
};

using VertexBuffer =
    Buffer<IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC, IID_IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER>;
using IndexBuffer = Buffer<IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC, IID_IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER>;

// These declarations stop other files from building their own copies; the definitions come from
// the explicit instantiations in buffers.cpp.
extern template class Buffer<IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC, IID_IDirect3DVertexBuffer8,
                             D3DRTYPE_VERTEXBUFFER>;
extern template class Buffer<IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC, IID_IDirect3DIndexBuffer8,
                             D3DRTYPE_INDEXBUFFER>;

}  // namespace zolk::platform::d3d8
