// Clear: checks the call and reports what is wrong with it; the rasteriser fills the rectangles
// of the viewport in the render target, the depth buffer and the stencil buffer.
#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/target_formats.h"
#include "platform/d3d8/raster_view.h"

namespace zolk::platform::d3d8 {

namespace {

constexpr const char* kClear = "IDirect3DDevice8::Clear";

}  // namespace

// The checks run in order, and the first one that fails is reported and returned. Nothing is
// written until every check has passed.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if (count != 0 && !rects)
        return ReportFailure(kClear, "rectangles counted but not given", D3DERR_INVALIDCALL);
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return ReportFailure(kClear, "nothing or something unknown to clear", D3DERR_INVALIDCALL);
    if (!m_renderTarget)
        return ReportFailure(kClear, "no render target", D3DERR_INVALIDCALL);
    const bool clearsDepth = flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    const raster::DepthFormat* depth =
        m_depthStencil ? raster::FindDepthFormat(m_depthStencil->Shape().format) : nullptr;
    if (clearsDepth && !depth)
        return ReportFailure(kClear, "no depth-stencil surface to clear", D3DERR_INVALIDCALL);
    // depth is non-null here: the stencil flag makes clearsDepth true, and the check above has
    // already returned when depth was null.
    if ((flags & D3DCLEAR_STENCIL) && depth->stencilMask == 0)
        return ReportFailure(kClear, "the depth-stencil surface has no stencil", D3DERR_INVALIDCALL);
    // The range test is written negated so that a NaN z fails it as well.
    if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.f && z <= 1.f))
        return ReportFailure(kClear, "depth outside 0 to 1", D3DERR_INVALIDCALL);
    if ((flags & D3DCLEAR_TARGET) && !raster::FindColorTargetFormat(m_renderTarget->Shape().format))
        return ReportFailure(kClear, "render-target format cannot be cleared", D3DERR_INVALIDCALL);

    raster::RenderTargets targets;
    targets.color = RasterViewOf(*m_renderTarget);
    // The depth view is attached only for depth or stencil clears, so a target-only clear works
    // with no depth surface bound.
    if (clearsDepth)
        targets.depth = RasterViewOf(*m_depthStencil);
    // A rasteriser failure is reported under the same call name, and the rasteriser's own code is
    // passed back to the caller.
    const HRESULT hr = raster::Clear(targets, m_viewport, count, rects, flags, color, z, stencil);
    if (FAILED(hr))
        return ReportFailure(kClear, "the rasteriser refused the clear", hr);
    return D3D_OK;
}

}  // namespace zolk::platform::d3d8
