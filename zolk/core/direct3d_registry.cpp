/*
 * Reads one value of the Direct3D key under HKEY_LOCAL_MACHINE, opening and closing the key on
 * each call through the OpenRegistryKey wrapper.
 */
#include "zolk/core/direct3d_registry.h"

#include "platform/registry/registry.h"

namespace zolk {

namespace {

// Closes the key on every path.
class OpenRegistryKey {
public:
    OpenRegistryKey(HKEY parent, LPCSTR subKey)
    {
        // A failed open leaves m_key null, so the destructor skips closing and ReadDirect3DDword
        // returns 0.
        if (RegOpenKeyA(parent, subKey, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~OpenRegistryKey()
    {
        if (m_key != nullptr)
            RegCloseKey(m_key);
    }
    OpenRegistryKey(const OpenRegistryKey&) = delete;
    OpenRegistryKey& operator=(const OpenRegistryKey&) = delete;

    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

}  // namespace

int ReadDirect3DDword(DWORD expectedType, LPCSTR valueName, void* buffer, DWORD bufferSize)
{
    const OpenRegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D");
    if (key.get() == nullptr)
        return 0;
    DWORD type = REG_NONE;
    // The size is passed in and out; a value larger than bufferSize makes the query fail, giving
    // 0.
    DWORD size = bufferSize;
    if (RegQueryValueExA(key.get(), valueName, nullptr, &type, static_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS)
        return 0;
    // The type is checked only after the copy, so a mismatch returns 0 with buffer possibly
    // overwritten.
    return type == expectedType ? 1 : 0;
}

}  // namespace zolk
