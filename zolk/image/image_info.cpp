#include "zolk/image/image_info.h"

#include "zolk/core/result.h"
#include "zolk/image/image_buffer.h"
#include "zolk/image/mapped_file.h"
#include "zolk/image/mapped_resource.h"

using zolk::ImageBuffer;
using zolk::MappedFile;
using zolk::MappedResource;

namespace {

template <class Name>
HRESULT ImageInfoFromFile(Name name, ZolkImageInfo* info)
{
    MappedFile file;
    ZOLK_TRY(file.Open(name));
    return ZolkGetImageInfoFromFileInMemory(file.View(), file.Size(), info);
}

template <class Name>
HRESULT ImageInfoFromResource(HMODULE module, Name name, ZolkImageInfo* info)
{
    MappedResource resource;
    ZOLK_TRY(resource.Open(module, name, TRUE));
    return ZolkGetImageInfoFromFileInMemory(resource.Data(), resource.Size(), info);
}

}  // namespace

ZOLK_API HRESULT WINAPI ZolkGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize, ZolkImageInfo* pSrcInfo)
{
    if (!pSrcData)
        return D3DERR_INVALIDCALL;
    ImageBuffer buffer;
    return buffer.Decode(pSrcData, SrcDataSize, pSrcInfo, FALSE);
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
