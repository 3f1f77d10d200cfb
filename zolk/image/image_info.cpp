/*
 * Reports an image's description without keeping any pixels. The file and resource entry points
 * map their input through WithMappedFile or WithMappedResource and hand the bytes to
 * ZolkGetImageInfoFromFileInMemory. That function runs ImageBuffer::Decode on a local buffer with
 * pixel loading turned off.
 */
#include "zolk/image/image_info.h"

#include "zolk/core/result.h"
#include "zolk/image/image_buffer.h"
#include "zolk/image/mapped_input.h"

using zolk::ImageBuffer;

namespace {

template <class Name>
HRESULT ImageInfoFromFile(Name name, ZolkImageInfo* info)
{
    // The lambda captures `info` by reference. The mapping stays open until the in-memory call
    // returns.
    return zolk::WithMappedFile(
        name, [&](const BYTE* data, UINT size) { return ZolkGetImageInfoFromFileInMemory(data, size, info); });
}

template <class Name>
HRESULT ImageInfoFromResource(HMODULE module, Name name, ZolkImageInfo* info)
{
    return zolk::WithMappedResource(
        module, name, [&](const BYTE* data, UINT size) { return ZolkGetImageInfoFromFileInMemory(data, size, info); });
}

}  // namespace

ZOLK_API HRESULT WINAPI ZolkGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize, ZolkImageInfo* pSrcInfo)
{
    // Only a null pointer is refused here; a zero size goes on to Decode.
    if (!pSrcData)
        return D3DERR_INVALIDCALL;
    ImageBuffer buffer;
    // false means the readers fill in the format and sizes and return before allocating any
    // pixels.
    return buffer.Decode(pSrcData, SrcDataSize, pSrcInfo, false);
}

ZOLK_API HRESULT WINAPI ZolkGetImageInfoFromFileA(LPCSTR pSrcFile, ZolkImageInfo* pSrcInfo)
{
    return ImageInfoFromFile(pSrcFile, pSrcInfo);
}

ZOLK_API HRESULT WINAPI ZolkGetImageInfoFromFileW(LPCWSTR pSrcFile, ZolkImageInfo* pSrcInfo)
{
    return ImageInfoFromFile(pSrcFile, pSrcInfo);
}

ZOLK_API HRESULT WINAPI ZolkGetImageInfoFromResourceA(HMODULE hSrcModule, LPCSTR pSrcResource, ZolkImageInfo* pSrcInfo)
{
    return ImageInfoFromResource(hSrcModule, pSrcResource, pSrcInfo);
}

ZOLK_API HRESULT WINAPI ZolkGetImageInfoFromResourceW(HMODULE hSrcModule, LPCWSTR pSrcResource, ZolkImageInfo* pSrcInfo)
{
    return ImageInfoFromResource(hSrcModule, pSrcResource, pSrcInfo);
}
