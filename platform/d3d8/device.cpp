/*
 * Implements the Direct3D 8 device. Create builds it, checks and completes the presentation
 * parameters, then creates the drawing state and the swap surfaces; a guard releases the
 * half-built device on any failure. The device keeps its own reference count, holds a reference to
 * its Direct3D8 object, and stays registered with LiveDevices for its whole life. Render target,
 * depth-stencil, back buffer and automatic depth-stencil are four slots, each pointer holding one
 * Bind that ReleaseSwapSurfaces matches with one Unbind. m_lost, m_applicationActive and m_inScene
 * gate TestCooperativeLevel, Reset and BeginScene.
 */
#include "platform/d3d8/device.h"

#include <new>
#include <utility>

#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device_profile.h"
#include "platform/d3d8/direct3d8.h"
#include "platform/d3d8/live_devices.h"
#include "platform/d3d8/surface.h"
#include "platform/window/display_control.h"

namespace zolk::platform::d3d8 {

namespace {

// Holds a new device until it is handed out; a failure releases the one reference it has.
struct NewDevice {
    // Create nulls this with std::exchange once the device is handed out, and that is what stops
    // the destructor from releasing it.
    IDirect3DDevice8* device;
    ~NewDevice()
    {
        if (device)
            device->Release();
    }
};

// Only these three intervals pass validation; every other value fails with D3DERR_INVALIDCALL.
bool IsPresentInterval(UINT interval)
{
    return interval == D3DPRESENT_INTERVAL_DEFAULT || interval == D3DPRESENT_INTERVAL_ONE ||
        interval == D3DPRESENT_INTERVAL_IMMEDIATE;
}

}  // namespace

Device::Device(Direct3D8& direct3d, DeviceProfile profile, const D3DCAPS8& caps, HWND focusWindow, DWORD behaviorFlags)
    : m_direct3d(&direct3d), m_profile(profile),
      m_caps(caps), m_creation{D3DADAPTER_DEFAULT, caps.DeviceType, focusWindow, behaviorFlags}
{
    // Balanced by the Release at the end of the destructor, so the root object outlives this
    // device.
    m_direct3d->AddRef();
    m_presentParameters.Windowed = TRUE;  // nothing taken full-screen until the swap surfaces exist
    // Seeds the activation state so that TestCooperativeLevel and Reset are correct before any
    // OnApplicationActivation call arrives.
    m_applicationActive = LiveDevices::ApplicationActive();
    // Identity ramp: multiplying by 257 spreads the 8-bit index over the 16-bit range, so 0 gives
    // 0, 128 gives 32896 and 255 gives 65535.
    for (UINT i = 0; i < 256; ++i)
        m_gammaRamp.red[i] = m_gammaRamp.green[i] = m_gammaRamp.blue[i] = WORD(i * 257);
    // Registered only after every field is set; the destructor unregisters before any teardown.
    LiveDevices::Add(*this);
}

Device::~Device()
{
    LiveDevices::Remove(*this);
    // Full screen is left before the surfaces that fed it are released.
    if (IsFullScreen())
        LeaveFullScreen(PresentationWindow(nullptr));
    DestroyDrawingState();
    ReleaseSwapSurfaces();
    m_direct3d->Release();
}

// Runs in a fixed order: construct, validate a copy of the parameters, create the drawing state,
// create the swap surfaces. Only when all four succeed are the completed parameters and the device
// written out.
HRESULT Device::Create(Direct3D8& direct3d, DeviceProfile profile, const D3DCAPS8& caps, HWND focusWindow,
                       DWORD behaviorFlags, D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    constexpr const char* call = "IDirect3D8::CreateDevice";
    Device* created = new (std::nothrow) Device(direct3d, profile, caps, focusWindow, behaviorFlags);
    if (!created)
        return ReportFailure(call, "out of memory", E_OUTOFMEMORY);
    NewDevice guard{created};
    // Validation works on a copy, so a failing call leaves the caller's parameters exactly as
    // given.
    D3DPRESENT_PARAMETERS chosen = *parameters;
    // Not wrapped in ReportFailure because validation already reported its own reason.
    if (const HRESULT hr = created->ValidatePresentParameters(chosen); FAILED(hr))
        return hr;
    if (const HRESULT hr = created->CreateDrawingState(chosen); FAILED(hr))
        return ReportFailure(call, "no memory for the drawing state", hr);
    if (const HRESULT hr = created->CreateSwapSurfaces(chosen); FAILED(hr))
        return ReportFailure(call, "no memory for the back buffer", hr);
    *parameters = chosen;
    *device = std::exchange(guard.device, nullptr);
    return D3D_OK;
}

// Rewrites BackBufferCount 0 to 1 and fills an unknown windowed format before checking them. So
// BackBufferCount 0 with D3DSWAPEFFECT_COPY passes: the count becomes 1 first, which satisfies the
// one-back-buffer rule for copying effects.
HRESULT Device::ValidatePresentParameters(D3DPRESENT_PARAMETERS& parameters) const
{
    constexpr const char* call = "IDirect3DDevice8 presentation parameters";
    if (parameters.BackBufferCount == 0)
        parameters.BackBufferCount = 1;
    if (parameters.BackBufferCount > 3)
        return ReportFailure(call, "at most three back buffers", D3DERR_INVALIDCALL);
    if (parameters.MultiSampleType != D3DMULTISAMPLE_NONE)
        return ReportFailure(call, "multisampling is not offered", D3DERR_INVALIDCALL);
    // The copying effects are the two highest values in this range, which is why the next check
    // can test with >= D3DSWAPEFFECT_COPY.
    if (parameters.SwapEffect < D3DSWAPEFFECT_DISCARD || parameters.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return ReportFailure(call, "unknown swap effect", D3DERR_INVALIDCALL);
    if (parameters.SwapEffect >= D3DSWAPEFFECT_COPY && parameters.BackBufferCount != 1)
        return ReportFailure(call, "a copying swap effect needs exactly one back buffer", D3DERR_INVALIDCALL);
    if (!IsPresentInterval(parameters.FullScreen_PresentationInterval))
        return ReportFailure(call, "presentation interval not offered", D3DERR_INVALIDCALL);
    if (parameters.Windowed) {
        // Filled before the format check further down, so the desktop format is itself validated.
        if (parameters.BackBufferFormat == D3DFMT_UNKNOWN)
            parameters.BackBufferFormat = Direct3D8::DesktopMode().Format;
        if (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0)
            return ReportFailure(call, "a windowed device needs a back-buffer size", D3DERR_INVALIDCALL);
        if (parameters.BackBufferWidth > kMaxSurfaceSize || parameters.BackBufferHeight > kMaxSurfaceSize)
            return ReportFailure(call, "back buffer too large", D3DERR_INVALIDCALL);
        if (parameters.FullScreen_RefreshRateInHz != 0)
            return ReportFailure(call, "a windowed device has no refresh rate of its own", D3DERR_INVALIDCALL);
    } else {
        // Either window will do. A full-screen device created without both fails here.
        if (!parameters.hDeviceWindow && !m_creation.hFocusWindow)
            return ReportFailure(call, "a full-screen device needs a window", D3DERR_INVALIDCALL);
        if (!IsDisplayModeSize(parameters.BackBufferWidth, parameters.BackBufferHeight))
            return ReportFailure(call, "no display mode of that size", D3DERR_INVALIDCALL);
        // Only the default rate and kRefreshRate pass; any other nonzero rate fails.
        if (parameters.FullScreen_RefreshRateInHz != D3DPRESENT_RATE_DEFAULT &&
            parameters.FullScreen_RefreshRateInHz != kRefreshRate)
            return ReportFailure(call, "refresh rate not offered", D3DERR_INVALIDCALL);
    }
    if (!IsDisplayFormat(parameters.BackBufferFormat))
        return ReportFailure(call, "back-buffer format not offered", D3DERR_INVALIDCALL);
    // The depth format is checked only when an automatic depth-stencil surface is requested.
    if (parameters.EnableAutoDepthStencil &&
        !ProfileSupportsFormat(m_profile, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, parameters.AutoDepthStencilFormat))
        return ReportFailure(call, "depth-stencil format not offered", D3DERR_INVALIDCALL);
    return D3D_OK;
}

// If a step fails after the back buffer exists, m_backBuffer stays set. Reset then calls
// ReleaseSwapSurfaces, and in Create the guard destroys the device, whose destructor does the
// same.
HRESULT Device::CreateSwapSurfaces(const D3DPRESENT_PARAMETERS& parameters)
{
    const bool lockable = parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // clang-format off
    const SurfaceShape backShape{parameters.BackBufferFormat,  D3DUSAGE_RENDERTARGET,
                                 D3DPOOL_DEFAULT,              parameters.BackBufferWidth,
                                 parameters.BackBufferHeight,  lockable};
    // clang-format on
    if (const HRESULT hr = Surface::CreateStandalone(*this, backShape, DeviceChild::FirstHolder::Device, &m_backBuffer);
        FAILED(hr))
        return hr;
    if (parameters.EnableAutoDepthStencil) {
        const D3DFORMAT format = parameters.AutoDepthStencilFormat;
        // Only a D3DFMT_D16_LOCKABLE depth surface is created lockable.
        const SurfaceShape depthShape{format,
                                      D3DUSAGE_DEPTHSTENCIL,
                                      D3DPOOL_DEFAULT,
                                      parameters.BackBufferWidth,
                                      parameters.BackBufferHeight,
                                      format == D3DFMT_D16_LOCKABLE};
        if (const HRESULT hr =
                Surface::CreateStandalone(*this, depthShape, DeviceChild::FirstHolder::Device, &m_autoDepthStencil);
            FAILED(hr))
            return hr;
    }
    // Both are read before m_presentParameters is replaced, so a switch from full-screen to
    // windowed can still leave full screen on the window that was in use.
    const bool wasFullScreen = IsFullScreen();
    const HWND previousWindow = PresentationWindow(nullptr);
    m_presentParameters = parameters;
    if (wasFullScreen && !IsFullScreen())
        LeaveFullScreen(previousWindow);
    // A display that cannot switch modes leaves the frame in a window; presenting still works.
    if (IsFullScreen())
        (void)EnterFullScreen(PresentationWindow(nullptr), parameters.BackBufferWidth, parameters.BackBufferHeight);
    // An 800 by 600 full-screen back buffer gives {800, 600, kRefreshRate, format}; a windowed
    // device reports the desktop mode.
    m_displayMode = IsFullScreen() ? D3DDISPLAYMODE{parameters.BackBufferWidth, parameters.BackBufferHeight,
                                                    kRefreshRate, parameters.BackBufferFormat}
                                   : Direct3D8::DesktopMode();
    // The render target aliases the back buffer but takes its own Bind, so each of the four slots
    // is unbound exactly once when released.
    m_renderTarget = m_backBuffer;
    m_renderTarget->Bind();
    if (m_autoDepthStencil) {
        m_depthStencil = m_autoDepthStencil;
        m_depthStencil->Bind();
    }
    SetDefaultViewport();
    return D3D_OK;
}

void Device::ReleaseSwapSurfaces()
{
    // When slots share a surface it was bound once per slot, so unbinding per slot keeps the
    // counts balanced. Each slot ends null, which lets a later call run without freeing anything
    // twice.
    for (Surface** bound : {&m_renderTarget, &m_depthStencil, &m_backBuffer, &m_autoDepthStencil}) {
        if (Surface* surface = std::exchange(*bound, nullptr))
            surface->Unbind();
    }
}

// Requires a render target. A 640 by 480 target gives {0, 0, 640, 480, 0, 1}.
void Device::SetDefaultViewport()
{
    const SurfaceShape& target = m_renderTarget->Shape();
    m_viewport = D3DVIEWPORT8{0, 0, target.width, target.height, 0.f, 1.f};
}

HRESULT Device::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // Both identifiers yield the same pointer, because IDirect3DDevice8 derives from IUnknown
    // through a single path.
    if (riid == IID_IUnknown || riid == IID_IDirect3DDevice8) {
        AddRef();
        *object = static_cast<IDirect3DDevice8*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Device::AddRef() { return ++m_refs; }

ULONG Device::Release()
{
    // The count is copied to a local first, because after delete this no member can be read.
    const ULONG remaining = --m_refs;
    if (remaining == 0)
        delete this;
    return remaining;
}

// Losing activation loses only a full-screen device. Regaining activation does not clear m_lost;
// only a successful Reset does.
void Device::OnApplicationActivation(bool active)
{
    m_applicationActive = active;
    if (!active && IsFullScreen())
        m_lost = true;
}

HRESULT Device::TestCooperativeLevel()
{
    if (!m_lost)
        return D3D_OK;
    return m_applicationActive ? D3DERR_DEVICENOTRESET : D3DERR_DEVICELOST;
}

// Fixed at 268435456 bytes.
UINT Device::GetAvailableTextureMem() { return 256u << 20; }

HRESULT Device::ResourceManagerDiscardBytes(DWORD) { return D3D_OK; }

HRESULT Device::GetDirect3D(IDirect3D8** direct3d)
{
    if (!direct3d)
        return ReportFailure("IDirect3DDevice8::GetDirect3D", "null output", D3DERR_INVALIDCALL);
    m_direct3d->AddRef();
    *direct3d = m_direct3d;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps)
        return ReportFailure("IDirect3DDevice8::GetDeviceCaps", "null output", D3DERR_INVALIDCALL);
    *caps = m_caps;
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    if (!mode)
        return ReportFailure("IDirect3DDevice8::GetDisplayMode", "null output", D3DERR_INVALIDCALL);
    *mode = m_displayMode;
    return D3D_OK;
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters)
{
    if (!parameters)
        return ReportFailure("IDirect3DDevice8::GetCreationParameters", "null output", D3DERR_INVALIDCALL);
    *parameters = m_creation;
    return D3D_OK;
}

// The stand-in draws no hardware cursor; it checks the bitmap as the platform would and keeps the
// visibility flag.
HRESULT Device::SetCursorProperties(UINT, UINT, IDirect3DSurface8* bitmap)
{
    // Hot spot and position are not used; only the bitmap's format is checked.
    if (!bitmap || Surface::FromInterface(bitmap)->Shape().format != D3DFMT_A8R8G8B8)
        return ReportFailure("IDirect3DDevice8::SetCursorProperties", "the cursor must be an A8R8G8B8 surface",
                             D3DERR_INVALIDCALL);
    return D3D_OK;
}

void Device::SetCursorPosition(int, int, DWORD) { }

// Returns the flag it replaces, normalized so that any nonzero argument is stored as TRUE.
BOOL Device::ShowCursor(BOOL show) { return std::exchange(m_cursorShown, show ? TRUE : FALSE); }

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain8** swapChain)
{
    if (swapChain)
        *swapChain = nullptr;
    return ReportFailure("IDirect3DDevice8::CreateAdditionalSwapChain", "additional swap chains are not offered",
                         D3DERR_NOTAVAILABLE);
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    constexpr const char* call = "IDirect3DDevice8::Reset";
    if (!parameters)
        return ReportFailure(call, "null parameters", D3DERR_INVALIDCALL);
    // While the device is lost and the application inactive, Reset fails and m_lost keeps its
    // value.
    if (m_lost && !m_applicationActive)
        return ReportFailure(call, "the device is lost until the application is active again", D3DERR_DEVICELOST);
    // A positive count of caller-held default-pool resources blocks Reset before anything is torn
    // down.
    if (m_callerHeldDefaultResources > 0)
        return ReportFailure(call, "default-pool resources are still held", D3DERR_INVALIDCALL);
    D3DPRESENT_PARAMETERS chosen = *parameters;
    // A reset that fails leaves the device waiting for another one.
    m_lost = true;
    if (const HRESULT hr = ValidatePresentParameters(chosen); FAILED(hr))
        return hr;
    // The open scene is closed and the swap surfaces are released before the drawing state is
    // reset and the surfaces are rebuilt.
    m_inScene = false;
    ReleaseSwapSurfaces();
    ResetDrawingState(chosen);
    if (const HRESULT hr = CreateSwapSurfaces(chosen); FAILED(hr)) {
        // Releases whatever was created partway through, leaving no back buffer; GetBackBuffer
        // then reports that until a later Reset succeeds.
        ReleaseSwapSurfaces();
        return ReportFailure(call, "no memory for the back buffer", hr);
    }
    *parameters = chosen;
    // Cleared only on full success, so TestCooperativeLevel returns D3DERR_DEVICENOTRESET after
    // any failed Reset while the application is active.
    m_lost = false;
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** backBuffer)
{
    constexpr const char* call = "IDirect3DDevice8::GetBackBuffer";
    if (!backBuffer)
        return ReportFailure(call, "null output", D3DERR_INVALIDCALL);
    *backBuffer = nullptr;
    if (!m_backBuffer)
        return ReportFailure(call, "the device has no back buffer until it is reset", D3DERR_INVALIDCALL);
    if (index != 0)
        return ReportFailure(call, "the stand-in keeps one back buffer", D3DERR_INVALIDCALL);
    m_backBuffer->AddRef();
    *backBuffer = m_backBuffer;
    return D3D_OK;
}

HRESULT Device::GetRasterStatus(D3DRASTER_STATUS* status)
{
    // The output is zeroed even though the call always fails.
    if (status)
        *status = D3DRASTER_STATUS{};
    return ReportFailure("IDirect3DDevice8::GetRasterStatus", "the scan line cannot be read", D3DERR_INVALIDCALL);
}

void Device::SetGammaRamp(DWORD, const D3DGAMMARAMP* ramp)
{
    if (ramp)
        m_gammaRamp = *ramp;
}

void Device::GetGammaRamp(D3DGAMMARAMP* ramp)
{
    if (ramp)
        *ramp = m_gammaRamp;
}

HRESULT Device::GetFrontBuffer(IDirect3DSurface8*)
{
    return ReportFailure("IDirect3DDevice8::GetFrontBuffer", "reading the front buffer is not offered",
                         D3DERR_NOTAVAILABLE);
}

HRESULT Device::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil)
{
    constexpr const char* call = "IDirect3DDevice8::SetRenderTarget";
    // A null render target keeps the current one, while a null depth-stencil argument clears the
    // depth slot.
    Surface* target = renderTarget ? Surface::FromInterface(renderTarget) : m_renderTarget;
    Surface* depth = depthStencil ? Surface::FromInterface(depthStencil) : nullptr;
    if (!target)
        return ReportFailure(call, "the device has no render target", D3DERR_INVALIDCALL);
    if (&target->OwningDevice() != this || !(target->Shape().usage & D3DUSAGE_RENDERTARGET))
        return ReportFailure(call, "the surface is no render target of this device", D3DERR_INVALIDCALL);
    if (depth) {
        if (&depth->OwningDevice() != this || !(depth->Shape().usage & D3DUSAGE_DEPTHSTENCIL))
            return ReportFailure(call, "the surface is no depth-stencil surface of this device", D3DERR_INVALIDCALL);
        // Compared against the target being set, so an 800 by 600 target needs a depth surface of
        // at least 800 by 600.
        if (depth->Shape().width < target->Shape().width || depth->Shape().height < target->Shape().height)
            return ReportFailure(call, "the depth-stencil surface is smaller than the render target",
                                 D3DERR_INVALIDCALL);
    }
    // Bind the new ones before letting the old ones go: they may be the same surfaces.
    target->Bind();
    if (depth)
        depth->Bind();
    if (Surface* old = std::exchange(m_renderTarget, target))
        old->Unbind();
    if (Surface* old = std::exchange(m_depthStencil, depth))
        old->Unbind();
    // Each successful call resets the viewport to cover the whole new target.
    SetDefaultViewport();
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** renderTarget)
{
    if (!renderTarget)
        return ReportFailure("IDirect3DDevice8::GetRenderTarget", "null output", D3DERR_INVALIDCALL);
    *renderTarget = m_renderTarget;
    if (!m_renderTarget)
        return ReportFailure("IDirect3DDevice8::GetRenderTarget", "no render target", D3DERR_NOTFOUND);
    m_renderTarget->AddRef();
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** depthStencil)
{
    if (!depthStencil)
        return ReportFailure("IDirect3DDevice8::GetDepthStencilSurface", "null output", D3DERR_INVALIDCALL);
    *depthStencil = m_depthStencil;
    if (!m_depthStencil)
        return ReportFailure("IDirect3DDevice8::GetDepthStencilSurface", "no depth-stencil surface", D3DERR_NOTFOUND);
    m_depthStencil->AddRef();
    return D3D_OK;
}

