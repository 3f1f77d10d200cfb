// The object behind IZolkRenderToSurface.
#pragma once

#include "zolk/core/com_ptr.h"
#include "zolk/draw/render.h"

namespace zolk {

class RenderToSurface final : public IZolkRenderToSurface {
public:
    // Takes a reference on the device; the values are kept as given.
    static HRESULT Create(IDirect3DDevice8* device, const ZolkRenderToSurfaceDesc& desc, IZolkRenderToSurface** out);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
    HRESULT STDMETHODCALLTYPE GetDesc(ZolkRenderToSurfaceDesc* desc) override;
    HRESULT STDMETHODCALLTYPE BeginScene(IDirect3DSurface8* surface, const D3DVIEWPORT8* viewport) override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE OnLostDevice() override;
    HRESULT STDMETHODCALLTYPE OnResetDevice() override;

    RenderToSurface(ComPtr<IDirect3DDevice8> device, const ZolkRenderToSurfaceDesc& desc);
    ~RenderToSurface();

private:
    // Makes on first need what the scene into `surface` renders through.
    HRESULT PrepareTargets(bool surfaceIsRenderTarget);
    // Gives the caller back the render target and depth-stencil surface saved at BeginScene.
    void RestoreCallerTargets();

    ULONG m_refs = 1;
    ComPtr<IDirect3DDevice8> m_device;
    ZolkRenderToSurfaceDesc m_desc;
    ComPtr<IDirect3DSurface8> m_scratchTarget;
    ComPtr<IDirect3DSurface8> m_savedRenderTarget;
    ComPtr<IDirect3DSurface8> m_ownDepthStencil;
    ComPtr<IDirect3DSurface8> m_savedDepthStencil;
    ComPtr<IDirect3DSurface8> m_target;  // set exactly while a scene is under way
    bool m_targetIsRenderTarget = false;
    DWORD m_stateBlock = 0;  // the viewport
    D3DVIEWPORT8 m_viewport{};
};

}  // namespace zolk
