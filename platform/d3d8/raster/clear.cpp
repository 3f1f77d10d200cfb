/*
 * Clears the colour target and the depth/stencil target to given values, limited to the viewport
 * and, when rectangles are passed, to each of them. Clear checks the flags, formats and z value,
 * turns the viewport into a pixel rectangle and hands it to ForEachRect. ForEachRect clips each
 * caller rectangle to it and calls FillPixels on the non-empty ones. Depth and stencil are written
 * in one pass with a mask of bits to keep, so clearing only one of them leaves the other's bits
 * unchanged.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/target_formats.h"

namespace zolk::platform::raster {
namespace {

// Half-open: right and bottom are one past the last pixel, so left >= right or top >= bottom means
// empty.
struct PixelRect {
    LONG left, top, right, bottom;
};

PixelRect Intersect(const PixelRect& a, const PixelRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

template <typename Fill>
void ForEachRect(const PixelRect& bounds, DWORD count, const D3DRECT* rects, Fill fill)
{
    // Without a rectangle list the whole bounds are cleared.
    if (count == 0 || !rects) {
        if (bounds.left < bounds.right && bounds.top < bounds.bottom)
            fill(bounds);
        return;
    }
    for (DWORD i = 0; i < count; ++i) {
        const PixelRect r = Intersect(bounds, PixelRect{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
        if (r.left < r.right && r.top < r.bottom)
            fill(r);
    }
}

void FillPixels(const SurfaceView& view, const PixelRect& r, UINT bytesPerPixel, DWORD value, DWORD keepMask)
{
    for (LONG y = r.top; y < r.bottom; ++y) {
        BYTE* row = view.bits + std::ptrdiff_t(y) * view.pitch + size_t(r.left) * bytesPerPixel;
        // Whole 32- or 16-bit pixels with nothing to keep and an aligned row are filled directly;
        // every other case reads, merges and writes back each pixel.
        if (bytesPerPixel == 4 && keepMask == 0 && reinterpret_cast<UINT_PTR>(row) % alignof(DWORD) == 0) {
            std::fill_n(reinterpret_cast<DWORD*>(row), r.right - r.left, value);
            continue;
        }
        if (bytesPerPixel == 2 && keepMask == 0 && reinterpret_cast<UINT_PTR>(row) % alignof(WORD) == 0) {
            std::fill_n(reinterpret_cast<WORD*>(row), r.right - r.left, WORD(value));
            continue;
        }
        for (LONG x = r.left; x < r.right; ++x, row += bytesPerPixel) {
            DWORD p = 0;
            std::memcpy(&p, row, bytesPerPixel);
            // Bits set in keepMask come from the old pixel and the rest from value; a keepMask of
            // 0 writes value whole.
            p = (p & keepMask) | (value & ~keepMask);
            std::memcpy(row, &p, bytesPerPixel);
        }
    }
}

}  // namespace

HRESULT Clear(const RenderTargets& targets, const D3DVIEWPORT8& viewport, DWORD rectCount, const D3DRECT* rects,
              DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if (rectCount && !rects)
        return D3DERR_INVALIDCALL;
    const bool wantsDepth = flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    if (wantsDepth && !targets.depth.bits)
        return D3DERR_INVALIDCALL;
    const ColorTargetFormat* colorFormat = FindColorTargetFormat(targets.color.format);
    const DepthFormat* depthFormat = wantsDepth ? FindDepthFormat(targets.depth.format) : nullptr;
    if (((flags & D3DCLEAR_TARGET) && (!colorFormat || !targets.color.bits)) || (wantsDepth && !depthFormat))
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && depthFormat->stencilMask == 0)
        return D3DERR_INVALIDCALL;
    // Written as a negated range test so that a NaN z fails it too.
    if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.0f && z <= 1.0f))
        return D3DERR_INVALIDCALL;

    // The colour target sizes the clear when it has memory; otherwise the depth surface does.
    const SurfaceView& sizeSource = targets.color.bits ? targets.color : targets.depth;
    PixelRect bounds{0, 0, LONG(sizeSource.width), LONG(sizeSource.height)};
    if (viewport.Width && viewport.Height) {
        // Viewport edges are clamped to 0x7FFFFFFF so they fit a LONG, with X + Width summed in 64
        // bits so it cannot wrap.
        const PixelRect vp{LONG(std::min<DWORD>(viewport.X, 0x7FFFFFFF)), LONG(std::min<DWORD>(viewport.Y, 0x7FFFFFFF)),
                           LONG(std::min<ULONGLONG>(ULONGLONG(viewport.X) + viewport.Width, 0x7FFFFFFF)),
                           LONG(std::min<ULONGLONG>(ULONGLONG(viewport.Y) + viewport.Height, 0x7FFFFFFF))};
        bounds = Intersect(bounds, vp);
    }
    if (flags & D3DCLEAR_TARGET) {
        const DWORD value = colorFormat->encode(color);
        ForEachRect(bounds, rectCount, rects,
                    [&](const PixelRect& r) { FillPixels(targets.color, r, colorFormat->bytesPerPixel, value, 0); });
    }
    if (wantsDepth) {
        // The depth surface's own size also limits the depth clear, as it may differ from the
        // colour target's.
        const PixelRect depthBounds =
            Intersect(bounds, PixelRect{0, 0, LONG(targets.depth.width), LONG(targets.depth.height)});
        const DWORD depthBits = depthFormat->depthMax << depthFormat->depthShift;
        DWORD value = 0, written = 0;
        if (flags & D3DCLEAR_ZBUFFER) {
            value |= QuantizeDepth(*depthFormat, z) << depthFormat->depthShift;
            written |= depthBits;
        }
        if (flags & D3DCLEAR_STENCIL) {
            value |= stencil & depthFormat->stencilMask;
            written |= depthFormat->stencilMask;
        }
        // Every bit not written is kept, cut to the pixel size: with only D3DCLEAR_STENCIL set,
        // written is the stencil mask, so the depth bits survive the clear.
        const DWORD keep = ~written & (depthFormat->bytesPerPixel == 2 ? 0xFFFFu : 0xFFFFFFFFu);
        ForEachRect(depthBounds, rectCount, rects,
                    [&](const PixelRect& r) { FillPixels(targets.depth, r, depthFormat->bytesPerPixel, value, keep); });
    }
    return D3D_OK;
}

}  // namespace zolk::platform::raster
