// Filling a rectangle of a surface, or a box of a volume, from pixels in memory, another surface
// or volume, or an image file in memory, on disk or in a module resource. Every road ends in one
// blit into the locked destination.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/core/api.h"
#include "zolk/image/image_info.h"

// `pSrcRect` is required here: the source memory addresses texel (0, 0) and the rectangle picks
// the part to read, taken on trust.
ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromMemory(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                  const RECT* pDestRect, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                                  UINT SrcPitch, const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect,
                                                  DWORD Filter, D3DCOLOR ColorKey);
// The volume counterpart of ZolkLoadSurfaceFromMemory: boxes take the place of rectangles, and the
// source memory has a slice pitch beside its row pitch.
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromMemory(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                 const D3DBOX* pDestBox, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                                 UINT SrcRowPitch, UINT SrcSlicePitch, const PALETTEENTRY* pSrcPalette,
                                                 const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey);

// In these a null source rectangle or box means the whole source.
ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromSurface(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                   const RECT* pDestRect, IDirect3DSurface8* pSrcSurface,
                                                   const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect, DWORD Filter,
                                                   D3DCOLOR ColorKey);
// Copies between two device volumes, each side with its own palette. ZolkFilterTexture calls it
// with one palette for both sides, a null destination and source box, and colour key 0.
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromVolume(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                 const D3DBOX* pDestBox, IDirect3DVolume8* pSrcVolume,
                                                 const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox, DWORD Filter,
                                                 D3DCOLOR ColorKey);

// Takes the encoded bytes of an image file, SrcDataSize long at pSrcData, instead of raw texels,
// so the signature carries no source format, pitch or source palette.
ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromFileInMemory(IDirect3DSurface8* pDestSurface,
                                                        const PALETTEENTRY* pDestPalette, const RECT* pDestRect,
                                                        LPCVOID pSrcData, UINT SrcDataSize, const RECT* pSrcRect,
                                                        DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo);
// The volume form of the in-memory file load, with boxes in place of rectangles and the same kind
// of ZolkImageInfo pointer at the end.
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromFileInMemory(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                       const D3DBOX* pDestBox, LPCVOID pSrcData, UINT SrcDataSize,
                                                       const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                                       ZolkImageInfo* pSrcInfo);

// Names the image file by an ANSI path; otherwise its arguments match the in-memory file form
// without the data pointer and size.
ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromFileA(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                 const RECT* pDestRect, LPCSTR pSrcFile, const RECT* pSrcRect,
                                                 DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo);
// Takes the same arguments as the ANSI form above, apart from a wide-character path.
ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromFileW(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                 const RECT* pDestRect, LPCWSTR pSrcFile, const RECT* pSrcRect,
                                                 DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo);
// Reads the image from the resource pSrcResource of module hSrcModule instead of from a path on
// disk.
ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromResourceA(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                     const RECT* pDestRect, HMODULE hSrcModule, LPCSTR pSrcResource,
                                                     const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo);
// Wide-character resource name; otherwise its arguments match the ANSI resource form above.
ZOLK_API HRESULT WINAPI ZolkLoadSurfaceFromResourceW(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* pDestPalette,
                                                     const RECT* pDestRect, HMODULE hSrcModule, LPCWSTR pSrcResource,
                                                     const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo);
// The volume load from a file named by an ANSI path, with destination and source boxes.
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromFileA(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                const D3DBOX* pDestBox, LPCSTR pSrcFile, const D3DBOX* pSrcBox,
                                                DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo);
// Wide-character twin of the ANSI volume file form above.
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromFileW(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                const D3DBOX* pDestBox, LPCWSTR pSrcFile, const D3DBOX* pSrcBox,
                                                DWORD Filter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo);
// The volume load from a resource found by name in hSrcModule.
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromResourceA(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                    const D3DBOX* pDestBox, HMODULE hSrcModule, LPCSTR pSrcResource,
                                                    const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                                    ZolkImageInfo* pSrcInfo);
// Wide-character twin of the ANSI volume resource form above.
ZOLK_API HRESULT WINAPI ZolkLoadVolumeFromResourceW(IDirect3DVolume8* pDestVolume, const PALETTEENTRY* pDestPalette,
                                                    const D3DBOX* pDestBox, HMODULE hSrcModule, LPCWSTR pSrcResource,
                                                    const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey,
                                                    ZolkImageInfo* pSrcInfo);
