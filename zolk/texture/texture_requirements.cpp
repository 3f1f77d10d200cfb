/*
 * Public wrappers around CheckResourceRequirements and device creation. Each check passes its own
 * resource type and supplies depth only for volume textures. Each create function rejects a null
 * device or output, maps a ZOLK_DEFAULT usage to 0, runs the matching check to correct sizes,
 * levels and format in place, and creates the device object from the corrected values.
 */
#include "zolk/texture/texture_requirements.h"

#include "zolk/core/result.h"
#include "zolk/texture/resource_requirements.h"

using namespace zolk;

ZOLK_API HRESULT WINAPI ZolkCheckTextureRequirements(IDirect3DDevice8* pDevice, UINT* pWidth, UINT* pHeight,
                                                     UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool)
{
    // A 2D texture has no depth, so none is passed.
    return CheckResourceRequirements(pDevice, Usage, pWidth, pHeight, nullptr, pNumMipLevels, pFormat, Pool,
                                     D3DRTYPE_TEXTURE);
}

ZOLK_API HRESULT WINAPI ZolkCheckCubeTextureRequirements(IDirect3DDevice8* pDevice, UINT* pSize, UINT* pNumMipLevels,
                                                         DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool)
{
    // The one size stands for both edges; the edge written back is the corrected height.
    UINT width = pSize ? *pSize : ZOLK_DEFAULT;
    // An absent size becomes ZOLK_DEFAULT for both edges, leaving the size to the check.
    UINT height = width;
    ZOLK_TRY(CheckResourceRequirements(pDevice, Usage, &width, &height, nullptr, pNumMipLevels, pFormat, Pool,
                                       D3DRTYPE_CUBETEXTURE));
    // Reached only on success because ZOLK_TRY returns earlier on failure, so a failed check
    // writes nothing to pSize.
    if (pSize)
        *pSize = height;
    return S_OK;
}

ZOLK_API HRESULT WINAPI ZolkCheckVolumeTextureRequirements(IDirect3DDevice8* pDevice, UINT* pWidth, UINT* pHeight,
                                                           UINT* pDepth, UINT* pNumMipLevels, DWORD Usage,
                                                           D3DFORMAT* pFormat, D3DPOOL Pool)
{
    return CheckResourceRequirements(pDevice, Usage, pWidth, pHeight, pDepth, pNumMipLevels, pFormat, Pool,
                                     D3DRTYPE_VOLUMETEXTURE);
}

ZOLK_API HRESULT WINAPI ZolkCreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height, UINT MipLevels,
                                          DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture)
{
    if (!pDevice || !ppTexture)
        return D3DERR_INVALIDCALL;
    // Mapped before the check so that the check and the creation see the same usage value.
    if (Usage == ZOLK_DEFAULT)
        Usage = 0;
    // The arguments are passed by address, so the corrected values replace them before
    // CreateTexture.
    ZOLK_TRY(ZolkCheckTextureRequirements(pDevice, &Width, &Height, &MipLevels, Usage, &Format, Pool));
    return pDevice->CreateTexture(Width, Height, MipLevels, Usage, Format, Pool, ppTexture);
}

ZOLK_API HRESULT WINAPI ZolkCreateCubeTexture(IDirect3DDevice8* pDevice, UINT Size, UINT MipLevels, DWORD Usage,
                                              D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture8** ppCubeTexture)
{
    if (!pDevice || !ppCubeTexture)
        return D3DERR_INVALIDCALL;
    if (Usage == ZOLK_DEFAULT)
        Usage = 0;
    // The single edge is corrected through the cube check, which writes back the corrected height
    // as the size.
    ZOLK_TRY(ZolkCheckCubeTextureRequirements(pDevice, &Size, &MipLevels, Usage, &Format, Pool));
    return pDevice->CreateCubeTexture(Size, MipLevels, Usage, Format, Pool, ppCubeTexture);
}

ZOLK_API HRESULT WINAPI ZolkCreateVolumeTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height, UINT Depth,
                                                UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DVolumeTexture8** ppVolumeTexture)
{
    if (!pDevice || !ppVolumeTexture)
        return D3DERR_INVALIDCALL;
    if (Usage == ZOLK_DEFAULT)
        Usage = 0;
    // Depth is corrected along with the other edges before creation.
    ZOLK_TRY(ZolkCheckVolumeTextureRequirements(pDevice, &Width, &Height, &Depth, &MipLevels, Usage, &Format, Pool));
    return pDevice->CreateVolumeTexture(Width, Height, Depth, MipLevels, Usage, Format, Pool, ppVolumeTexture);
}