HRESULT Device::BeginScene()
{
    // The lost check comes first, so a lost device reports D3DERR_DEVICELOST even while a scene is
    // open.
    if (m_lost)
        return ReportFailure("IDirect3DDevice8::BeginScene", "the device is lost", D3DERR_DEVICELOST);
    if (m_inScene)
        return ReportFailure("IDirect3DDevice8::BeginScene", "a scene is already under way", D3DERR_INVALIDCALL);
    m_inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene()
{
    if (!m_inScene)
        return ReportFailure("IDirect3DDevice8::EndScene", "no scene is under way", D3DERR_INVALIDCALL);
    m_inScene = false;
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport)
{
    constexpr const char* call = "IDirect3DDevice8::SetViewport";
    if (!viewport || !m_renderTarget)
        return ReportFailure(call, "null viewport or no render target", D3DERR_INVALIDCALL);
    const SurfaceShape& target = m_renderTarget->Shape();
    // Widened to 64 bits so the sum cannot wrap: X = 0xFFFFFFFF with Width = 2 would give 1 in 32
    // bits and slip past the check.
    if (std::uint64_t(viewport->X) + viewport->Width > target.width ||
        std::uint64_t(viewport->Y) + viewport->Height > target.height || viewport->Width == 0 || viewport->Height == 0)
        return ReportFailure(call, "the viewport leaves the render target", D3DERR_INVALIDCALL);
    // Written as a negated conjunction so that a NaN bound, which makes every comparison false, is
    // rejected.
    if (!(viewport->MinZ >= 0.f && viewport->MinZ <= viewport->MaxZ && viewport->MaxZ <= 1.f))
        return ReportFailure(call, "the depth range must lie within 0 to 1", D3DERR_INVALIDCALL);
    // When RecordViewport returns true, the current viewport is left as it is and the call still
    // succeeds.
    if (RecordViewport(*viewport))
        return D3D_OK;
    m_viewport = *viewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return ReportFailure("IDirect3DDevice8::GetViewport", "null output", D3DERR_INVALIDCALL);
    *viewport = m_viewport;
    return D3D_OK;
}

}  // namespace zolk::platform::d3d8
