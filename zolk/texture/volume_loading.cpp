/*
 * Loads pixels into a volume. ZolkLoadVolumeFromMemory locks the destination box for writing,
 * describes the caller's memory as a BlitEndpoint, and lets Blitter convert and filter between the
 * two. ZolkLoadVolumeFromVolume locks a source volume read-only and feeds the locked memory back
 * into ZolkLoadVolumeFromMemory.
 */
#include "zolk/blit/blitter.h"
#include "zolk/core/result.h"
#include "zolk/texture/loading_defaults.h"
#include "zolk/texture/surface_loading.h"
#include "zolk/texture/volume_lock.h"

using namespace zolk;

ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromMemory(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                 const D3DBOX* pDestBox, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                                 UINT SrcRowPitch, UINT SrcSlicePitch, const PALETTEENTRY* pSrcPalette,
                                                 const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey)
{
    // The source box is required because raw memory carries no size of its own; a null destination
    // box is passed on to the lock.
    if (!pDestVolume || !pSrcMemory || !pSrcBox)
        return D3DERR_INVALIDCALL;
    const D3DBOX& s = *pSrcBox;
    // Equal bounds, which give an empty box, are accepted; only inverted bounds are rejected.
    if (s.Left > s.Right || s.Top > s.Bottom || s.Front > s.Back)
        return D3DERR_INVALIDCALL;
    const DWORD filter = LoadingFilter(Filter);

    VolumeLock lock;
    BlitEndpoint destination;
    // Locks with colour key 0 and flags 0, which means a write lock; the source key is set on the
    // source endpoint below.
    ZOLK_TRY(lock.Lock(destination, pDestVolume, pDestPalette, pDestBox, 0, 0));

    BlitEndpoint source;
    source.pixels = const_cast<void*>(pSrcMemory);
    source.format = SrcFormat;
    source.rowPitch = INT(SrcRowPitch);
    source.slicePitch = INT(SrcSlicePitch);
    // Extent and region are the same box, so the memory is taken to cover exactly the source box.
    source.extent = TexelBox{s.Left, s.Top, s.Right, s.Bottom, s.Front, s.Back};
    source.region = source.extent;
    source.colorKey = ColorKey;
    source.palette = pSrcPalette;
    Blitter blitter;
    return blitter.Blit(destination, source, filter);
}

ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromVolume(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                 const D3DBOX* pDestBox, IDirect3DVolume8* pSrcVolume,
                                                 const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox, DWORD Filter,
                                                 D3DCOLOR ColorKey)
{
    if (!pDestVolume || !pSrcVolume)
        return D3DERR_INVALIDCALL;
    VolumeLock lock;
    BlitEndpoint source;
    // A volume loaded from itself reads a snapshot, so the write lock can follow.
    const DWORD flags = pSrcVolume == pDestVolume ? LOCK_READ_ONLY | LOCK_USE_SCRATCH : LOCK_READ_ONLY;
    ZOLK_TRY(lock.Lock(source, pSrcVolume, pSrcPalette, pSrcBox, 0, flags));
    // The region is relative to the locked memory, which may start at a widened origin, so it is
    // what the memory load needs as its source box.
    const TexelBox& r = source.region;
    const D3DBOX region{r.left, r.top, r.right, r.bottom, r.front, r.back};
    return ZolkLoadVolumeFromMemory(pDestVolume, pDestPalette, pDestBox, source.pixels, source.format,
                                    UINT(source.rowPitch), UINT(source.slicePitch), pSrcPalette, &region, Filter,
                                    ColorKey);
}
