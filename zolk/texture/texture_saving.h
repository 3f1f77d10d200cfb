// Saving a surface rectangle, a volume box or a whole texture to a BMP, DIB or DDS file. Every
// save locks what it reads (through a scratch copy where the processor cannot lock it), converts
// to the nearest format the file type stores, and writes the file whole or not at all: a failed
// save leaves no partial file and keeps an existing file of that name as it was.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/api.h"
#include "zolk/image/image_info.h"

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
