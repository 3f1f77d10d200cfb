// One call from an image file (in memory, on disk, or a module resource) to a ready texture, cube
// texture or volume texture. Sizes, level count and format left open (0 or ZOLK_DEFAULT, and
// D3DFMT_UNKNOWN) come from the file and are corrected to the device; levels the file lacks are
// loaded from its smallest level or made by mip-chain filtering. The short forms take every
// default and the managed pool.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/api.h"
#include "zolk/image/image_info.h"

// IDirect3DTexture8
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileInMemoryEx(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                            UINT SrcDataSize, UINT Width, UINT Height, UINT MipLevels,
                                                            DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                            DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                            PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture);
// Loads from a disk path given as a narrow string in the ANSI code page. Apart from the source,
// its parameters match the in-memory Ex form above, with the path taking the place of the pSrcData
// and SrcDataSize pair. ppTexture receives the created interface, and the HRESULT tells success
// from failure in the usual COM way.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Width,
                                                     UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                     D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                     IDirect3DTexture8** ppTexture);
// Differs from the narrow-path form only in taking the path as a wide UTF-16 string (LPCWSTR), so
// file names outside the current ANSI code page can be reached. Choose A or W to match the string
// type the caller already holds, rather than converting.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileExW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile, UINT Width,
                                                     UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                     D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                     IDirect3DTexture8** ppTexture);
// Takes the image from a resource stored in the module hSrcModule, named by pSrcResource as a
// narrow string. The module handle and the name together replace a path or a memory block as the
// source. Everything after pSrcResource carries the same meaning as in the file forms.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceExA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                         LPCSTR pSrcResource, UINT Width, UINT Height, UINT MipLevels,
                                                         DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                         DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                         PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture);
// Wide-string counterpart of the resource form. Only the type of pSrcResource changes, while
// hSrcModule and every later parameter read as in the narrow version.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceExW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                         LPCWSTR pSrcResource, UINT Width, UINT Height, UINT MipLevels,
                                                         DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                         DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                         PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture);
// Short in-memory form: only the data pointer and its byte count SrcDataSize describe the source.
// It has no ZolkImageInfo or palette output, so a caller who needs the source's dimensions, format
// or palette must call the Ex form instead.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileInMemory(IDirect3DDevice8* pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                          IDirect3DTexture8** ppTexture);
// Short form for a narrow disk path. Use the Ex form when the pool, the format or any size must
// differ from the defaults.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                                   IDirect3DTexture8** ppTexture);
// Short form for a wide disk path. It has the same limits as the narrow short form, and only the
// string type differs.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile,
                                                   IDirect3DTexture8** ppTexture);
// Short form for a module resource named by a narrow string. Sizes, format and filtering can't be
// set here.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                       LPCSTR pSrcResource, IDirect3DTexture8** ppTexture);
// Short form for a module resource named by a wide string. It returns only the texture interface
// through ppTexture.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                       LPCWSTR pSrcResource, IDirect3DTexture8** ppTexture);

// IDirect3DCubeTexture8
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                                UINT SrcDataSize, UINT Size, UINT MipLevels,
                                                                DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                                DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                                ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                                IDirect3DCubeTexture8** ppCubeTexture);
// Cube-texture load from a narrow path. Size is the one edge length shared by width and height,
// since every cube face is square, so there is no separate Width and Height as in the 2D form.
// ppCubeTexture receives the result.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Size,
                                                         UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                         DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                         ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                         IDirect3DCubeTexture8** ppCubeTexture);
// Wide-path cube form. Its Size and MipLevels follow the same open-value rule as in the narrow
// version.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileExW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile, UINT Size,
                                                         UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                         DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                         ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                         IDirect3DCubeTexture8** ppCubeTexture);
// Cube texture read from a resource in hSrcModule, named by a narrow string. Apart from the
// source, the parameters match the cube file forms, including the single Size.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceExA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCSTR pSrcResource, UINT Size, UINT MipLevels,
                                                             DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                             DWORD MipFilter, D3DCOLOR ColorKey,
                                                             ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                             IDirect3DCubeTexture8** ppCubeTexture);
