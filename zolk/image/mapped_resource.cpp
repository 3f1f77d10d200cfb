/*
 * Finds a module resource, trying a bitmap first when asked and then raw data, and locks it to
 * expose its bytes and size. Both name widths share Load. Close only forgets the pointers.
 */
#include "zolk/image/mapped_resource.h"

#include "platform/win32/resources.h"
#include "zolk/core/result.h"

namespace zolk {

HRESULT MappedResource::Open(HMODULE module, LPCSTR name, bool bitmapFirst)
{
    Close();
    // Skipped unless `bitmapFirst` is set, which leaves only the raw-data lookup.
    HRSRC found = bitmapFirst ? FindResourceA(module, name, RT_BITMAP) : nullptr;
    if (!found)
        found = FindResourceA(module, name, RT_RCDATA);
    return Load(module, found);
}

HRESULT MappedResource::Open(HMODULE module, LPCWSTR name, bool bitmapFirst)
{
    Close();
    HRSRC found = bitmapFirst ? FindResourceW(module, name, RT_BITMAPW) : nullptr;
    if (!found)
        found = FindResourceW(module, name, RT_RCDATAW);
    return Load(module, found);
}

HRESULT MappedResource::Load(HMODULE module, HRSRC found)
{
    if (!found)
        return ZOLKERR_INVALIDDATA;
    const DWORD size = SizeofResource(module, found);
    // An empty resource is refused before it is loaded.
    if (size == 0)
        return ZOLKERR_INVALIDDATA;
    m_resource = LoadResource(module, found);
    if (!m_resource)
        return ZOLKERR_INVALIDDATA;
    m_data = static_cast<const BYTE*>(LockResource(m_resource));
    if (!m_data)
        return ZOLKERR_INVALIDDATA;
    m_size = size;
    return S_OK;
}

HRESULT MappedResource::Close()
{
    m_resource = nullptr;
    m_data = nullptr;
    m_size = 0;
    return S_OK;
}

}  // namespace zolk
