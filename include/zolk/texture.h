// Surfaces and textures: correcting a texture request to what a device accepts and creating it,
// loading surfaces and volumes, textures from image files, mip chains, filling textures from a
// function of the texel, normal maps, and saving surfaces, volumes and textures to files.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/api.h"
#include "zolk/image_info.h"
#include "zolk/math_types.h"

// --- Requirements and creation ------------------------------------------------------------------
// Turning a texture request into the nearest one a device accepts, and creating textures from it.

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

// --- Surfaces and volumes -----------------------------------------------------------------------
// Filling a rectangle of a surface, or a box of a volume, from pixels in memory, another surface
// or volume, or an image file in memory, on disk or in a module resource. Every road ends in one
// blit into the locked destination.

ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromMemory(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                  const RECT* pDestRect, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                                  UINT SrcPitch, const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect,
                                                  DWORD Filter, D3DCOLOR ColorKey);
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromMemory(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                 const D3DBOX* pDestBox, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                                 UINT SrcRowPitch, UINT SrcSlicePitch, const PALETTEENTRY* pSrcPalette,
                                                 const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey);

// In these a null source rectangle or box means the whole source.
ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromSurface(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                   const RECT* pDestRect, IDirect3DSurface8* pSrcSurface,
                                                   const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect, DWORD Filter,
                                                   D3DCOLOR ColorKey);
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromVolume(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                 const D3DBOX* pDestBox, IDirect3DVolume8* pSrcVolume,
                                                 const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox, DWORD Filter,
                                                 D3DCOLOR ColorKey);

ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromFileInMemory(IDirect3DSurface8* pDestSurface,
                                                        const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                                        LPCVOID pSrcData, UINT SrcDataSize, const RECT* pSrcRect,
                                                        DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromFileInMemory(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                       const D3DBOX* pDestBox, LPCVOID pSrcData, UINT SrcDataSize,
                                                       const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                                       ZolkImageInfo* pSrcInfo);

ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromFileA(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                 const RECT* pDestRect, LPCSTR pSrcFile, const RECT* pSrcRect,
                                                 DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromFileW(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                 const RECT* pDestRect, LPCWSTR pSrcFile, const RECT* pSrcRect,
                                                 DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromResourceA(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                     const RECT* pDestRect, HMODULE hSrcModule, LPCSTR pSrcResource,
                                                     const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromResourceW(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                     const RECT* pDestRect, HMODULE hSrcModule, LPCWSTR pSrcResource,
                                                     const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromFileA(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                const D3DBOX* pDestBox, LPCSTR pSrcFile, const D3DBOX* pSrcBox,
                                                DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromFileW(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                const D3DBOX* pDestBox, LPCWSTR pSrcFile, const D3DBOX* pSrcBox,
                                                DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromResourceA(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                    const D3DBOX* pDestBox, HMODULE hSrcModule, LPCSTR pSrcResource,
                                                    const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                                    ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromResourceW(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                    const D3DBOX* pDestBox, HMODULE hSrcModule, LPCWSTR pSrcResource,
                                                    const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                                    ZolkImageInfo* pSrcInfo);

// --- Textures from image files ------------------------------------------------------------------
// One call from an image file (in memory, on disk, or a module resource) to a ready texture, cube
// texture or volume texture. Sizes, level count and format left open (0 or ZOLK_DEFAULT, and
// D3DFMT_UNKNOWN) come from the file and are corrected to the device; levels the file lacks are
// loaded from its smallest level or made by mip-chain filtering. The short forms take every
// default and the managed pool.

ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileInMemoryEx(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                            UINT SrcDataSize, UINT Width, UINT Height, UINT MipLevels,
                                                            DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                            DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                            PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture);
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Width,
                                                     UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                     D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                     IDirect3DTexture8** ppTexture);
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileExW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile, UINT Width,
                                                     UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                     D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                     IDirect3DTexture8** ppTexture);
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceExA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                         LPCSTR pSrcResource, UINT Width, UINT Height, UINT MipLevels,
                                                         DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                         DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                         PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture);
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceExW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                         LPCWSTR pSrcResource, UINT Width, UINT Height, UINT MipLevels,
                                                         DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                         DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                         PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture);
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileInMemory(IDirect3DDevice8* pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                          IDirect3DTexture8** ppTexture);
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                                   IDirect3DTexture8** ppTexture);
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile,
                                                   IDirect3DTexture8** ppTexture);
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                       LPCSTR pSrcResource, IDirect3DTexture8** ppTexture);
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                       LPCWSTR pSrcResource, IDirect3DTexture8** ppTexture);

