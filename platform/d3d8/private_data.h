// The private data that callers attach to resources by GUID.
#pragma once

#include "platform/win32/types.h"

namespace zolk::platform::d3d8 {

// The data is an IUnknown pointer that the resource holds a reference on.
constexpr DWORD D3DSPD_IUNKNOWN = 0x00000001;

class PrivateDataStore {
public:
    PrivateDataStore() = default;
    PrivateDataStore(const PrivateDataStore&) = delete;
    PrivateDataStore& operator=(const PrivateDataStore&) = delete;
    ~PrivateDataStore();

    HRESULT Set(REFGUID guid, const void* data, DWORD size, DWORD flags);
    HRESULT Get(REFGUID guid, void* data, DWORD* size) const;
    HRESULT Free(REFGUID guid);

private:
    struct Entry;
    Entry* Find(REFGUID guid) const;
    static void Destroy(Entry* entry);

    Entry* m_first = nullptr;
};

}  // namespace zolk::platform::d3d8
