/*
 * Looks up, reads and registers resources in the modules of ModuleTable. Types and names become
 * ResourceIds outside the lock: integers keep their low word, text is converted from the ANSI code
 * page where needed and upper-cased, so lookups ignore case. An HRSRC is a Resource's address and
 * the HGLOBAL from LoadResource is its first byte, so LockResource has nothing to do.
 */
#include "platform/win32/resources.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"
#include "platform/win32/guarded_call.h"
#include "platform/win32/module_table.h"

using zolk::platform::GuardedCall;
using zolk::platform::Module;
using zolk::platform::ModuleTable;
using zolk::platform::Resource;
using zolk::platform::ResourceId;

namespace {

// Upper case as the platform compares resource names, for the letters the ANSI code page holds.
char16_t UpperCase(char16_t c)
{
    // Lower-case ASCII and the Latin-1 small letters from U+00E0 to U+00FE, except the division
    // sign at U+00F7, sit 0x20 above their capitals; the four letters whose capitals lie elsewhere
    // follow.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return char16_t(c - 0x20);
    switch (c) {
    case 0x0153:
        return 0x0152;  // œ
    case 0x0161:
        return 0x0160;  // š
    case 0x017E:
        return 0x017D;  // ž
    case 0x00FF:
        return 0x0178;  // ÿ
    default:
        return c;
    }
}

std::optional<ResourceId> IdFromWide(LPCWSTR nameOrId)
{
    if (!nameOrId)
        return std::nullopt;
    // Integer identifiers are recognised before the pointer is read as text.
    if (IS_INTRESOURCE(nameOrId))
        return ResourceId{LOWORD(reinterpret_cast<ULONG_PTR>(nameOrId)), {}};
    std::u16string text(nameOrId);
    // An empty name is refused like a null one.
    if (text.empty())
        return std::nullopt;
    std::transform(text.begin(), text.end(), text.begin(), UpperCase);
    return ResourceId{0, std::move(text)};
}

std::optional<ResourceId> IdFromNarrow(LPCSTR nameOrId)
{
    if (!nameOrId)
        return std::nullopt;
    if (IS_INTRESOURCE(nameOrId))
        return ResourceId{LOWORD(reinterpret_cast<ULONG_PTR>(nameOrId)), {}};
    // With -1 the count includes the terminator: "abc" gives 4, the second call fills "abc\0", the
    // terminator is dropped and IdFromWide makes "ABC". A count of 0 means the text could not be
    // converted.
    const int length = MultiByteToWideChar(CP_ACP, 0, nameOrId, -1, nullptr, 0);
    std::u16string wide(std::size_t(length), u'\0');
    if (length == 0 || MultiByteToWideChar(CP_ACP, 0, nameOrId, -1, wide.data(), length) != length)
        return std::nullopt;
    wide.pop_back();  // the terminator
    return IdFromWide(wide.c_str());
}

template <class Result, class Body>
Result Locked(Result failure, HMODULE handle, Body&& body)
{
    return GuardedCall<Result>(failure, [&]() -> Result {
        ModuleTable& table = ModuleTable::Instance();
        std::lock_guard lock(table.mutex);
        // A null handle means the program, as FromHandle defines it.
        Module* module = table.FromHandle(handle);
        if (!module) {
            SetLastError(ERROR_INVALID_HANDLE);
            return failure;
        }
        return body(*module);
    });
}

HRSRC Find(HMODULE handle, std::optional<ResourceId> name, std::optional<ResourceId> type)
{
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Locked<HRSRC>(nullptr, handle, [&](Module& module) -> HRSRC {
        bool typeSeen = false;
        for (const auto& resource : module.resources) {
            if (resource->type != *type)
                continue;
            typeSeen = true;
            if (resource->name == *name)
                return reinterpret_cast<HRSRC>(resource.get());
        }
        // The type decides the error: if resources of the type exist but none has this name,
        // ERROR_RESOURCE_NAME_NOT_FOUND; if none has the type, ERROR_RESOURCE_TYPE_NOT_FOUND.
        SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    });
}

// The resource behind `info` if it belongs to `module`.
Resource* ResourceOf(Module& module, HRSRC info)
{
    // Scanning the module's own list rejects an HRSRC of another module or of a removed resource
    // instead of dereferencing it.
    for (const auto& resource : module.resources) {
        if (reinterpret_cast<HRSRC>(resource.get()) == info)
            return resource.get();
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

}  // namespace

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    return GuardedCall<HRSRC>(nullptr, [&] { return Find(hModule, IdFromNarrow(lpName), IdFromNarrow(lpType)); });
}

HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    return GuardedCall<HRSRC>(nullptr, [&] { return Find(hModule, IdFromWide(lpName), IdFromWide(lpType)); });
}

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
    return Locked<DWORD>(0, hModule, [&](Module& module) -> DWORD {
        const Resource* resource = ResourceOf(module, hResInfo);
        // 0 is both the failure value and the size of an empty resource.
        return resource ? resource->size : 0;
    });
}

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo)
{
    // As on the platform, the loaded handle of a resource is its first byte.
    return Locked<HGLOBAL>(nullptr, hModule, [&](Module& module) -> HGLOBAL {
        const Resource* resource = ResourceOf(module, hResInfo);
        // The bytes are never null, so even an empty resource loads to a non-null handle.
        return resource ? resource->bytes.get() : nullptr;
    });
}

LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

BOOL ZolkPlatformRegisterResource(HMODULE hModule, LPCSTR type, LPCSTR name, LPCVOID data, DWORD size)
{
    return GuardedCall<BOOL>(FALSE, [&]() -> BOOL {
        std::optional<ResourceId> typeId = IdFromNarrow(type);
        std::optional<ResourceId> nameId = IdFromNarrow(name);
        // Unlike FindResource, this takes the type before the name. Null data is accepted only
        // with a size of 0.
        if (!typeId || !nameId || (!data && size != 0)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        auto resource = std::make_unique<Resource>();
        resource->type = std::move(*typeId);
        resource->name = std::move(*nameId);
        // One byte is allocated for an empty resource so that LoadResource can tell it from a
        // failure.
        resource->bytes = std::make_unique<BYTE[]>(std::max<DWORD>(size, 1));
        resource->size = size;
        if (size != 0)
            std::memcpy(resource->bytes.get(), data, size);
        // The copy is built before the lock is taken; on any failure below it is freed with
        // `resource`.
        return Locked<BOOL>(FALSE, hModule, [&](Module& module) -> BOOL {
            for (const auto& existing : module.resources) {
                if (existing->type == resource->type && existing->name == resource->name) {
                    SetLastError(ERROR_ALREADY_EXISTS);
                    return FALSE;
                }
            }
            module.resources.push_back(std::move(resource));
            return TRUE;
        });
    });
}

BOOL ZolkPlatformUnregisterResource(HMODULE hModule, LPCSTR type, LPCSTR name)
{
    return GuardedCall<BOOL>(FALSE, [&]() -> BOOL {
        std::optional<ResourceId> typeId = IdFromNarrow(type);
        std::optional<ResourceId> nameId = IdFromNarrow(name);
        if (!typeId || !nameId) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return Locked<BOOL>(FALSE, hModule, [&](Module& module) -> BOOL {
            const auto found = std::find_if(module.resources.begin(), module.resources.end(),
                                            [&](const auto& r) { return r->type == *typeId && r->name == *nameId; });
            if (found == module.resources.end()) {
                SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
                return FALSE;
            }
            // Erasing frees the bytes, so handles from FindResource and LoadResource for this
            // resource no longer refer to anything.
            module.resources.erase(found);
            return TRUE;
        });
    });
}
