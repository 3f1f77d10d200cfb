/*
 * Implements the IDirect3D8 object for a single default adapter. It answers adapter, mode, format
 * and caps queries from fixed tables and the current device profile, and builds devices through
 * Device::Create. Direct3DCreate8 is the exported entry point: it checks the SDK version, marks
 * the runtime modules as loaded and returns a new object that holds one reference. The Check
 * methods, GetDeviceCaps and CreateDevice reject any adapter other than D3DADAPTER_DEFAULT and any
 * device type other than HAL or REF. Failures go through ReportFailure, with D3DERR_INVALIDCALL
 * for bad arguments and D3DERR_NOTAVAILABLE for requests that are valid but not supported.
 */
#include "platform/d3d8/direct3d8.h"

#include <cstdio>
#include <new>

#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/device_profile.h"
#include "platform/d3d8/texel_layout.h"
#include "platform/win32/modules.h"

namespace zolk::platform::d3d8 {

namespace {

// Display formats in enumeration order. Each one is paired with every display size, so all
// X8R8G8B8 modes come before any R5G6B5 mode.
constexpr D3DFORMAT kModeFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
constexpr UINT kModeFormatCount = sizeof kModeFormats / sizeof kModeFormats[0];

// Only HAL and REF are accepted. Every other device type is treated as an invalid call by the
// callers.
bool KnownDeviceType(D3DDEVTYPE type) { return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF; }

}  // namespace

// Returns null when allocation fails. A new object starts with the one reference that the caller
// owns.
Direct3D8* Direct3D8::Create() { return new (std::nothrow) Direct3D8(); }

// A fixed 1024 by 768 X8R8G8B8 mode at kRefreshRate. It is reported no matter which modes are
// enumerated.
D3DDISPLAYMODE Direct3D8::DesktopMode() { return D3DDISPLAYMODE{1024, 768, kRefreshRate, D3DFMT_X8R8G8B8}; }

HRESULT Direct3D8::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // The same pointer is returned for both IDs, with a reference added that the caller must
    // release. For any other ID the output is set to null.
    if (riid == IID_IUnknown || riid == IID_IDirect3D8) {
        AddRef();
        *object = static_cast<IDirect3D8*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Direct3D8::AddRef() { return ++m_refs; }

ULONG Direct3D8::Release()
{
    // The count is read into a local before delete, because the member no longer exists
    // afterwards. The last Release destroys the object.
    const ULONG remaining = --m_refs;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT Direct3D8::RegisterSoftwareDevice(void*)
{
    return ReportFailure("IDirect3D8::RegisterSoftwareDevice", "pluggable software devices are not offered",
                         D3DERR_NOTAVAILABLE);
}

UINT Direct3D8::GetAdapterCount() { return 1; }

HRESULT Direct3D8::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* identifier)
{
    if (adapter != D3DADAPTER_DEFAULT || !identifier)
        return ReportFailure("IDirect3D8::GetAdapterIdentifier", "bad adapter or null output", D3DERR_INVALIDCALL);
    *identifier = D3DADAPTER_IDENTIFIER8{};
    // snprintf truncates to the fixed-size arrays and always null-terminates them. The flags
    // argument is ignored.
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "zolk_d3d8");
    std::snprintf(identifier->Description, sizeof identifier->Description, "Zolk software Direct3D 8 device");
    // Puts 8 in the top 16 bits and 1 in the next 16 bits, leaving the low 32 bits zero.
    identifier->DriverVersion = (LONGLONG(8) << 48) | (LONGLONG(1) << 32);
    return D3D_OK;
}

UINT Direct3D8::GetAdapterModeCount(UINT adapter)
{
    // The count is the number of sizes times the number of formats. A non-default adapter gets 0,
    // so EnumAdapterModes rejects every mode index for it.
    return adapter == D3DADAPTER_DEFAULT ? DisplayModeSizeCount() * kModeFormatCount : 0;
}

HRESULT Direct3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode)
{
    if (adapter != D3DADAPTER_DEFAULT || !displayMode || mode >= GetAdapterModeCount(adapter))
        return ReportFailure("IDirect3D8::EnumAdapterModes", "bad adapter, mode or output", D3DERR_INVALIDCALL);
    // The mode index is split into a size (mode % count) and a format (mode / count). For example,
    // with 4 sizes, mode 6 gives size 2 in kModeFormats[1], which is R5G6B5.
    const DisplayModeSize size = DisplayModeSizeAt(mode % DisplayModeSizeCount());
    *displayMode = D3DDISPLAYMODE{size.width, size.height, kRefreshRate, kModeFormats[mode / DisplayModeSizeCount()]};
    return D3D_OK;
}

HRESULT Direct3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter != D3DADAPTER_DEFAULT || !mode)
        return ReportFailure("IDirect3D8::GetAdapterDisplayMode", "bad adapter or null output", D3DERR_INVALIDCALL);
    *mode = DesktopMode();
    return D3D_OK;
}

