// The public description of an image file, and the entry points that read it without decoding pixels.
#pragma once

#include "platform/d3d8/d3d8types.h"
#include "zolk/api.h"

// The file formats that readers recognise and writers produce.
enum ZolkImageFileFormat : DWORD {
    ZOLK_IMAGE_FILE_BMP = 0,  // Windows bitmap with its 14-byte file header
    ZOLK_IMAGE_FILE_JPG = 1,
    ZOLK_IMAGE_FILE_TGA = 2,
    ZOLK_IMAGE_FILE_PNG = 3,
    ZOLK_IMAGE_FILE_DDS = 4,
    ZOLK_IMAGE_FILE_PPM = 5,  // portable pixmap, text ("P3") or binary ("P6")
    ZOLK_IMAGE_FILE_DIB = 6,  // bitmap without file header, as a bitmap resource stores it
    ZOLK_IMAGE_FILE_FORCE_DWORD = 0x7FFFFFFF
};

struct ZolkImageInfo {
    UINT width;  // of level 0 of the first face
    UINT height;
    UINT depth;  // 1 for two-dimensional images
    UINT mipLevels;  // levels stored in the file, at least 1
    D3DFORMAT format;  // never one of the library's 16-bit-per-channel formats
    D3DRESOURCETYPE resourceType;
    ZolkImageFileFormat imageFileFormat;
};
static_assert(sizeof(ZolkImageInfo) == 28);

// `info` may be null: the call then only tells whether the image can be read.
ZOLK_API HRESULT WINAPI ZolkGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize, ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkGetImageInfoFromFileA(LPCSTR pSrcFile, ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkGetImageInfoFromFileW(LPCWSTR pSrcFile, ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkGetImageInfoFromResourceA(HMODULE hSrcModule, LPCSTR pSrcResource, ZolkImageInfo* pSrcInfo);
ZOLK_API HRESULT WINAPI ZolkGetImageInfoFromResourceW(HMODULE hSrcModule, LPCWSTR pSrcResource,
                                                      ZolkImageInfo* pSrcInfo);