// IDirect3DCubeTexture8
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                                UINT SrcDataSize, UINT Size, UINT MipLevels,
                                                                DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                                DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                                ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                                IDirect3DCubeTexture8** ppCubeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Size,
                                                         UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                         DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                         ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                         IDirect3DCubeTexture8** ppCubeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileExW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile, UINT Size,
                                                         UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                         DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                         ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                         IDirect3DCubeTexture8** ppCubeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceExA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCSTR pSrcResource, UINT Size, UINT MipLevels,
                                                             DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                             DWORD MipFilter, D3DCOLOR ColorKey,
                                                             ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                             IDirect3DCubeTexture8** ppCubeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceExW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCWSTR pSrcResource, UINT Size, UINT MipLevels,
                                                             DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                             DWORD MipFilter, D3DCOLOR ColorKey,
                                                             ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                             IDirect3DCubeTexture8** ppCubeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileInMemory(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                              UINT SrcDataSize, IDirect3DCubeTexture8** ppCubeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                                       IDirect3DCubeTexture8** ppCubeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile,
                                                       IDirect3DCubeTexture8** ppCubeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                           LPCSTR pSrcResource, IDirect3DCubeTexture8** ppCubeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                           LPCWSTR pSrcResource, IDirect3DCubeTexture8** ppCubeTexture);