// Cube texture from a module resource named by a wide string. Only pSrcResource's type differs
// from the narrow resource form.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceExW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCWSTR pSrcResource, UINT Size, UINT MipLevels,
                                                             DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                             DWORD MipFilter, D3DCOLOR ColorKey,
                                                             ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                             IDirect3DCubeTexture8** ppCubeTexture);
// Short cube form for an image held in memory. The caller passes the block and its byte length,
// and gets no source info or palette back.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileInMemory(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                              UINT SrcDataSize, IDirect3DCubeTexture8** ppCubeTexture);
// Short cube form for a narrow path. The edge length and level count can't be set, so they are
// left open.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                                       IDirect3DCubeTexture8** ppCubeTexture);
// Short cube form for a wide path, which otherwise behaves like the narrow short form.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile,
                                                       IDirect3DCubeTexture8** ppCubeTexture);
// Short cube form for a narrow-named resource in hSrcModule.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                           LPCSTR pSrcResource, IDirect3DCubeTexture8** ppCubeTexture);
// Short cube form for a wide-named resource in hSrcModule.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                           LPCWSTR pSrcResource, IDirect3DCubeTexture8** ppCubeTexture);

// IDirect3DVolumeTexture8
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileInMemoryEx(
    IDirect3DDevice8* pDevice, LPCVOID pSrcData, UINT SrcDataSize, UINT Width, UINT Height, UINT Depth, UINT MipLevels,
    DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette, IDirect3DVolumeTexture8** ppVolumeTexture);
// Volume-texture load from a narrow path. Depth adds the third dimension beside Width and Height,
// so the header's rule for open sizes applies to all three, and each can be left to the file on
// its own.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Width,
                                                           UINT Height, UINT Depth, UINT MipLevels, DWORD Usage,
                                                           D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                           DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                           PALETTEENTRY* pPalette,
                                                           IDirect3DVolumeTexture8** ppVolumeTexture);
// Wide-path volume form. Width, Height and Depth mean the same as in the narrow version, and only
// the path's string type differs.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileExW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile, UINT Width,
                                                           UINT Height, UINT Depth, UINT MipLevels, DWORD Usage,
                                                           D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                           DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                           PALETTEENTRY* pPalette,
                                                           IDirect3DVolumeTexture8** ppVolumeTexture);
// Volume texture from a resource in hSrcModule named by a narrow string. It carries the same
// Width, Height and Depth trio as the volume file forms.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceExA(
    IDirect3DDevice8* pDevice, HMODULE hSrcModule, LPCSTR pSrcResource, UINT Width, UINT Height, UINT Depth,
    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette, IDirect3DVolumeTexture8** ppVolumeTexture);
// Volume texture from a resource named by a wide string. ppVolumeTexture receives the result, as
// in every volume entry point.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceExW(
    IDirect3DDevice8* pDevice, HMODULE hSrcModule, LPCWSTR pSrcResource, UINT Width, UINT Height, UINT Depth,
    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette, IDirect3DVolumeTexture8** ppVolumeTexture);
// Short volume form for an image in memory. It takes only the block and its byte count, so all
// three sizes and the level count stay open.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileInMemory(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                                UINT SrcDataSize,
                                                                IDirect3DVolumeTexture8** ppVolumeTexture);
// Short volume form for a narrow disk path. Call the Ex form when Depth or the pool has to be
// fixed.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                                         IDirect3DVolumeTexture8** ppVolumeTexture);
// Short volume form for a wide disk path.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile,
                                                         IDirect3DVolumeTexture8** ppVolumeTexture);
// Short volume form for a resource in hSrcModule named by a narrow string.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCSTR pSrcResource,
                                                             IDirect3DVolumeTexture8** ppVolumeTexture);
// Short volume form for a resource in hSrcModule named by a wide string.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCWSTR pSrcResource,
                                                             IDirect3DVolumeTexture8** ppVolumeTexture);
