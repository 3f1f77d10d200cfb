// Present: hands the back buffer to the window system, which shows it and keeps the last frame.
#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/surface.h"
#include "platform/window/presenter.h"

namespace zolk::platform::d3d8 {

// Picks the window that receives the frame: a non-null override wins, then hDeviceWindow from the
// present parameters, and the creation-time focus window only when that is null.
HWND Device::PresentationWindow(HWND override) const
{
    if (override)
        return override;
    return m_presentParameters.hDeviceWindow ? m_presentParameters.hDeviceWindow : m_creation.hFocusWindow;
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride, const RGNDATA*)
{
    constexpr const char* call = "IDirect3DDevice8::Present";
    if (m_lost)
        return ReportFailure(call, "the device is lost", D3DERR_DEVICELOST);
    if (m_inScene)
        return ReportFailure(call, "a scene is still under way", D3DERR_INVALIDCALL);
    if (!m_backBuffer)
        return ReportFailure(call, "the device has no back buffer until it is reset", D3DERR_INVALIDCALL);
    // Copying covers D3DSWAPEFFECT_COPY and any value above it, such as COPY_VSYNC; with DISCARD
    // or FLIP any rectangle is refused.
    const bool copying = m_presentParameters.SwapEffect >= D3DSWAPEFFECT_COPY;
    if ((sourceRect || destRect) && !copying)
        return ReportFailure(call, "rectangles need a copying swap effect", D3DERR_INVALIDCALL);
    const SurfaceShape& shape = m_backBuffer->Shape();
    RECT area{0, 0, LONG(shape.width), LONG(shape.height)};
    // The source rectangle must be non-empty and lie wholly inside the back buffer; without one
    // the whole buffer is shown.
    if (sourceRect) {
        if (sourceRect->left < 0 || sourceRect->top < 0 || sourceRect->left >= sourceRect->right ||
            sourceRect->top >= sourceRect->bottom || sourceRect->right > area.right || sourceRect->bottom > area.bottom)
            return ReportFailure(call, "the source rectangle leaves the back buffer", D3DERR_INVALIDCALL);
        area = *sourceRect;
    }
    const TexelMemory& memory = m_backBuffer->Memory();
    // Points at the rectangle's first texel. Example: top 10, left 20, row pitch 2560 and 4 bytes
    // per block give 10*2560 + 20*4 = 25680 bytes in. The full buffer's row pitch is still passed
    // so each row is found.
    const BYTE* origin =
        memory.Bits() + size_t(area.top) * memory.RowPitch() + size_t(area.left) * m_backBuffer->Layout().blockBytes;
    const HRESULT hr = PresentFrame(PresentationWindow(destWindowOverride), origin, UINT(area.right - area.left),
                                    UINT(area.bottom - area.top), INT(memory.RowPitch()), shape.format);
    if (FAILED(hr))
        return ReportFailure(call, "the window system refused the frame", hr);
    return D3D_OK;
}

}  // namespace zolk::platform::d3d8
