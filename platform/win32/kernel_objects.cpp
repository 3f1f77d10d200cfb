/*
 * Keeps the process-wide handle table, which maps each HANDLE (the address of its object) to the
 * object's shared owner under one mutex. InsertHandle adds entries, LookupHandle hands out shared
 * references, and CloseHandle removes entries.
 */
#include "platform/win32/kernel_objects.h"

#include <map>
#include <mutex>

#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/guarded_call.h"

namespace zolk::platform {

namespace {

struct HandleTable {
    std::mutex mutex;
    std::map<HANDLE, std::shared_ptr<KernelObject>> objects;
};

HandleTable& Handles()
{
    static HandleTable table;
    return table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object)
{
    // Addresses are unique among live objects and the table keeps each object alive, so two open
    // entries never share a handle.
    const HANDLE handle = object.get();
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    table.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(handle);
    if (found == table.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The caller gets a copy of the reference, so it may use the object after the lock is
    // released, even if CloseHandle runs meanwhile.
    return found->second;
}

}  // namespace zolk::platform

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    using zolk::platform::Handles;
    std::shared_ptr<zolk::platform::KernelObject> closing;
    {
        auto& table = Handles();
        std::lock_guard lock(table.mutex);
        const auto found = table.objects.find(hObject);
        if (found == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        closing = std::move(found->second);
        table.objects.erase(found);
    }
    // The object goes (closing its file, if this was the last user) outside the table's lock.
    return TRUE;
}
