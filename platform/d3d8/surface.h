// Surfaces of the software device: stand-alone ones (back buffer, render targets, depth buffers,
// image surfaces) and the levels and faces of textures.
#pragma once

#include <memory>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_child.h"
#include "platform/d3d8/private_data.h"
#include "platform/d3d8/surface_container.h"
#include "platform/d3d8/texel_memory.h"

namespace zolk::platform::d3d8 {

struct SurfaceShape {
    D3DFORMAT format;
    DWORD usage;
    D3DPOOL pool;
    UINT width;
    UINT height;
    // Whether the processor may lock it: decided by the creator (lockable render targets and back
    // buffers, D16_LOCKABLE depth buffers, every pool but the default one, dynamic textures).
    bool lockable;
};

class Surface final : public IDirect3DSurface8, public DeviceChild {
public:
    static HRESULT CreateStandalone(Device& device, const SurfaceShape& shape, FirstHolder holder, Surface** surface);
    static HRESULT CreateLevel(Device& device, const SurfaceShape& shape, SurfaceContainer& container,
                               std::unique_ptr<Surface>* surface);
    ~Surface() override;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDirect3DSurface8
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override;
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** container) override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;

    // For the device: bind references go to the texture for a level, as public ones do.
    void Bind();
    void Unbind();
    const SurfaceShape& Shape() const { return m_shape; }
    const TexelLayout& Layout() const { return *m_layout; }
    const TexelMemory& Memory() const { return m_memory; }
    bool IsLocked() const { return m_locked; }
    bool IsTextureLevel() const { return m_container != nullptr; }

    // A surface of the device's own: the device's pointer; the interface for its callers.
    static Surface* FromInterface(IDirect3DSurface8* surface) { return static_cast<Surface*>(surface); }

private:
    Surface(Device& device, const SurfaceShape& shape, const TexelLayout& layout, FirstHolder holder,
            SurfaceContainer* container);
    DeviceChild& Lifetime() { return m_container ? m_container->ContainerLifetime() : *this; }

    SurfaceShape m_shape;
    const TexelLayout* m_layout;
    SurfaceContainer* m_container;
    TexelMemory m_memory;
    PrivateDataStore m_privateData;
    bool m_locked = false;
};

}  // namespace zolk::platform::d3d8
