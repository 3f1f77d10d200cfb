// What the three texture kinds share: the resource and base-texture operations, the reference
// counts their levels forward to, and the dirty state UpdateTexture reads.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/device_child.h"
#include "platform/d3d8/private_data.h"
#include "platform/d3d8/surface_container.h"

namespace zolk::platform::d3d8 {

// Creation parameters shared by every level of a texture; each level's own sizes live in its
// surface or volume.
struct TextureShape {
    D3DFORMAT format;
    DWORD usage;
    D3DPOOL pool;
    // Number of mip levels. Level accessors reject indices at or beyond it, and SetLOD clamps to
    // levels - 1.
    UINT levels;
};

// Common ground for UpdateTexture, which sees textures only through IDirect3DBaseTexture8.
class TextureCore : public DeviceChild, public SurfaceContainer {
public:
    const TextureShape& Shape() const { return m_shape; }
    bool IsDirty() const { return m_dirty; }
    void ClearDirty() { m_dirty = false; }
    void MarkDirty() override { m_dirty = true; }
    // Levels forward their counts here, so a reference on any level keeps the whole texture, and
    // its other levels, alive.
    DeviceChild& ContainerLifetime() override { return *this; }

    // Returns null for a type outside the three texture kinds. The interface must belong to one of
    // this module's textures, because the casts are static.
    static TextureCore* FromInterface(IDirect3DBaseTexture8* texture);

protected:
    // A new texture is dirty as a whole: its first UpdateTexture copies everything.
    TextureCore(Device& device, const TextureShape& shape)
        : DeviceChild(device, shape.pool, FirstHolder::Caller), m_shape(shape)
    {
    }

    TextureShape m_shape;
    bool m_dirty = true;
    // Changed only for managed textures; in other pools both stay 0.
    DWORD m_lod = 0;
    DWORD m_priority = 0;
    PrivateDataStore m_privateData;
};

// Interface is the kind's COM interface, kInterfaceId its IID and kType the value GetType reports.
// TextureCore::FromInterface uses that type to choose its cast.
template <class Interface, const IID& kInterfaceId, D3DRESOURCETYPE kType>
class TextureBase : public Interface, public TextureCore {
public:
    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Each kind answers to IUnknown, IDirect3DResource8, IDirect3DBaseTexture8 and its own
        // interface, all through the one Interface pointer, since that interface derives from the
        // others.
        if (riid == IID_IUnknown || riid == IID_IDirect3DResource8 || riid == IID_IDirect3DBaseTexture8 ||
            riid == kInterfaceId) {
            AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // These are the counts that each level's AddRef and Release reach through ContainerLifetime.
    ULONG STDMETHODCALLTYPE AddRef() override { return AddPublicRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleasePublicRef(); }

    // IDirect3DResource8
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override
    {
        if (!device)
            return ReportFailure("IDirect3DResource8::GetDevice", "null output", D3DERR_INVALIDCALL);
        OwningDevice().AddRef();
        *device = &OwningDevice();
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override
    {
        return m_privateData.Set(guid, data, size, flags);
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* data, DWORD* size) override
    {
        return m_privateData.Get(guid, data, size);
    }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override { return m_privateData.Free(guid); }
    // Priority and level of detail steer the resource manager, so only managed textures keep them.
    DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) override
    {
        // In any other pool the call stores nothing and returns 0.
        if (m_shape.pool != D3DPOOL_MANAGED)
            return 0;
        const DWORD previous = m_priority;
        m_priority = priority;
        return previous;
    }
    DWORD STDMETHODCALLTYPE GetPriority() override { return m_priority; }
    // Does nothing in this device.
    void STDMETHODCALLTYPE PreLoad() override { }
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return kType; }

    // IDirect3DBaseTexture8
    DWORD STDMETHODCALLTYPE SetLOD(DWORD lod) override
    {
        if (m_shape.pool != D3DPOOL_MANAGED)
            return 0;
        const DWORD previous = m_lod;
        // Clamped to the last level and returns the previous value: with 5 levels, SetLOD(9)
        // stores 4.
        m_lod = lod < m_shape.levels ? lod : m_shape.levels - 1;
        return previous;
    }
    DWORD STDMETHODCALLTYPE GetLOD() override { return m_lod; }
    DWORD STDMETHODCALLTYPE GetLevelCount() override { return m_shape.levels; }

    // A level's GetContainer ends here, so the container answers the same interfaces and adds a
    // reference just as QueryInterface does.
    HRESULT QueryContainer(REFIID riid, void** object) override { return QueryInterface(riid, object); }

protected:
    // Protected, so only the derived kinds can construct one, through their Create functions.
    TextureBase(Device& device, const TextureShape& shape) : TextureCore(device, shape) { }
};

}  // namespace zolk::platform::d3d8
