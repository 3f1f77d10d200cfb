// Loading surfaces and volumes from image files: decoded once, then loaded from the head buffer
// (level 0 of the first face) as from memory.
#include "zolk/core/result.h"
#include "zolk/image/image_buffer.h"
#include "zolk/image/mapped_input.h"
#include "zolk/texture/surface_loading.h"

using namespace zolk;

namespace {

// The rectangle must lie within the image with left ≤ right and top ≤ bottom; an empty rectangle
// passes.
HRESULT CheckSourceRect(const RECT& r, const ImageBuffer& image)
{
    if (r.left < 0 || r.right > LONG(image.width) || r.left > r.right || r.top < 0 || r.bottom > LONG(image.height) ||
        r.top > r.bottom)
        return D3DERR_INVALIDCALL;
    return S_OK;
}

// The box fields are unsigned, so only the upper bounds and ordering need checking.
HRESULT CheckSourceBox(const D3DBOX& b, const ImageBuffer& image)
{
    if (b.Right > image.width || b.Left > b.Right || b.Bottom > image.height || b.Top > b.Bottom ||
        b.Back > image.depth || b.Front > b.Back)
        return D3DERR_INVALIDCALL;
    return S_OK;
}

}  // namespace

ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromFileInMemory(IDirect3DSurface8* pDestSurface,
                                                        const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                                        LPCVOID pSrcData, UINT SrcDataSize, const RECT* pSrcRect,
                                                        DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo)
{
    // Null data or a zero size is rejected before any decoding.
    if (!pDestSurface || !pSrcData || SrcDataSize == 0)
        return D3DERR_INVALIDCALL;
    ImageBuffer image;
    // A decode failure ends the call through ZOLK_TRY.
    ZOLK_TRY(image.Decode(pSrcData, SrcDataSize, pSrcInfo, true));
    // By default the whole decoded image box is the source, converted to a RECT.
    RECT source{LONG(image.box.Left), LONG(image.box.Top), LONG(image.box.Right), LONG(image.box.Bottom)};
    if (pSrcRect) {
        // A caller's rectangle is checked against the decoded size and then replaces the default.
        ZOLK_TRY(CheckSourceRect(*pSrcRect, image));
        source = *pSrcRect;
    }
    // The decoded pixels, format, pitch and palette go to the memory loader. `image` lives until
    // that call returns, so its pixels stay valid throughout.
    return ZolkLoadSurfaceFromMemory(pDestSurface, pDestPalette, pDestRect, image.pixels, image.format, image.rowPitch,
                                     image.palette, &source, Filter, ColorKey);
}

ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromFileInMemory(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                       const D3DBOX* pDestBox, LPCVOID pSrcData, UINT SrcDataSize,
                                                       const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                                       ZolkImageInfo* pSrcInfo)
{
    if (!pDestVolume || !pSrcData || SrcDataSize == 0)
        return D3DERR_INVALIDCALL;
    ImageBuffer image;
    ZOLK_TRY(image.Decode(pSrcData, SrcDataSize, pSrcInfo, true));
    // By default the whole decoded box is the source.
    D3DBOX source = image.box;
    if (pSrcBox) {
        ZOLK_TRY(CheckSourceBox(*pSrcBox, image));
        source = *pSrcBox;
    }
    // Volumes also pass the slice pitch between depth slices.
    return ZolkLoadVolumeFromMemory(pDestVolume, pDestPalette, pDestBox, image.pixels, image.format, image.rowPitch,
                                    image.slicePitch, image.palette, &source, Filter, ColorKey);
}

// Calls Mapper with the given arguments followed by a lambda that receives the mapped bytes and
// loads them as a file in memory. The lambda captures by reference the enclosing function's
// parameters, so the macro works only inside functions whose parameter names match these. Mapper's
// result is returned.
#define ZOLK_SURFACE_FROM(Mapper, ...)                                                                                 \
    Mapper(__VA_ARGS__, [&](const BYTE* data, UINT size) {                                                             \
        return ZolkLoadSurfaceFromFileInMemory(pDestSurface, pDestPalette, pDestRect, data, size, pSrcRect, Filter,    \
                                               ColorKey, pSrcInfo);                                                    \
    })
// The volume form of the same pattern; it needs `pDestVolume`, `pDestBox` and `pSrcBox` in the
// enclosing function.
#define ZOLK_VOLUME_FROM(Mapper, ...)                                                                                  \
    Mapper(__VA_ARGS__, [&](const BYTE* data, UINT size) {                                                             \
        return ZolkLoadVolumeFromFileInMemory(pDestVolume, pDestPalette, pDestBox, data, size, pSrcBox, Filter,        \
                                              ColorKey, pSrcInfo);                                                     \
    })

ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromFileA(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                 const RECT* pDestRect, LPCSTR pSrcFile, const RECT* pSrcRect,
                                                 DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo)
{
    // The same macro serves narrow and wide paths, so WithMappedFile accepts either string type.
    return ZOLK_SURFACE_FROM(WithMappedFile, pSrcFile);
}

ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromFileW(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                 const RECT* pDestRect, LPCWSTR pSrcFile, const RECT* pSrcRect,
                                                 DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo)
{
    return ZOLK_SURFACE_FROM(WithMappedFile, pSrcFile);
}

ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromResourceA(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                     const RECT* pDestRect, HMODULE hSrcModule, LPCSTR pSrcResource,
                                                     const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo)
{
    // The resource is mapped from `hSrcModule` and its bytes are decoded as an image file.
    return ZOLK_SURFACE_FROM(WithMappedResource, hSrcModule, pSrcResource);
}

ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromResourceW(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                     const RECT* pDestRect, HMODULE hSrcModule, LPCWSTR pSrcResource,
                                                     const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo)
{
    return ZOLK_SURFACE_FROM(WithMappedResource, hSrcModule, pSrcResource);
}

ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromFileA(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                const D3DBOX* pDestBox, LPCSTR pSrcFile, const D3DBOX* pSrcBox,
                                                DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo)
{
    // Volumes follow the surface path, with boxes in place of rectangles.
    return ZOLK_VOLUME_FROM(WithMappedFile, pSrcFile);
}

ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromFileW(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                const D3DBOX* pDestBox, LPCWSTR pSrcFile, const D3DBOX* pSrcBox,
                                                DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo)
{
    return ZOLK_VOLUME_FROM(WithMappedFile, pSrcFile);
}

ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromResourceA(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                    const D3DBOX* pDestBox, HMODULE hSrcModule, LPCSTR pSrcResource,
                                                    const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                                    ZolkImageInfo* pSrcInfo)
{
    // A volume read from a module resource, otherwise as with a file.
    return ZOLK_VOLUME_FROM(WithMappedResource, hSrcModule, pSrcResource);
}

ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromResourceW(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                    const D3DBOX* pDestBox, HMODULE hSrcModule, LPCWSTR pSrcResource,
                                                    const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                                    ZolkImageInfo* pSrcInfo)
{
    return ZOLK_VOLUME_FROM(WithMappedResource, hSrcModule, pSrcResource);
}
