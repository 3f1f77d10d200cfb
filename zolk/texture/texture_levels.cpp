/*
 * Fetches one level of a base texture as a surface or volume by statically casting it to the kind
 * named by `type`, so the caller must pass the texture's real type. Each call replaces whatever
 * the ComPtr held before.
 */
#include "zolk/texture/texture_levels.h"

namespace zolk {

HRESULT GetLevelSurface(IDirect3DBaseTexture8* texture, D3DRESOURCETYPE type, UINT face, UINT level,
                        ComPtr<IDirect3DSurface8>& surface)
{
    if (type == D3DRTYPE_CUBETEXTURE)
        return static_cast<IDirect3DCubeTexture8*>(texture)->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level,
                                                                               surface.ReleaseAndGetAddressOf());
    return static_cast<IDirect3DTexture8*>(texture)->GetSurfaceLevel(level, surface.ReleaseAndGetAddressOf());
}

HRESULT GetLevelVolume(IDirect3DBaseTexture8* texture, UINT level, ComPtr<IDirect3DVolume8>& volume)
{
    return static_cast<IDirect3DVolumeTexture8*>(texture)->GetVolumeLevel(level, volume.ReleaseAndGetAddressOf());
}

}  // namespace zolk
