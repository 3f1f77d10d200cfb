/*
 * Generates the mip levels below a chosen source level of a plain, cube or volume texture. Each
 * lower level is loaded from a higher one through ZolkLoadSurfaceFromSurface or
 * ZolkLoadVolumeFromVolume, with the caller's palette on both sides and colour key 0.
 * ZolkFilterTexture first checks the texture and resolves a default filter from the first level's
 * size. It then adds mirror flags for cubes and walks either the one volume chain or each face's
 * surface chain. Point and box filters read each level from the one just written, so levels must
 * be made top-down; other filters read every level from the source level.
 */
#include "zolk/texture/texture_filtering.h"

#include <bit>

#include "zolk/blit/filter.h"
#include "zolk/core/result.h"
#include "zolk/texture/loading_defaults.h"
#include "zolk/texture/surface_loading.h"
#include "zolk/texture/texture_levels.h"

using namespace zolk;

namespace {

// ORed into the filter of every cube texture, so each of its faces is filtered with all three
// mirror flags set.
constexpr DWORD kMirrorAll = ZOLK_FILTER_MIRROR_U | ZOLK_FILTER_MIRROR_V | ZOLK_FILTER_MIRROR_W;

bool IsTextureType(D3DRESOURCETYPE type)
{
    return type == D3DRTYPE_TEXTURE || type == D3DRTYPE_VOLUMETEXTURE || type == D3DRTYPE_CUBETEXTURE;
}

// Exact halvings suit the box filter; anything else is resampled by the triangle filter.
HRESULT DefaultFilter(IDirect3DBaseTexture8* texture, D3DRESOURCETYPE type, DWORD& filter)
{
    bool powersOfTwo = false;
    if (type == D3DRTYPE_VOLUMETEXTURE) {
        D3DVOLUME_DESC desc{};
        ZOLK_TRY(static_cast<IDirect3DVolumeTexture8*>(texture)->GetLevelDesc(0, &desc));
        powersOfTwo =
            std::has_single_bit(desc.Width) && std::has_single_bit(desc.Height) && std::has_single_bit(desc.Depth);
    } else {
        D3DSURFACE_DESC desc{};
        const HRESULT hr = type == D3DRTYPE_CUBETEXTURE
            ? static_cast<IDirect3DCubeTexture8*>(texture)->GetLevelDesc(0, &desc)
            : static_cast<IDirect3DTexture8*>(texture)->GetLevelDesc(0, &desc);
        ZOLK_TRY(hr);
        // Only level 0 decides. A 256 x 64 texture counts as powers of two, while 256 x 96 does
        // not, because 96 has more than one bit set; volumes also test the depth.
        powersOfTwo = std::has_single_bit(desc.Width) && std::has_single_bit(desc.Height);
    }
    filter = MipChainFilter(powersOfTwo);
    return S_OK;
}

// Point and box filtering take each level from the one just made.
bool Chains(DWORD filter)
{
    // Only the low byte names the filter, so flag bits above it are ignored here: a cube's
    // ZOLK_FILTER_BOX | kMirrorAll still chains.
    const DWORD code = filter & 0xFF;
    return code == ZOLK_FILTER_POINT || code == ZOLK_FILTER_BOX;
}

HRESULT FilterSurfaceFace(IDirect3DBaseTexture8* texture, D3DRESOURCETYPE type, UINT face, const PALETTEENTRY* palette,
                          UINT sourceLevel, UINT levels, DWORD filter)
{
    ComPtr<IDirect3DSurface8> source;
    ZOLK_TRY(GetLevelSurface(texture, type, face, sourceLevel, source));
    // When SrcLevel is the last level, this loop never runs and the face is left as it is, with
    // S_OK.
    for (UINT level = sourceLevel + 1; level < levels; ++level) {
        ComPtr<IDirect3DSurface8> destination;
        ZOLK_TRY(GetLevelSurface(texture, type, face, level, destination));
        ZOLK_TRY(
            ZolkLoadSurfaceFromSurface(destination.Get(), palette, nullptr, source.Get(), palette, nullptr, filter, 0));
        // Moving the destination in makes the next level read the one just written; otherwise
        // `source` stays on the source level for the whole chain.
        if (Chains(filter))
            source = std::move(destination);
    }
    return S_OK;
}

HRESULT FilterVolumes(IDirect3DBaseTexture8* texture, const PALETTEENTRY* palette, UINT sourceLevel, UINT levels,
                      DWORD filter)
{
    ComPtr<IDirect3DVolume8> source;
    ZOLK_TRY(GetLevelVolume(texture, sourceLevel, source));
    for (UINT level = sourceLevel + 1; level < levels; ++level) {
        ComPtr<IDirect3DVolume8> destination;
        ZOLK_TRY(GetLevelVolume(texture, level, destination));
        ZOLK_TRY(
            ZolkLoadVolumeFromVolume(destination.Get(), palette, nullptr, source.Get(), palette, nullptr, filter, 0));
        if (Chains(filter))
            source = std::move(destination);
    }
    return S_OK;
}

}  // namespace

ZOLK_API HRESULT WINAPI ZolkFilterTexture(IDirect3DBaseTexture8* pBaseTexture, const PALETTEENTRY* pPalette,
                                          UINT SrcLevel, DWORD Filter)
{
    if (!pBaseTexture)
        return D3DERR_INVALIDCALL;
    const D3DRESOURCETYPE type = pBaseTexture->GetType();
    if (!IsTextureType(type))
        return D3DERR_INVALIDCALL;
    if (Filter == ZOLK_DEFAULT)
        ZOLK_TRY(DefaultFilter(pBaseTexture, type, Filter));
    // Comes after the default is resolved, so a cube that asks for ZOLK_DEFAULT also gets the
    // mirror bits.
    if (type == D3DRTYPE_CUBETEXTURE)
        Filter |= kMirrorAll;
    const UINT levels = pBaseTexture->GetLevelCount();
    if (SrcLevel == ZOLK_DEFAULT)
        SrcLevel = 0;
    // Checked after the default is applied, so ZOLK_DEFAULT always passes this test for a texture
    // with at least one level.
    if (SrcLevel >= levels)
        return D3DERR_INVALIDCALL;

    if (type == D3DRTYPE_VOLUMETEXTURE)
        return FilterVolumes(pBaseTexture, pPalette, SrcLevel, levels, Filter);
    // Faces are filtered one after another. The first failure returns at once, leaving the earlier
    // faces already filtered.
    for (UINT face = 0; face < FaceCount(type); ++face)
        ZOLK_TRY(FilterSurfaceFace(pBaseTexture, type, face, pPalette, SrcLevel, levels, Filter));
    return S_OK;
}
