// A read-only view of a resource of a loaded module.
#pragma once

#include "platform/win32/types.h"

namespace zolk {

class MappedResource {
public:
    MappedResource() = default;
    ~MappedResource() { Close(); }
    MappedResource(const MappedResource&) = delete;
    MappedResource& operator=(const MappedResource&) = delete;

    // Finds `name` (a string or an integer identifier) as a bitmap first when `bitmapFirst` is set,
    // then as raw data. Closes what the record held first. ZOLKERR_INVALIDDATA when the resource is
    // missing, empty or cannot be loaded.
    [[nodiscard]] HRESULT Open(HMODULE module, LPCSTR name, bool bitmapFirst);
    [[nodiscard]] HRESULT Open(HMODULE module, LPCWSTR name, bool bitmapFirst);

    // Forgets the resource; module resources need no release of their own.
    HRESULT Close();

    const BYTE* Data() const { return m_data; }
    UINT Size() const { return m_size; }

private:
    HRESULT Load(HMODULE module, HRSRC found);

    HGLOBAL m_resource = nullptr;
    const BYTE* m_data = nullptr;
    UINT m_size = 0;
};

}  // namespace zolk
