/*
 * Renders a scene face by face into an environment map: a cube texture, or one or two 2D textures
 * for the sphere, hemisphere and parabolic kinds. A Begin operation checks and holds the
 * destinations and saves the caller's render target, depth surface, viewport and z-enable. Each
 * BeginFace closes the previous face and points the device at the next one. End closes the last
 * face, restores the caller's state and lets the destinations go. Cube faces are drawn straight
 * into the cube, or through a scratch target when the cube is not a render target. The other kinds
 * draw every face into one shared face texture, which FinishFace projects into the destinations.
 * OnLostDevice drops every device object and state block, and each is made again the next time it
 * is needed.
 */
#include "zolk/draw/render_to_env_map.h"

#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/texture.h"

namespace zolk {

namespace {

// A texture given to a Begin operation must match the map in format and size at level 0.
template <class Texture>
HRESULT CheckLevelZero(Texture& texture, const ZolkRenderToEnvMapDesc& map, bool* isRenderTarget = nullptr)
{
    // Only level 0 is compared, and its width and height must both equal map.size. The optional
    // flag records whether End must copy into the texture rather than having rendered into it
    // directly.
    D3DSURFACE_DESC desc{};
    ZOLK_TRY(texture.GetLevelDesc(0, &desc));
    if (desc.Format != map.format || desc.Width != map.size || desc.Height != map.size)
        return D3DERR_INVALIDCALL;
    if (isRenderTarget)
        *isRenderTarget = (desc.Usage & D3DUSAGE_RENDERTARGET) != 0;
    return S_OK;
}

}  // namespace

// The device reference is already taken by Create and moved in here.
RenderToEnvMap::RenderToEnvMap(ComPtr<IDirect3DDevice8> device, const ZolkRenderToEnvMapDesc& desc)
    : m_device(std::move(device)), m_desc(desc)
{
}

// The destructor reuses OnLostDevice to delete the state blocks and release every held surface and
// texture.
RenderToEnvMap::~RenderToEnvMap() { OnLostDevice(); }

HRESULT RenderToEnvMap::Create(IDirect3DDevice8* device, const ZolkRenderToEnvMapDesc& desc, IZolkRenderToEnvMap** out)
{
    if (!device || !out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    RenderToEnvMap* created = NewObject<RenderToEnvMap>(ComPtr<IDirect3DDevice8>::Retain(device), desc);
    if (!created)
        return E_OUTOFMEMORY;
    // Width and height are one value, so a square is asked for and the corrected height kept. A
    // failed check leaves the values as given; the textures then decide at the first Begin.
    ZolkRenderToEnvMapDesc& kept = created->m_desc;
    UINT size = kept.size;
    UINT levels = 1;
    D3DFORMAT format = kept.format;
    // One level, no usage and the default pool are asked for. The same size variable serves as
    // both width and height, so whatever the check writes is kept as the square's side.
    if (SUCCEEDED(ZolkCheckTextureRequirements(device, &size, &size, &levels, 0, &format, D3DPOOL_DEFAULT))) {
        kept.size = size;
        kept.format = format;
    }
    // The viewport spans the whole map with depth 0 to 1. For example, a size of 256 gives X=0,
    // Y=0, Width=256, Height=256.
    created->m_viewport = D3DVIEWPORT8{0, 0, kept.size, kept.size, 0.f, 1.f};
    *out = created;
    return S_OK;
}

HRESULT RenderToEnvMap::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IZolkRenderToEnvMap) {
        AddRef();
        *object = static_cast<IZolkRenderToEnvMap*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG RenderToEnvMap::AddRef() { return ++m_refs; }

ULONG RenderToEnvMap::Release()
{
    const ULONG remaining = --m_refs;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT RenderToEnvMap::GetDevice(IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = ComPtr<IDirect3DDevice8>(m_device).Detach();
    return S_OK;
}

HRESULT RenderToEnvMap::GetDesc(ZolkRenderToEnvMapDesc* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = m_desc;
    return S_OK;
}

void RenderToEnvMap::CaptureCallerState()
{
    // The block is recorded once, holding the map's viewport and z-enable; calls between Begin and
    // End of recording are recorded, not applied. Each Begin then captures the caller's current
    // values into it, so End's ApplyStateBlock puts back the caller's viewport and z-enable.
    if (m_stateBlock == 0) {
        m_device->BeginStateBlock();
        m_device->SetViewport(&m_viewport);
        m_device->SetRenderState(D3DRS_ZENABLE, m_desc.depthStencil ? D3DZB_TRUE : D3DZB_FALSE);
        m_device->EndStateBlock(&m_stateBlock);
    }
    m_device->CaptureStateBlock(m_stateBlock);
    // The saved target and depth surface are held until End or a lost device releases them.
    m_device->GetRenderTarget(m_savedRenderTarget.ReleaseAndGetAddressOf());
    m_device->GetDepthStencilSurface(m_savedDepthStencil.ReleaseAndGetAddressOf());
    // The flags are cleared for each map, so End copies only scratches that were filled for this
    // map.
    m_destinationScratchLoaded[0] = m_destinationScratchLoaded[1] = false;
}

HRESULT RenderToEnvMap::BeginCube(IDirect3DCubeTexture8* cube)
{
    if (!cube || m_mode != Mode::None)
        return D3DERR_INVALIDCALL;
    // The check runs before any state is captured, so a rejected texture leaves nothing taken.
    ZOLK_TRY(CheckLevelZero(*cube, m_desc));
    CaptureCallerState();
    m_cubeTarget = ComPtr<IDirect3DCubeTexture8>::Retain(cube);
    m_mode = Mode::Cube;
    return S_OK;
}

HRESULT RenderToEnvMap::BeginSphere(IDirect3DTexture8* texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    if (m_mode != Mode::None)
        return E_FAIL;
    // Whether the destination is a render target decides, at End, whether its scratch is copied
    // into it.
    ZOLK_TRY(CheckLevelZero(*texture, m_desc, &m_destinationIsRenderTarget[0]));
    CaptureCallerState();
    m_destinations[0] = ComPtr<IDirect3DTexture8>::Retain(texture);
    m_destinations[1].Reset();
    m_mode = Mode::Sphere;
    return S_OK;
}

HRESULT RenderToEnvMap::BeginPair(IDirect3DTexture8* first, IDirect3DTexture8* second, Mode mode)
{
    // One texture of the pair may be null. Only the given ones are checked, and both slots are
    // overwritten.
    if (!first && !second)
        return D3DERR_INVALIDCALL;
    if (m_mode != Mode::None)
        return E_FAIL;
    IDirect3DTexture8* const given[2] = {first, second};
    for (int d = 0; d < 2; ++d)
        if (given[d])
            ZOLK_TRY(CheckLevelZero(*given[d], m_desc, &m_destinationIsRenderTarget[d]));
    CaptureCallerState();
    for (int d = 0; d < 2; ++d)
        m_destinations[d] = ComPtr<IDirect3DTexture8>::Retain(given[d]);
    m_mode = mode;
    return S_OK;
}

HRESULT RenderToEnvMap::BeginHemisphere(IDirect3DTexture8* first, IDirect3DTexture8* second)
{
    return BeginPair(first, second, Mode::Hemisphere);
}

HRESULT RenderToEnvMap::BeginParabolic(IDirect3DTexture8* first, IDirect3DTexture8* second)
{
    return BeginPair(first, second, Mode::Parabolic);
}

bool RenderToEnvMap::HoldsMapObjects() const
{
    // Cube mode holds the cube; the other kinds count as holding while either destination is
    // present.
    if (m_mode == Mode::Cube)
        return bool(m_cubeTarget);
    return m_destinations[0] || m_destinations[1];
}

HRESULT RenderToEnvMap::FaceSurface(UINT face, ComPtr<IDirect3DSurface8>& surface)
{
    // BeginFace has already limited the face to the six cube faces. Every other kind reuses the
    // one face texture whatever the face is.
    if (m_mode == Mode::Cube)
        return m_cubeTarget->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, surface.ReleaseAndGetAddressOf());
    return m_faceTexture->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf());
}

HRESULT RenderToEnvMap::BeginFace(D3DCUBEMAP_FACES face)
{
    // Outside a map, after a lost device has taken the map's objects, or for a face that is none of
    // the six, there is nothing to render into.
    if (m_mode == Mode::None || !HoldsMapObjects() || UINT(face) >= UINT(kCubeFaceCount))
        return D3DERR_INVALIDCALL;
    // Closing the previous face first lets faces come in any order, with each BeginFace ending the
    // one before. If finishing fails, the new face is not started.
    ZOLK_TRY(FinishFace());
    return StartFace(UINT(face));
}

HRESULT RenderToEnvMap::StartFace(UINT face)
{
    D3DSURFACE_DESC desc{};
    // The level-0 usage decides between rendering directly and going through the scratch target.
    // For non-cube kinds, the face texture is made on first use as a render-target texture, or as
    // a plain texture if the device refuses that.
    if (m_mode == Mode::Cube) {
        ZOLK_TRY(m_cubeTarget->GetLevelDesc(0, &desc));
    } else {
        if (!m_faceTexture) {
            if (FAILED(m_device->CreateTexture(m_desc.size, m_desc.size, 1, D3DUSAGE_RENDERTARGET, m_desc.format,
                                               D3DPOOL_DEFAULT, m_faceTexture.ReleaseAndGetAddressOf())))
                ZOLK_TRY(m_device->CreateTexture(m_desc.size, m_desc.size, 1, 0, m_desc.format, D3DPOOL_DEFAULT,
                                                 m_faceTexture.ReleaseAndGetAddressOf()));
        }
        ZOLK_TRY(m_faceTexture->GetLevelDesc(0, &desc));
    }
    m_faceTargetIsRenderTarget = (desc.Usage & D3DUSAGE_RENDERTARGET) != 0;

    ComPtr<IDirect3DSurface8> target;
    if (m_faceTargetIsRenderTarget) {
        ZOLK_TRY(FaceSurface(face, target));
    } else {
        // The scratch target is made once at map size and reused for every face and map until a
        // lost device drops it.
        if (!m_scratchTarget)
            ZOLK_TRY(m_device->CreateRenderTarget(m_desc.size, m_desc.size, m_desc.format, D3DMULTISAMPLE_NONE, TRUE,
                                                  m_scratchTarget.ReleaseAndGetAddressOf()));
        // The scratch target stands in for the face: what the scene leaves undrawn keeps the face's
        // texels rather than those of the face rendered before it.
        ComPtr<IDirect3DSurface8> own;
        // If the face surface cannot be fetched, the copy is skipped and the scratch keeps its
        // earlier contents.
        if (SUCCEEDED(FaceSurface(face, own)))
            m_device->CopyRects(own.Get(), nullptr, 0, m_scratchTarget.Get(), nullptr);
        target = m_scratchTarget;
    }
    // The depth surface is made only when the description asks for one; otherwise null is bound
    // and the face renders without depth.
    if (!m_ownDepthStencil && m_desc.depthStencil)
        ZOLK_TRY(m_device->CreateDepthStencilSurface(m_desc.size, m_desc.size, m_desc.depthStencilFormat,
                                                     D3DMULTISAMPLE_NONE, m_ownDepthStencil.ReleaseAndGetAddressOf()));
    m_device->SetRenderTarget(target.Get(), m_ownDepthStencil.Get());
    m_device->SetViewport(&m_viewport);
    // The local reference is dropped here, since the device now has the surface set as its target.
    target.Reset();
    // If BeginScene fails, m_inFace stays false, so a later FinishFace does not try to end a
    // scene.
    ZOLK_TRY(m_device->BeginScene());
    m_currentFace = face;
    m_inFace = true;
    return S_OK;
}

HRESULT RenderToEnvMap::FinishFace()
{
    // With no face open, this succeeds at once, so the first BeginFace and an End with no faces
    // both pass through.
    if (!m_inFace)
        return S_OK;
    ZOLK_TRY(m_device->EndScene());
    // The face's scene is closed now; were it left open after a later failure, every later
    // BeginFace and End would fail on the device's EndScene and the map could never end.
    m_inFace = false;
    // A face drawn into the scratch target is copied into its real surface once the scene is
    // closed.
    if (!m_faceTargetIsRenderTarget) {
        ComPtr<IDirect3DSurface8> own;
        ZOLK_TRY(FaceSurface(m_currentFace, own));
        m_device->CopyRects(m_scratchTarget.Get(), nullptr, 0, own.Get(), nullptr);
    }
    // For the non-cube kinds, the finished face is projected into the destinations before the
    // shared face texture is reused.
    if (m_mode != Mode::Cube)
        ZOLK_TRY(ProjectFace(m_currentFace));
    return S_OK;
}

HRESULT RenderToEnvMap::End()
{
    if (m_mode == Mode::None)
        return D3DERR_INVALIDCALL;
    if (!HoldsMapObjects()) {
        // The device was lost under the map and its objects are gone: only the map is closed.
        if (m_inFace)
            m_device->EndScene();
        m_inFace = false;
        m_mode = Mode::None;
        return S_OK;
    }
    // A failure here returns before the caller's targets are restored and while m_mode is still
    // set, so End may be called again.
    ZOLK_TRY(FinishFace());
    m_device->SetRenderTarget(m_savedRenderTarget.Get(), m_savedDepthStencil.Get());
    // Puts back the viewport and z-enable captured from the caller at Begin.
    m_device->ApplyStateBlock(m_stateBlock);
    m_savedRenderTarget.Reset();
    m_savedDepthStencil.Reset();
    if (m_mode == Mode::Cube) {
        m_cubeTarget.Reset();
    } else {
        for (int d = 0; d < 2; ++d) {
            if (!m_destinations[d])
                continue;
            // A destination is copied from its scratch only when it cannot be rendered into and
            // its scratch was loaded for this map.
            if (!m_destinationIsRenderTarget[d] && m_destinationScratch[d] && m_destinationScratchLoaded[d]) {
                ComPtr<IDirect3DSurface8> level;
                if (SUCCEEDED(m_destinations[d]->GetSurfaceLevel(0, level.ReleaseAndGetAddressOf())))
                    m_device->CopyRects(m_destinationScratch[d].Get(), nullptr, 0, level.Get(), nullptr);
            }
            m_destinations[d].Reset();
        }
    }
    m_mode = Mode::None;
    return S_OK;
}

HRESULT RenderToEnvMap::OnLostDevice()
{
    if (m_device) {
        // Only the state-block tokens that were recorded are deleted. All three are then zeroed,
        // so each is recorded afresh when next needed.
        for (DWORD* token : {&m_stateBlock, &m_restoreStateBlock, &m_projectionStateBlock})
            if (*token != 0)
                m_device->DeleteStateBlock(*token);
    }
    m_stateBlock = m_restoreStateBlock = m_projectionStateBlock = 0;
    m_scratchTarget.Reset();
    m_ownDepthStencil.Reset();
    m_savedRenderTarget.Reset();
    m_savedDepthStencil.Reset();
    m_cubeTarget.Reset();
    m_faceTexture.Reset();
    for (int d = 0; d < 2; ++d) {
        m_destinations[d].Reset();
        m_destinationScratch[d].Reset();
        m_destinationScratchLoaded[d] = false;
    }
    // Drops the projection buffers for every map kind and destination.
    for (auto& kind : m_geometry)
        for (ProjectionGeometry& geometry : kind)
            geometry = ProjectionGeometry{};
    return S_OK;
}

// There is nothing to restore here: the state block and surfaces are recreated when a Begin or
// face finds them missing.
HRESULT RenderToEnvMap::OnResetDevice() { return S_OK; }

}  // namespace zolk

ZOLK_API HRESULT WINAPI ZolkCreateRenderToEnvMap(IDirect3DDevice8* pDevice, UINT Size, D3DFORMAT Format,
                                                 BOOL DepthStencil, D3DFORMAT DepthStencilFormat,
                                                 IZolkRenderToEnvMap** ppRenderToEnvMap)
{
    // The braced description lists size, format, depthStencil and depthStencilFormat in that
    // order. Create checks the pointers, and every exception becomes E_OUTOFMEMORY.
    try {
        return zolk::RenderToEnvMap::Create(pDevice, {Size, Format, DepthStencil, DepthStencilFormat},
                                            ppRenderToEnvMap);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
