// The object behind IZolkRenderToEnvMap. Lifecycle, the Begin operations and the faces are in
// render_to_env_map.cpp; the projection of finished faces into the destination maps in
// env_map_projection.cpp.
#pragma once

#include "zolk/core/com_ptr.h"
#include "zolk/draw/env_map_mesh.h"
#include "zolk/draw/render.h"

namespace zolk {

// The grid of one map kind and destination, kept in write-only managed buffers.
struct ProjectionGeometry {
    ComPtr<IDirect3DVertexBuffer8> vertexBuffer;
    ComPtr<IDirect3DIndexBuffer8> indexBuffer;
    FaceRange faces[kCubeFaceCount]{};
};

class RenderToEnvMap final : public IZolkRenderToEnvMap {
public:
    // Takes a reference on the device and corrects size and format to a texture the device accepts.
    static HRESULT Create(IDirect3DDevice8* device, const ZolkRenderToEnvMapDesc& desc, IZolkRenderToEnvMap** out);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
    HRESULT STDMETHODCALLTYPE GetDesc(ZolkRenderToEnvMapDesc* desc) override;
    HRESULT STDMETHODCALLTYPE BeginCube(IDirect3DCubeTexture8* cube) override;
    HRESULT STDMETHODCALLTYPE BeginSphere(IDirect3DTexture8* texture) override;
    HRESULT STDMETHODCALLTYPE BeginHemisphere(IDirect3DTexture8* first, IDirect3DTexture8* second) override;
    HRESULT STDMETHODCALLTYPE BeginParabolic(IDirect3DTexture8* first, IDirect3DTexture8* second) override;
    HRESULT STDMETHODCALLTYPE BeginFace(D3DCUBEMAP_FACES face) override;
    HRESULT STDMETHODCALLTYPE End() override;
    HRESULT STDMETHODCALLTYPE OnLostDevice() override;
    HRESULT STDMETHODCALLTYPE OnResetDevice() override;

    RenderToEnvMap(ComPtr<IDirect3DDevice8> device, const ZolkRenderToEnvMapDesc& desc);
    ~RenderToEnvMap();

private:
    enum class Mode { None, Cube, Sphere, Hemisphere, Parabolic };

    HRESULT BeginPair(IDirect3DTexture8* first, IDirect3DTexture8* second, Mode mode);
    // The caller's viewport and z-enable into the state block, its targets into the saved fields.
    void CaptureCallerState();
    HRESULT StartFace(UINT face);
    HRESULT FinishFace();
    // The texture (or cube face) surface the current face ends up in.
    HRESULT FaceSurface(UINT face, ComPtr<IDirect3DSurface8>& surface);
    // True while the objects given to the Begin operation are held; OnLostDevice lets them go.
    bool HoldsMapObjects() const;

    // env_map_projection.cpp
    MapKind Kind() const { return MapKind(int(m_mode) - int(Mode::Sphere)); }
    HRESULT ProjectFace(UINT face);
    HRESULT BuildGeometry();
    void RecordProjectionStates(int pass, DWORD& token);
    // The render target that destination `d` is drawn into.
    HRESULT BindDestination(int d);

    ULONG m_refs = 1;
    ComPtr<IDirect3DDevice8> m_device;
    ZolkRenderToEnvMapDesc m_desc;
    ComPtr<IDirect3DSurface8> m_scratchTarget;
    ComPtr<IDirect3DSurface8> m_ownDepthStencil;
    ComPtr<IDirect3DSurface8> m_savedRenderTarget;
    ComPtr<IDirect3DSurface8> m_savedDepthStencil;
    ComPtr<IDirect3DTexture8> m_faceTexture;
    ComPtr<IDirect3DCubeTexture8> m_cubeTarget;
    ComPtr<IDirect3DTexture8> m_destinations[2];
    ComPtr<IDirect3DSurface8> m_destinationScratch[2];
    bool m_destinationIsRenderTarget[2] = {};
    // The destination's scratch holds a copy of the destination for the map under way.
    bool m_destinationScratchLoaded[2] = {};
    ProjectionGeometry m_geometry[kMapKindCount][2];
    Mode m_mode = Mode::None;
    UINT m_currentFace = 0;
    bool m_inFace = false;
    bool m_faceTargetIsRenderTarget = false;
    DWORD m_stateBlock = 0;  // the viewport and z-enable
    D3DVIEWPORT8 m_viewport{};
    DWORD m_restoreStateBlock = 0;
    DWORD m_projectionStateBlock = 0;
};

}  // namespace zolk
