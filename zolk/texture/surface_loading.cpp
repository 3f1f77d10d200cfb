/*
 * Loads a rectangle of a surface from raw memory or from another surface.
 * ZolkLoadSurfaceFromSurface first asks the device for a plain CopyRects when no filter, colour
 * key or palette change could make the result differ from a copy. Otherwise it locks the source
 * read-only and passes the locked pixels to ZolkLoadSurfaceFromMemory. That function locks the
 * destination and runs the Blitter with the filter, with ZOLK_DEFAULT replaced. The source lock
 * stays held until the memory load returns, because the blit reads from it.
 */
#include "zolk/texture/surface_loading.h"

#include <cstring>

#include "zolk/blit/blitter.h"
#include "zolk/blit/filter.h"
#include "zolk/core/com_ptr.h"
#include "zolk/core/debug_mute.h"
#include "zolk/core/result.h"
#include "zolk/texture/loading_defaults.h"
#include "zolk/texture/surface_lock.h"

using namespace zolk;

namespace {

RECT WholeRect(IDirect3DSurface8* surface)
{
    D3DSURFACE_DESC desc{};
    // The result of GetDesc is not checked; the zero-filled description gives an empty rectangle
    // if it fails.
    surface->GetDesc(&desc);
    return RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
}

bool SamePalettes(const PALETTEENTRY* a, const PALETTEENTRY* b)
{
    // The same pointer, including two nulls, counts as equal. One null palette and one non-null
    // palette never match; two non-null palettes match only if all 256 entries are equal.
    return a == b || (a && b && std::memcmp(a, b, 256 * sizeof(PALETTEENTRY)) == 0);
}

// The platform copies without touching texels when nothing could make a blit differ from a copy.
// Any refusal (other formats, another size, a surface it will not copy) leaves the blit to do it.
bool TryDirectCopy(IDirect3DSurface8* destination, const PALETTEENTRY* destinationPalette, const RECT* destinationRect,
                   IDirect3DSurface8* source, const PALETTEENTRY* sourcePalette, const RECT* sourceRect, DWORD filter,
                   D3DCOLOR colorKey)
{
    // A box filter, a non-zero colour key or differing palettes send the work to the blit.
    if (FilterCode(filter) == ZOLK_FILTER_BOX || colorKey != 0 || !SamePalettes(destinationPalette, sourcePalette))
        return false;
    const RECT d = destinationRect ? *destinationRect : WholeRect(destination);
    const RECT s = sourceRect ? *sourceRect : WholeRect(source);
    // CopyRects cannot scale, so only rectangles of equal size are tried.
    if (d.right - d.left != s.right - s.left || d.bottom - d.top != s.bottom - s.top)
        return false;
    ComPtr<IDirect3DDevice8> device;
    if (FAILED(source->GetDevice(device.ReleaseAndGetAddressOf())))
        return false;
    ScopedDebugMute mute;
    const POINT at{d.left, d.top};
    // The source rectangle is placed with its top-left corner at the destination rectangle's
    // corner.
    return SUCCEEDED(device->CopyRects(source, &s, 1, destination, &at));
}

}  // namespace

ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromMemory(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                  const RECT* pDestRect, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                                  UINT SrcPitch, const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect,
                                                  DWORD Filter, D3DCOLOR ColorKey)
{
    // The source rectangle is required because the memory has no size of its own.
    if (!pDestSurface || !pSrcMemory || !pSrcRect)
        return D3DERR_INVALIDCALL;
    // The extent of the source memory is the caller's word, but a rectangle that starts before
    // texel (0, 0) or is inverted cannot describe any memory.
    const RECT& s = *pSrcRect;
    if (s.left < 0 || s.top < 0 || s.left > s.right || s.top > s.bottom)
        return D3DERR_INVALIDCALL;
    const DWORD filter = LoadingFilter(Filter);

    SurfaceLock lock;
    BlitEndpoint destination;
    // The destination is locked with no flags: written in place, with no discard and no scratch
    // copy.
    ZOLK_TRY(lock.Lock(destination, pDestSurface, pDestPalette, pDestRect, 0, 0));

    BlitEndpoint source;
    source.pixels = const_cast<void*>(pSrcMemory);
    source.format = SrcFormat;
    source.rowPitch = INT(SrcPitch);
    source.slicePitch = 0;
    // The region covers the whole rectangle, in a single slice from depth 0 to 1.
    source.extent = TexelBox{UINT(s.left), UINT(s.top), UINT(s.right), UINT(s.bottom), 0, 1};
    source.region = source.extent;
    source.colorKey = ColorKey;
    source.palette = pSrcPalette;
    Blitter blitter;
    return blitter.Blit(destination, source, filter);
}

ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromSurface(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                   const RECT* pDestRect, IDirect3DSurface8* pSrcSurface,
                                                   const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect, DWORD Filter,
                                                   D3DCOLOR ColorKey)
{
    if (!pDestSurface || !pSrcSurface)
        return D3DERR_INVALIDCALL;
    // A load of a surface into itself never tries CopyRects.
    if (pDestSurface != pSrcSurface &&
        TryDirectCopy(pDestSurface, pDestPalette, pDestRect, pSrcSurface, pSrcPalette, pSrcRect, Filter, ColorKey))
        return S_OK;

    SurfaceLock lock;
    BlitEndpoint source;
    // For a surface loaded from itself, the scratch copy makes the blit read the old contents
    // while the same surface is locked for writing.
    const DWORD flags = pSrcSurface == pDestSurface ? LOCK_READ_ONLY | LOCK_USE_SCRATCH : LOCK_READ_ONLY;
    ZOLK_TRY(lock.Lock(source, pSrcSurface, pSrcPalette, pSrcRect, 0, flags));
    // The lock's region, as the lock reports it, becomes the source rectangle of the memory load,
    // so the conversion follows a single path.
    const RECT region{LONG(source.region.left), LONG(source.region.top), LONG(source.region.right),
                      LONG(source.region.bottom)};
    return ZolkLoadSurfaceFromMemory(pDestSurface, pDestPalette, pDestRect, source.pixels, source.format,
                                     UINT(source.rowPitch), pSrcPalette, &region, Filter, ColorKey);
}
