/*
 * Serves the registry calls from one process-wide in-memory hive of HKEY_LOCAL_MACHINE values,
 * filled from the registry file on first use. Each public call runs its body through Locked, which
 * takes the instance's mutex, loads the file once and hands over the Registry.
 * ZolkPlatformResetRegistry instead calls Reload directly. Key paths are folded to lowercase and
 * kept relative to HKEY_LOCAL_MACHINE, whose own path is empty. Opened keys are owned by openKeys
 * under their own address, which is the HKEY handed out, and RegCloseKey erases them.
 */
#include "platform/registry/registry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "platform/registry/registry_file.h"
#include "platform/win32/guarded_call.h"

namespace zolk::platform {

namespace {

// A key opened by RegOpenKeyA; its handle is the object's address.
struct OpenKey {
    std::string path;  // folded, relative to HKEY_LOCAL_MACHINE
};

class Registry {
public:
    static Registry& Instance()
    {
        // A function-local static is built on the first call, and the language makes that
        // construction thread-safe.
        static Registry registry;
        return registry;
    }

    std::mutex mutex;
    RegistryHive hive;
    // Each entry owns the OpenKey whose address is its key, so the handle stays valid until
    // RegCloseKey erases it.
    std::map<HKEY, std::unique_ptr<OpenKey>> openKeys;
    // Reload sets this even when reading fails, so a missing or bad file is read once, not on
    // every call.
    bool loaded = false;

    // Everything below expects `mutex` held.

    void LoadOnce()
    {
        if (!loaded)
            Reload();
    }

    LONG Reload()
    {
        // The hive is emptied before reading, so a file that cannot be read leaves no values at
        // all. Open handles keep their paths and resolve against the new contents.
        hive.clear();
        loaded = true;
        const char* path = std::getenv("ZOLK_PLATFORM_REGISTRY");
        // An unset or empty variable means an empty registry, which is not an error.
        if (!path || !*path)
            return ERROR_SUCCESS;
        std::ifstream file(path, std::ios::binary);
        std::string text;
        if (file)
            text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (!file || file.bad()) {
            std::fprintf(stderr, "zolk platform: cannot read registry file %s\n", path);
            return ERROR_FILE_NOT_FOUND;
        }
        const std::vector<RegistryFileProblem> problems = ReadRegistryText(text, hive);
        for (const RegistryFileProblem& problem : problems)
            std::fprintf(stderr, "zolk platform: registry file %s, line %d: %s\n", path, problem.line,
                         problem.reason.c_str());
        // Lines that could be read stay in the hive even when other lines were reported.
        return problems.empty() ? ERROR_SUCCESS : ERROR_INVALID_DATA;
    }

    // A key exists when it holds values (possibly none, if it was named) or lies above one that does.
    bool KeyExists(const std::string& path) const
    {
        // The empty path is the root of HKEY_LOCAL_MACHINE, which always exists.
        if (path.empty() || hive.contains(path))
            return true;
        // Every path below `path` sorts at or after `path\`, and they sort together.
        const std::string prefix = path + '\\';
        const auto below = hive.lower_bound(prefix);
        return below != hive.end() && below->first.starts_with(prefix);
    }

    // The path of a predefined or opened key handle; false for handles the registry does not know.
    bool PathOf(HKEY key, std::string& path) const
    {
        if (key == HKEY_LOCAL_MACHINE) {
            path.clear();
            return true;
        }
        const auto found = openKeys.find(key);
        if (found == openKeys.end())
            return false;
        path = found->second->path;
        return true;
    }

    // The folded path of `subKey` below `key`, or an error.
    LONG Resolve(HKEY key, LPCSTR subKey, std::string& path) const
    {
        // HKEY_CLASSES_ROOT and HKEY_CURRENT_USER are recognised but hold nothing, so they give
        // ERROR_FILE_NOT_FOUND rather than ERROR_INVALID_HANDLE.
        if (!PathOf(key, path))
            return IsOtherPredefinedKey(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
        // A null or empty subkey names the key itself.
        if (subKey && *subKey) {
            if (!path.empty())
                path += '\\';
            path += FoldRegistryName(subKey);
        }
        return ERROR_SUCCESS;
    }

    static bool IsOtherPredefinedKey(HKEY key) { return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER; }
};

template <class Body>
LONG Locked(Body&& body)
{
    // ERROR_NOT_ENOUGH_MEMORY is passed to GuardedCall as its fallback result. The lock is taken
    // before LoadOnce, so the first load and every body run with the mutex held, as Registry's
    // members expect.
    return GuardedCall<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&] {
        Registry& registry = Registry::Instance();
        std::lock_guard lock(registry.mutex);
        registry.LoadOnce();
        return body(registry);
    });
}

}  // namespace

}  // namespace zolk::platform

using zolk::platform::Locked;
using zolk::platform::Registry;

