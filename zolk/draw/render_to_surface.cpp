/*
 * Renders a scene into a given surface of fixed format and size. BeginScene checks the surface and
 * viewport, makes any missing scratch target, depth surface and state block, saves the caller's
 * targets and viewport, binds the surface (or a scratch render target copied from it when the
 * surface cannot be rendered into) and opens the scene. EndScene closes the scene, copies the
 * scratch's viewport area back into the surface, and restores the caller's targets and viewport. A
 * held m_target marks a scene under way, so BeginScene and EndScene must alternate. OnLostDevice
 * releases everything, and the destructor runs it too.
 */
#include "zolk/draw/render_to_surface.h"

#include <cstdint>

#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

namespace {

RECT ViewportRect(const D3DVIEWPORT8& viewport)
{
    // For example, X=16, Y=8, Width=64, Height=32 gives the rectangle {16, 8, 80, 40}.
    return RECT{LONG(viewport.X), LONG(viewport.Y), LONG(viewport.X + viewport.Width),
                LONG(viewport.Y + viewport.Height)};
}

}  // namespace

RenderToSurface::RenderToSurface(ComPtr<IDirect3DDevice8> device, const ZolkRenderToSurfaceDesc& desc)
    : m_device(std::move(device)), m_desc(desc)
{
}

RenderToSurface::~RenderToSurface() { OnLostDevice(); }

