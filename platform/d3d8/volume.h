// The levels of volume textures.
#pragma once

#include <memory>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_child.h"
#include "platform/d3d8/private_data.h"
#include "platform/d3d8/surface_container.h"
#include "platform/d3d8/texel_memory.h"

namespace zolk::platform::d3d8 {

// The format, usage, pool and size of one level. GetDesc reports these fields, and LockBox decides
// lockability from the pool and the usage.
struct VolumeShape {
    D3DFORMAT format;
    DWORD usage;
    D3DPOOL pool;
    UINT width;
    UINT height;
    UINT depth;
};

class Volume final : public IDirect3DVolume8 {
public:
    // On failure *volume is left untouched. An unknown format gives D3DERR_INVALIDCALL, an
    // allocation failure is passed through, and a failed object creation gives E_OUTOFMEMORY.
    static HRESULT CreateLevel(Device& device, const VolumeShape& shape, SurfaceContainer& container,
                               std::unique_ptr<Volume>* volume);

    // IUnknown: references are the volume texture's.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    // These change the container's count, so a level lives exactly as long as its volume texture.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDirect3DVolume8
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override;
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** container) override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DVOLUME_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockBox() override;

    const VolumeShape& Shape() const { return m_shape; }
    const TexelMemory& Memory() const { return m_memory; }
    bool IsLocked() const { return m_locked; }

    virtual ~Volume() = default;

private:
    // The constructor is private, so CreateLevel is the only way to build a level, and it attaches
    // the memory after construction.
    Volume(const VolumeShape& shape, const TexelLayout& layout, SurfaceContainer& container)
        : m_shape(shape), m_layout(&layout), m_container(&container)
    {
    }

    VolumeShape m_shape;
    const TexelLayout* m_layout;
    // Not owned: the container must outlive the level, because every reference call goes through
    // it.
    SurfaceContainer* m_container;
    TexelMemory m_memory;
    PrivateDataStore m_privateData;
    // LockBox sets this and UnlockBox clears it, so only one lock can be open at a time.
    bool m_locked = false;
};

}  // namespace zolk::platform::d3d8