LONG WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    // A null result pointer is refused before the lock is taken.
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    return Locked([&](Registry& registry) -> LONG {
        // Opening a predefined key itself hands back the predefined handle, which needs no closing.
        if ((!lpSubKey || !*lpSubKey) && (hKey == HKEY_LOCAL_MACHINE || Registry::IsOtherPredefinedKey(hKey))) {
            *phkResult = hKey;
            return ERROR_SUCCESS;
        }
        std::string path;
        // A subkey under HKEY_CLASSES_ROOT or HKEY_CURRENT_USER fails here with
        // ERROR_FILE_NOT_FOUND.
        if (const LONG status = registry.Resolve(hKey, lpSubKey, path); status != ERROR_SUCCESS)
            return status;
        // Only existing keys open. A key named in the file with no values exists because its entry
        // is in the hive.
        if (!registry.KeyExists(path))
            return ERROR_FILE_NOT_FOUND;
        auto key = std::make_unique<zolk::platform::OpenKey>(zolk::platform::OpenKey{std::move(path)});
        const HKEY handle = reinterpret_cast<HKEY>(key.get());
        // Each successful open makes a new handle, even for a path already open, and each handle
        // needs its own RegCloseKey.
        registry.openKeys.emplace(handle, std::move(key));
        *phkResult = handle;
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData)
{
    // A data buffer without a size to check it against is refused.
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return Locked([&](Registry& registry) -> LONG {
        std::string path;
        if (const LONG status = registry.Resolve(hKey, nullptr, path); status != ERROR_SUCCESS)
            return status == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
        // The key itself must have an entry in the hive. A key that only lies above others holds
        // no values, so any name gives ERROR_FILE_NOT_FOUND.
        const auto key = registry.hive.find(path);
        if (key == registry.hive.end())
            return ERROR_FILE_NOT_FOUND;
        const auto value = key->second.find(zolk::platform::FoldRegistryName(lpValueName ? lpValueName : ""));
        if (value == key->second.end())
            return ERROR_FILE_NOT_FOUND;

        const std::vector<BYTE>& data = value->second.data;
        const DWORD size = DWORD(data.size());
        if (lpType)
            *lpType = value->second.type;
        // The type is still reported when the buffer is too small. For example, a REG_DWORD read
        // with *lpcbData = 2 returns ERROR_MORE_DATA, sets *lpcbData to 4 and copies nothing.
        if (lpData && *lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        // With lpData null, only the size is reported.
        if (lpData && size != 0)
            std::memcpy(lpData, data.data(), size);
        if (lpcbData)
            *lpcbData = size;
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegCloseKey(HKEY hKey)
{
    return Locked([&](Registry& registry) -> LONG {
        // Predefined handles were never allocated, so closing them succeeds without touching
        // openKeys.
        if (hKey == HKEY_LOCAL_MACHINE || Registry::IsOtherPredefinedKey(hKey))
            return ERROR_SUCCESS;
        // Erasing the entry destroys its OpenKey, so a second close of the same handle finds
        // nothing and gives ERROR_INVALID_HANDLE.
        return registry.openKeys.erase(hKey) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    });
}

LONG ZolkPlatformSetRegistryValue(HKEY hKey, LPCSTR lpSubKey, LPCSTR lpValueName, DWORD dwType, LPCVOID lpData,
                                  DWORD cbData)
{
    if (!lpData && cbData != 0)
        return ERROR_INVALID_PARAMETER;
    return Locked([&](Registry& registry) -> LONG {
        std::string path;
        if (const LONG status = registry.Resolve(hKey, lpSubKey, path); status != ERROR_SUCCESS)
            return status;
        if (path.empty())
            return ERROR_ACCESS_DENIED;  // the root of the hive holds keys only
        const auto* bytes = static_cast<const BYTE*>(lpData);
        zolk::platform::RegistryValue value{dwType, std::vector<BYTE>(bytes, bytes + cbData)};
        // operator[] creates the key when it is missing and replaces any value with the same
        // folded name.
        registry.hive[path][zolk::platform::FoldRegistryName(lpValueName ? lpValueName : "")] = std::move(value);
        return ERROR_SUCCESS;
    });
}

LONG ZolkPlatformRemoveRegistryValue(HKEY hKey, LPCSTR lpSubKey, LPCSTR lpValueName)
{
    return Locked([&](Registry& registry) -> LONG {
        std::string path;
        if (const LONG status = registry.Resolve(hKey, lpSubKey, path); status != ERROR_SUCCESS)
            return status;
        // Removing the last value leaves the key's entry in place, so RegOpenKeyA can still open
        // the key.
        const auto key = registry.hive.find(path);
        if (key == registry.hive.end())
            return ERROR_FILE_NOT_FOUND;
        return key->second.erase(zolk::platform::FoldRegistryName(lpValueName ? lpValueName : "")) == 1
            ? ERROR_SUCCESS
            : ERROR_FILE_NOT_FOUND;
    });
}

LONG ZolkPlatformResetRegistry()
{
    // This bypasses Locked, whose LoadOnce would read the file before Reload reads it again, and
    // returns Reload's own status.
    return zolk::platform::GuardedCall<LONG>(ERROR_NOT_ENOUGH_MEMORY, [] {
        Registry& registry = Registry::Instance();
        std::lock_guard lock(registry.mutex);
        return registry.Reload();
    });
}