HRESULT Direct3D8::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                                   BOOL windowed)
{
    constexpr const char* call = "IDirect3D8::CheckDeviceType";
    if (adapter != D3DADAPTER_DEFAULT || !KnownDeviceType(type))
        return ReportFailure(call, "bad adapter or device type", D3DERR_INVALIDCALL);
    // A windowed device must use the desktop format. A full-screen device may use any display
    // format.
    if (!IsDisplayFormat(displayFormat) || (windowed && displayFormat != DesktopMode().Format))
        return ReportFailure(call, "display format not offered", D3DERR_NOTAVAILABLE);
    // The back buffer must match the display format exactly. For example, an X8R8G8B8 display with
    // an R5G6B5 back buffer is refused.
    if (backBufferFormat != displayFormat)
        return ReportFailure(call, "back-buffer format must match the display", D3DERR_NOTAVAILABLE);
    return D3D_OK;
}

HRESULT Direct3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                     D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    constexpr const char* call = "IDirect3D8::CheckDeviceFormat";
    if (adapter != D3DADAPTER_DEFAULT || !KnownDeviceType(type))
        return ReportFailure(call, "bad adapter or device type", D3DERR_INVALIDCALL);
    if (!IsDisplayFormat(adapterFormat))
        return ReportFailure(call, "adapter format is no display format", D3DERR_INVALIDCALL);
    // Support depends on usage and resource type together, as recorded in the current profile.
    if (!ProfileSupportsFormat(CurrentDeviceProfile(), usage, resourceType, checkFormat))
        return ReportFailure(call, "format not supported for this usage and resource type", D3DERR_NOTAVAILABLE);
    return D3D_OK;
}

HRESULT Direct3D8::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL,
                                              D3DMULTISAMPLE_TYPE multiSample)
{
    constexpr const char* call = "IDirect3D8::CheckDeviceMultiSampleType";
    // The format only needs a known texel layout, and the windowed flag is ignored. Only
    // D3DMULTISAMPLE_NONE then succeeds.
    if (adapter != D3DADAPTER_DEFAULT || !KnownDeviceType(type) || !FindTexelLayout(surfaceFormat))
        return ReportFailure(call, "bad adapter, device type or format", D3DERR_INVALIDCALL);
    if (multiSample != D3DMULTISAMPLE_NONE)
        return ReportFailure(call, "multisampling is not offered", D3DERR_NOTAVAILABLE);
    return D3D_OK;
}

HRESULT Direct3D8::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                          D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    constexpr const char* call = "IDirect3D8::CheckDepthStencilMatch";
    if (adapter != D3DADAPTER_DEFAULT || !KnownDeviceType(type) || !IsDisplayFormat(adapterFormat))
        return ReportFailure(call, "bad adapter, device type or adapter format", D3DERR_INVALIDCALL);
    const DeviceProfile profile = CurrentDeviceProfile();
    // Each format is checked on its own against the profile. The pairing of the two formats is
    // never checked.
    if (!ProfileSupportsFormat(profile, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, renderTargetFormat) ||
        !ProfileSupportsFormat(profile, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depthStencilFormat))
        return ReportFailure(call, "formats cannot be used together", D3DERR_NOTAVAILABLE);
    return D3D_OK;
}

HRESULT Direct3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    if (adapter != D3DADAPTER_DEFAULT || !KnownDeviceType(type) || !caps)
        return ReportFailure("IDirect3D8::GetDeviceCaps", "bad adapter, device type or output", D3DERR_INVALIDCALL);
    *caps = ProfileCaps(CurrentDeviceProfile(), type);
    return D3D_OK;
}

// Reports no monitor, for any adapter.
HMONITOR Direct3D8::GetAdapterMonitor(UINT) { return nullptr; }

HRESULT Direct3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    constexpr const char* call = "IDirect3D8::CreateDevice";
    if (!device)
        return ReportFailure(call, "null output", D3DERR_INVALIDCALL);
    *device = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || !KnownDeviceType(type) || !parameters)
        return ReportFailure(call, "bad adapter, device type or null parameters", D3DERR_INVALIDCALL);
    constexpr DWORD vertexProcessing =
        D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
    const DWORD chosen = behaviorFlags & vertexProcessing;
    // Exactly one of the three bits must be set. SOFTWARE|HARDWARE matches none of the single
    // values, and neither does 0. Other behavior flags pass through to Device::Create unchanged.
    if (chosen != D3DCREATE_SOFTWARE_VERTEXPROCESSING && chosen != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        chosen != D3DCREATE_MIXED_VERTEXPROCESSING)
        return ReportFailure(call, "exactly one kind of vertex processing must be chosen", D3DERR_INVALIDCALL);
    // The profile is read once, so the caps and the device are built from the same profile.
    const DeviceProfile profile = CurrentDeviceProfile();
    return Device::Create(*this, profile, ProfileCaps(profile, type), focusWindow, behaviorFlags, parameters, device);
}

}  // namespace zolk::platform::d3d8

extern "C" __attribute__((visibility("default"))) IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion)
{
    // Needs an exact match. Any other version returns null before any module is marked.
    if (SDKVersion != D3D_SDK_VERSION)
        return nullptr;
    // A program that uses the runtime has it loaded, as its import would.
    ZolkPlatformMarkModuleLoaded("d3d8.dll");
    // The release runtime hands over to the debug runtime when the registry asks for it.
    if (zolk::platform::DebugRuntimeRequested())
        ZolkPlatformMarkModuleLoaded("d3d8d.dll");
    // Returns null if allocation fails. The modules have already been marked by then.
    return zolk::platform::d3d8::Direct3D8::Create();
}