HRESULT RenderToSurface::Create(IDirect3DDevice8* device, const ZolkRenderToSurfaceDesc& desc,
                                IZolkRenderToSurface** out)
{
    if (!device || !out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    RenderToSurface* created = NewObject<RenderToSurface>(ComPtr<IDirect3DDevice8>::Retain(device), desc);
    if (!created)
        return E_OUTOFMEMORY;
    *out = created;
    return S_OK;
}

HRESULT RenderToSurface::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IZolkRenderToSurface) {
        AddRef();
        *object = static_cast<IZolkRenderToSurface*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG RenderToSurface::AddRef() { return ++m_refs; }

ULONG RenderToSurface::Release()
{
    const ULONG remaining = --m_refs;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT RenderToSurface::GetDevice(IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = ComPtr<IDirect3DDevice8>(m_device).Detach();
    return S_OK;
}

HRESULT RenderToSurface::GetDesc(ZolkRenderToSurfaceDesc* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = m_desc;
    return S_OK;
}

HRESULT RenderToSurface::PrepareTargets(bool surfaceIsRenderTarget)
{
    // The scratch target is needed only for surfaces that cannot be rendered into. It is sized to
    // the whole description, not to the viewport.
    if (!m_scratchTarget && !surfaceIsRenderTarget)
        ZOLK_TRY(m_device->CreateRenderTarget(m_desc.width, m_desc.height, m_desc.format, D3DMULTISAMPLE_NONE, TRUE,
                                              m_scratchTarget.ReleaseAndGetAddressOf()));
    if (!m_ownDepthStencil && m_desc.depthStencil)
        ZOLK_TRY(m_device->CreateDepthStencilSurface(m_desc.width, m_desc.height, m_desc.depthStencilFormat,
                                                     D3DMULTISAMPLE_NONE, m_ownDepthStencil.ReleaseAndGetAddressOf()));
    // The block is recorded once to hold viewport state. Each BeginScene captures the caller's
    // viewport into it before changing anything.
    if (m_stateBlock == 0) {
        m_device->BeginStateBlock();
        m_device->SetViewport(&m_viewport);
        ZOLK_TRY(m_device->EndStateBlock(&m_stateBlock));
    }
    return S_OK;
}

void RenderToSurface::RestoreCallerTargets()
{
    m_device->SetRenderTarget(m_savedRenderTarget.Get(), m_savedDepthStencil.Get());
    m_savedRenderTarget.Reset();
    m_savedDepthStencil.Reset();
}

HRESULT RenderToSurface::BeginScene(IDirect3DSurface8* surface, const D3DVIEWPORT8* viewport)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    // Only one scene at a time; a second BeginScene fails until EndScene.
    if (m_target)
        return E_FAIL;
    D3DSURFACE_DESC desc{};
    ZOLK_TRY(surface->GetDesc(&desc));
    // The surface must match the description exactly in format, width and height.
    if (desc.Format != m_desc.format || desc.Width != m_desc.width || desc.Height != m_desc.height)
        return E_FAIL;
    const bool isRenderTarget = (desc.Usage & D3DUSAGE_RENDERTARGET) != 0;
    // Checked in 64 bits: the platform's unsigned sums would let a huge X wrap round into range.
    D3DVIEWPORT8 chosen{0, 0, m_desc.width, m_desc.height, 0.f, 1.f};
    if (viewport) {
        chosen = *viewport;
        // With no viewport given, the whole surface is used. For example, with a width of 256,
        // X=200 and Width=100 sum to 300, which is rejected.
        if (std::uint64_t(chosen.X) + chosen.Width > m_desc.width ||
            std::uint64_t(chosen.Y) + chosen.Height > m_desc.height)
            return D3DERR_INVALIDCALL;
    }
    m_viewport = chosen;
    ZOLK_TRY(PrepareTargets(isRenderTarget));

    m_savedRenderTarget.Reset();
    m_savedDepthStencil.Reset();
    // The caller's viewport is captured, and its targets fetched, before any of them is changed.
    m_device->CaptureStateBlock(m_stateBlock);
    m_device->GetRenderTarget(m_savedRenderTarget.ReleaseAndGetAddressOf());
    m_device->GetDepthStencilSurface(m_savedDepthStencil.ReleaseAndGetAddressOf());

    if (!isRenderTarget) {
        // The scratch target stands in for the surface: what the scene leaves undrawn keeps the
        // surface's texels, as it does when the surface is rendered into directly.
        const RECT area = ViewportRect(m_viewport);
        const POINT at{area.left, area.top};
        // Only the viewport's area is copied, to the same position in the scratch.
        m_device->CopyRects(surface, &area, 1, m_scratchTarget.Get(), &at);
    }
    if (const HRESULT hr =
            m_device->SetRenderTarget(isRenderTarget ? surface : m_scratchTarget.Get(), m_ownDepthStencil.Get());
        FAILED(hr)) {
        // Nothing on the device has changed yet, so the saved references are just dropped.
        m_savedRenderTarget.Reset();
        m_savedDepthStencil.Reset();
        return hr;
    }
    if (const HRESULT hr = m_device->SetViewport(&m_viewport); FAILED(hr)) {
        // The targets are already switched, so they are put back before returning.
        RestoreCallerTargets();
        return hr;
    }
    if (const HRESULT hr = m_device->BeginScene(); FAILED(hr)) {
        // Both the targets and the viewport have changed, so both are put back.
        RestoreCallerTargets();
        m_device->ApplyStateBlock(m_stateBlock);
        return hr;
    }
    // The surface is held only once the scene is open, which marks the scene as under way.
    m_target = ComPtr<IDirect3DSurface8>::Retain(surface);
    m_targetIsRenderTarget = isRenderTarget;
    return S_OK;
}

HRESULT RenderToSurface::EndScene()
{
    if (!m_target)
        return E_FAIL;
    // The EndScene result is not checked; the copy-back and restoring go ahead regardless.
    m_device->EndScene();
    if (!m_targetIsRenderTarget) {
        const RECT area = ViewportRect(m_viewport);
        const POINT at{area.left, area.top};
        m_device->CopyRects(m_scratchTarget.Get(), &area, 1, m_target.Get(), &at);
    }
    RestoreCallerTargets();
    m_device->ApplyStateBlock(m_stateBlock);
    m_target.Reset();
    return S_OK;
}

HRESULT RenderToSurface::OnLostDevice()
{
    m_scratchTarget.Reset();
    m_savedRenderTarget.Reset();
    m_ownDepthStencil.Reset();
    m_savedDepthStencil.Reset();
    m_target.Reset();
    // The state block is deleted only if it was recorded, and is then zeroed so the next
    // BeginScene records it again.
    if (m_stateBlock != 0 && m_device)
        m_device->DeleteStateBlock(m_stateBlock);
    m_stateBlock = 0;
    return S_OK;
}

// The scratch target, depth surface and state block are made again by the next BeginScene.
HRESULT RenderToSurface::OnResetDevice() { return S_OK; }

}  // namespace zolk

ZOLK_API HRESULT WINAPI ZolkCreateRenderToSurface(IDirect3DDevice8* pDevice, UINT Width, UINT Height, D3DFORMAT Format,
                                                  BOOL DepthStencil, D3DFORMAT DepthStencilFormat,
                                                  IZolkRenderToSurface** ppRenderToSurface)
{
    // Create checks the pointers, and any exception becomes E_OUTOFMEMORY rather than leaving the
    // exported function.
    try {
        return zolk::RenderToSurface::Create(pDevice, {Width, Height, Format, DepthStencil, DepthStencilFormat},
                                             ppRenderToSurface);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