// IDirect3DVolumeTexture8
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileInMemoryEx(
    IDirect3DDevice8* pDevice, LPCVOID pSrcData, UINT SrcDataSize, UINT Width, UINT Height, UINT Depth, UINT MipLevels,
    DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette, IDirect3DVolumeTexture8** ppVolumeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Width,
                                                           UINT Height, UINT Depth, UINT MipLevels, DWORD Usage,
                                                           D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                           DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                           PALETTEENTRY* pPalette,
                                                           IDirect3DVolumeTexture8** ppVolumeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileExW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile, UINT Width,
                                                           UINT Height, UINT Depth, UINT MipLevels, DWORD Usage,
                                                           D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                           DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                           PALETTEENTRY* pPalette,
                                                           IDirect3DVolumeTexture8** ppVolumeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceExA(
    IDirect3DDevice8* pDevice, HMODULE hSrcModule, LPCSTR pSrcResource, UINT Width, UINT Height, UINT Depth,
    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette, IDirect3DVolumeTexture8** ppVolumeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceExW(
    IDirect3DDevice8* pDevice, HMODULE hSrcModule, LPCWSTR pSrcResource, UINT Width, UINT Height, UINT Depth,
    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette, IDirect3DVolumeTexture8** ppVolumeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileInMemory(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                                UINT SrcDataSize,
                                                                IDirect3DVolumeTexture8** ppVolumeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                                         IDirect3DVolumeTexture8** ppVolumeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile,
                                                         IDirect3DVolumeTexture8** ppVolumeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCSTR pSrcResource,
                                                             IDirect3DVolumeTexture8** ppVolumeTexture);
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCWSTR pSrcResource,
                                                             IDirect3DVolumeTexture8** ppVolumeTexture);

// --- Mip chains ---------------------------------------------------------------------------------
// Filling the mip levels of a texture below a source level from that level's contents.

ZOLK_API HRESULT WINAPI ZolkFilterTexture(IDirect3DBaseTexture8* pBaseTexture, const PALETTEENTRY* pPalette,
                                          UINT SrcLevel, DWORD Filter);

// --- Filling textures ---------------------------------------------------------------------------
// Filling every level, cube face and slice of a texture with colours that a caller's function
// computes for each texel.

// Called once per texel, in row order: store the texel's colour (r, g, b, a as x, y, z, w) in
// `pOut`, which starts as (0, 0, 0, 0). `pTexCoord` is the texel's centre in 0 ... 1 and
// `pTexelSize` the size of one texel in the same units.
typedef void (*ZolkFill2D)(ZolkVector4* pOut, const ZolkVector2* pTexCoord, const ZolkVector2* pTexelSize,
                           LPVOID pData);
// For volumes `pTexCoord` is the texel's centre in 0 ... 1; for cube faces it is the direction from
// the cube's centre through the texel's centre, not normalised (the major axis is +-1), and the
// texel size is 0 along the face's major axis.
typedef void (*ZolkFill3D)(ZolkVector4* pOut, const ZolkVector3* pTexCoord, const ZolkVector3* pTexelSize,
                           LPVOID pData);

// Each encodes the colours through the level's pixel codec with ordered dithering; values outside
// the format's range saturate. Levels of the default pool are written through a scratch copy.
ZOLK_API HRESULT WINAPI ZolkFillTexture(IDirect3DTexture8* pTexture, ZolkFill2D pFunction, LPVOID pData);
ZOLK_API HRESULT WINAPI ZolkFillCubeTexture(IDirect3DCubeTexture8* pCubeTexture, ZolkFill3D pFunction, LPVOID pData);
ZOLK_API HRESULT WINAPI ZolkFillVolumeTexture(IDirect3DVolumeTexture8* pVolumeTexture, ZolkFill3D pFunction,
                                              LPVOID pData);

// --- Normal maps --------------------------------------------------------------------------------
// Turning a height map into a map of unit surface normals.

// Which channel of the height map holds the heights.
#define ZOLK_CHANNEL_RED 1u
#define ZOLK_CHANNEL_BLUE 2u
#define ZOLK_CHANNEL_GREEN 4u
#define ZOLK_CHANNEL_ALPHA 8u
#define ZOLK_CHANNEL_LUMINANCE 16u  // 0.0721 blue + 0.7154 green + 0.2125 red

// Without a mirror flag the height map wraps around at that pair of edges; with one, the slope at
// the edge is the one-sided difference toward the inside.
#define ZOLK_NORMALMAP_MIRROR_U 0x10000u
#define ZOLK_NORMALMAP_MIRROR_V 0x20000u
#define ZOLK_NORMALMAP_MIRROR (ZOLK_NORMALMAP_MIRROR_U | ZOLK_NORMALMAP_MIRROR_V)
#define ZOLK_NORMALMAP_INVERTSIGN 0x80000u
#define ZOLK_NORMALMAP_COMPUTE_OCCLUSION 0x100000u  // alpha holds how open the texel is to the sky

// Writes into every level of `pTexture` the normals of the same level of `pSrcTexture` (same size
// and level count): n = normalise((left - right) * amplitude / 2, (up - down) * amplitude / 2, 1),
// stored as (n + 1) / 2 in red, green and blue. `pSrcPalette` is accepted and not used; Flags and
// Channel take ZOLK_DEFAULT (none, red). The two textures may be the same object.
ZOLK_API HRESULT WINAPI ZolkComputeNormalMap(IDirect3DTexture8* pTexture, IDirect3DTexture8* pSrcTexture,
                                             const PALETTEENTRY* pSrcPalette, DWORD Flags, DWORD Channel,
                                             float Amplitude);

// --- Saving -------------------------------------------------------------------------------------
// Saving a surface rectangle, a volume box or a whole texture to a BMP, DIB or DDS file. Every
// save locks what it reads (through a scratch copy where the processor cannot lock it), converts
// to the nearest format the file type stores, and writes the file whole or not at all: a failed
// save leaves no partial file and keeps an existing file of that name as it was.

// `pSrcRect` or `pSrcBox` null: the whole surface or volume. `pSrcPalette`: 256 entries for
// palettised formats, or null.
ZOLK_API HRESULT WINAPI ZolkSaveSurfaceToFileA(LPCSTR pDestFile, ZolkImageFileFormat DestFormat,
                                               IDirect3DSurface8* pSrcSurface, const PALETTEENTRY* pSrcPalette,
                                               const RECT* pSrcRect);
ZOLK_API HRESULT WINAPI ZolkSaveSurfaceToFileW(LPCWSTR pDestFile, ZolkImageFileFormat DestFormat,
                                               IDirect3DSurface8* pSrcSurface, const PALETTEENTRY* pSrcPalette,
                                               const RECT* pSrcRect);
ZOLK_API HRESULT WINAPI ZolkSaveVolumeToFileA(LPCSTR pDestFile, ZolkImageFileFormat DestFormat,
                                              IDirect3DVolume8* pSrcVolume, const PALETTEENTRY* pSrcPalette,
                                              const D3DBOX* pSrcBox);
ZOLK_API HRESULT WINAPI ZolkSaveVolumeToFileW(LPCWSTR pDestFile, ZolkImageFileFormat DestFormat,
                                              IDirect3DVolume8* pSrcVolume, const PALETTEENTRY* pSrcPalette,
                                              const D3DBOX* pSrcBox);

// DDS files take every level (and every face of a cube texture); BMP and DIB files level 0 of
// the first face.
ZOLK_API HRESULT WINAPI ZolkSaveTextureToFileA(LPCSTR pDestFile, ZolkImageFileFormat DestFormat,
                                               IDirect3DBaseTexture8* pSrcTexture, const PALETTEENTRY* pSrcPalette);
ZOLK_API HRESULT WINAPI ZolkSaveTextureToFileW(LPCWSTR pDestFile, ZolkImageFileFormat DestFormat,
                                               IDirect3DBaseTexture8* pSrcTexture, const PALETTEENTRY* pSrcPalette);
