// Turning a texture request into the nearest one a device accepts, and creating textures from it.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/api.h"

// In-out values may be null (absent): nothing is then written back through them. Nothing is
// written back unless the whole check succeeds.
ZOLK_API HRESULT WINAPI ZolkCheckTextureRequirements(IDirect3DDevice8* pDevice, UINT* pWidth, UINT* pHeight,
                                                     UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat,
                                                     D3DPOOL Pool);
ZOLK_API HRESULT WINAPI ZolkCheckCubeTextureRequirements(IDirect3DDevice8* pDevice, UINT* pSize, UINT* pNumMipLevels,
                                                         DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool);
ZOLK_API HRESULT WINAPI ZolkCheckVolumeTextureRequirements(IDirect3DDevice8* pDevice, UINT* pWidth, UINT* pHeight,
                                                           UINT* pDepth, UINT* pNumMipLevels, DWORD Usage,
                                                           D3DFORMAT* pFormat, D3DPOOL Pool);

ZOLK_API HRESULT WINAPI ZolkCreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height, UINT MipLevels,
                                          DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture);
ZOLK_API HRESULT WINAPI ZolkCreateCubeTexture(IDirect3DDevice8* pDevice, UINT Size, UINT MipLevels, DWORD Usage,
                                              D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture8** ppCubeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height, UINT Depth,
                                                UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DVolumeTexture8** ppVolumeTexture);
